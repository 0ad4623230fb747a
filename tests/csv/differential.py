#!/usr/bin/env python3
"""Random price files, written by a writer that shares nothing with
erosodes-csv, in every layout sources use and in the layouts that broke it,
each with what the program must do with it, reckoned independently.

    differential.py COUNT CSV_PROGRAM EROSODES_PROGRAM [EMULATOR...]
    differential.py --list

Status 0 must give exactly the file's values oldest first (in the file's
order where no column holds dates), and erosodes the count an exact
reckoning gives: the values rounded to float32 with fractions, and the
length of the first run of strict rises. A refusal must have a way forward:
where it names an option the file calls for, the run is made again with it
and must give exactly the right values; where no option can help, it must
name the line that stops it.

Each file belongs to a class (the list below, --list prints it). The
classes in DEFAULT run by default, the ones the program passes; the others
wait in PENDING for the program to read them. Environment:

    EROSODES_DIFFERENTIAL_SEED      another draw (default 20261221)
    EROSODES_DIFFERENTIAL_CLASSES   the classes to run, comma-separated, or
                                    "all", or "pending"
    EROSODES_DIFFERENTIAL_FINDINGS  a folder: for each failing class the
                                    smallest failing file, as CLASS/input.csv,
                                    args, and expected or expected_refusal

Prints one line per failure and a summary per class; exits 1 on any
failure.

What each class must give, and why (where the program could go either way,
what a careful user of a GNU tool expects):

layouts        Random delimiter, mark, thousands separator, quoting,
               encoding, line end, header, date layout, order, side
               columns, units, missing days, a total line, a NUL byte.
               Exact values; where the file leaves the mark, the order,
               the missing days, the total line or the code page open, a
               refusal naming --decimal, --oldest-first/--newest-first,
               --skip-missing, --skip-bad-rows or --encoding, which
               followed gives exact values. A NUL byte: a refusal that says
               so. No date column: the values in the file's order, with no
               --newest-first given.
names          As layouts with names drawn freely: words of other
               languages, two columns of one name.
               The column is given as a user would: by a name only one
               column has, else by a number no column is named. Exact
               values (a refusal naming --header, followed, too).
number_names   As names, with names that are numbers or hold blanks
               (2023, 100, Kurs EUR): exact values; where every name is a
               number and no column holds dates, --header is given.
long           As layouts with 1,500 to 20,000 rows: exact values.
wide           As layouts past the first MiB (long notes): exact values.

Past the sample (a contradiction after row 1,000 or after the first MiB):
a refusal naming the line of the contradiction, or naming --skip-bad-rows
which then leaves out exactly the rows that do not fit.

late_spill     a decimal comma that spills an unquoted 386,6 into the
               empty side column after it (386 and 6).
late_date_fill a date column empty in the sample that fills later, and
               then holds a 13th month, a date repeated out of order, or
               runs the other way: the line where it fills or the one that
               contradicts.
late_month13   a 13th month.
late_repeat    a date repeated a few rows later, out of order.
late_unit      the unit changes (Ft to EUR).
late_short     a row one cell short.
late_wide      a row one cell wider.
late_range     a value past the float range (1e39).
late_total     a total line at the end.
late_percent   a percentage among plain values.
late_utf16     the file turns into UTF-16 part way (no option helps:
               the line where it turns, or the one before it).

In the sample (each found wrong with status 0 once):

text_cell      a first data row with one text cell: 403.2* in the values
               (a refusal naming line 2; --skip-bad-rows leaves that row
               out), or an em dash in a side column (exact values, or a
               refusal naming line 2: the header is never taken from it).
header_unit    a header naming columns as numbers with a unit (100 JPY)
               above decimal-comma rates: exact values.
unknown_units  values with a unit it may not know (401,25 Ft., 1 234,5 kč)
               beside other columns of numbers: exact values, or a refusal
               naming --column which, followed, gives them; never another
               column's numbers.
swiss          thousands parted by ' or ’ (1'234.50): exact values.
short_row      a row one cell short: a refusal naming its line, or
               --skip-bad-rows which leaves it out.
dup_names      two columns of one name, asked for by it: a refusal naming
               --column; the second's number then gives its values.
zone_abbrev    date-times with a zone abbreviation (CET), mostly newest
               first: exact values oldest first, or a refusal naming the
               order option, which followed gives them.
monthly        monthly dates (2024-03 under Month): as zone_abbrev.
unix_days      Unix times or spreadsheet day numbers under a name for
               days (tag, Nap, Jour, Date): as zone_abbrev; --date-column
               and --column are ways forward too; never the day numbers as
               values.
volume_8digit  eight-digit numbers in a first column named Volume, which
               read as compact dates: values in the file's order (the
               column is no date), or a refusal naming --date-column, which
               followed with none gives them.
blank_comma    blank-separated lines with a decimal comma (2024-01-02 1,5):
               exact values, or a refusal naming --decimal or --delimiter.
total_no_dates a total line in a file without dates, or one with dates and
               --oldest-first given: a refusal naming its line or
               --skip-bad-rows, which leaves it out (exact values without
               it are right too).
range          1e39 in the sample: as late_range.
percent        50% among 0.6: as late_percent.
utf16_partway  UTF-16 part way into the sample: as late_utf16.
extra_delim    an extra delimiter just before the value (2024-01-03;;1,5):
               a refusal naming its line or --skip-bad-rows; never
               --skip-missing, which would leave out a day that is there.
month_names    German and French month names (3. März 2024, 4 janv. 2024),
               mostly newest first: as zone_abbrev.
several_a_day  several rows a date, as a bank statement: all of them,
               rows of one date in the file's order, reversed with the
               file where it runs newest first.
hourly         the date and the time of day in columns of their own: the
               values in time order.
"""

import codecs
import collections
import datetime
import os
import random
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

# The classes the program passes, which the suite runs.
DEFAULT = ["layouts", "names", "long", "wide", "late_month13", "late_repeat", "late_unit", "late_wide", "late_total",
           "late_utf16", "zone_abbrev", "extra_delim", "number_names", "late_spill", "late_date_fill", "late_short",
           "late_range", "late_percent", "text_cell", "header_unit", "unknown_units", "swiss", "short_row",
           "dup_names", "monthly", "unix_days", "volume_8digit", "blank_comma", "total_no_dates", "range", "percent",
           "utf16_partway", "month_names", "several_a_day", "hourly"]
# The classes it does not pass yet: move a class to DEFAULT once the
# program reads it (EROSODES_DIFFERENTIAL_CLASSES=NAME runs one alone).
PENDING = []
# How often a class is drawn beside the others.
WEIGHT = {"layouts": 6, "names": 2}
MIB = 1 << 20


def float32(x):
    """The float32 nearest the fraction x, ties to even, as a fraction."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    ulp = Fraction(2) ** (max(e, -126) - 23)
    scaled = a / ulp
    n = scaled.numerator // scaled.denominator
    rest = scaled - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return sign * n * ulp


def first_run(texts):
    """Days in the first run of strict rises of the values' float32s; 0
    where none. Reckons only as far as the run goes."""
    cache = {}

    def at(i):
        if i not in cache:
            cache[i] = float32(Fraction(texts[i]))
        return cache[i]
    i = 0
    while i + 1 < len(texts) and not at(i) < at(i + 1):
        i += 1
    days = 0
    while i + 1 < len(texts) and at(i) < at(i + 1):
        days += 1
        i += 1
    return days


def random_series(rng, length=None):
    """(digits before the mark, digits after, how many after) of each day."""
    if length is None:
        length = rng.choice([1, 2, 3, rng.randint(4, 12), rng.randint(13, 60)])
    scale = rng.choice([1, 10, 100, 1000, 100000, 10000000])
    decimals = rng.choice([2, 2, 2, 4, 1, 3, 0])
    base = rng.randint(1, 9 * scale)
    series = []
    for _ in range(length):
        step = rng.choice([-1, 0, 1, 1, 2]) * rng.randint(0, 3 * 10 ** decimals)
        base = max(0, base * 10 ** decimals + step) // 10 ** decimals if rng.random() < 0.3 else base
        frac = rng.randint(0, 10 ** decimals - 1) if decimals else 0
        series.append((base, frac, decimals))
    return series


def prices(rng, length, decimals=2, low=1, high=9999):
    """A series with a fixed number of decimals, as most files write one."""
    return [(rng.randint(low, high), rng.randint(0, 10 ** decimals - 1) if decimals else 0, decimals)
            for _ in range(length)]


def group(digits, sep):
    if not sep:
        return digits
    head = len(digits) % 3 or 3
    return sep.join([digits[:head]] + [digits[i:i + 3] for i in range(head, len(digits), 3)])


def text_of(day, mark, thousands="", sign=""):
    whole, frac, decimals = day
    text = sign + group(str(whole), thousands)
    if decimals:
        text += mark + str(frac).zfill(decimals)
    return text


def canon(day, sign=""):
    """The value as Adat.txt holds it: a full stop, no separators."""
    return text_of(day, ".", "", sign)


MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December"]
HU_MONTHS = ["január", "február", "március", "április", "május", "június", "július", "augusztus", "szeptember",
             "október", "november", "december"]
HU_SHORT = ["jan.", "febr.", "márc.", "ápr.", "máj.", "jún.", "júl.", "aug.", "szept.", "okt.", "nov.", "dec."]
DE_MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
             "November", "Dezember"]
FR_SHORT = ["janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."]


def layouts():
    """Each date layout: how it writes a moment, and whether it reads day
    and month only one way (an ambiguous one may be asked about)."""
    def hour12(t):
        return "%d:%02d %s" % ((t.hour + 11) % 12 + 1, t.minute, "AM" if t.hour < 12 else "PM")
    return [
        (lambda t: t.strftime("%Y-%m-%d"), True, False),
        (lambda t: t.strftime("%d.%m.%Y"), False, False),
        (lambda t: t.strftime("%Y.%m.%d."), True, False),
        (lambda t: t.strftime("%Y. %m. %d."), True, False),
        (lambda t: t.strftime("%Y/%m/%d"), True, False),
        (lambda t: "%d/%d/%d" % (t.month, t.day, t.year), False, False),
        (lambda t: t.strftime("%d/%m/%Y"), False, False),
        (lambda t: "%d/%d/%02d" % (t.month, t.day, t.year % 100), False, False),
        (lambda t: "%s %02d, %d" % (MONTHS[t.month - 1][:3], t.day, t.year), True, False),
        (lambda t: "%02d-%s-%d" % (t.day, MONTHS[t.month - 1][:3], t.year), True, False),
        (lambda t: "%d %s %d" % (t.day, MONTHS[t.month - 1], t.year), True, False),
        (lambda t: t.strftime("%Y%m%d"), True, False),
        (lambda t: "%d. %s %d." % (t.year, HU_SHORT[t.month - 1], t.day), True, False),
        (lambda t: "%d. %s %d." % (t.year, HU_MONTHS[t.month - 1], t.day), True, False),
        # Date-times, a row an hour.
        (lambda t: t.strftime("%Y-%m-%dT%H:%M:%S") + "+01:00", True, True),
        (lambda t: t.strftime("%Y-%m-%d %H:%M"), True, True),
        (lambda t: "%d/%d/%d %s" % (t.month, t.day, t.year, hour12(t)), False, True),
        (lambda t: t.strftime("%Y. %m. %d. %H:%M"), True, True),
        (lambda t: t.strftime("%Y.%m.%d. %H:%M:%S"), True, True),
    ]


# Layouts that read one way only, without times: for the classes that are
# about something else.
PLAIN_DATES = [lambda t: t.strftime("%Y-%m-%d"), lambda t: t.strftime("%Y.%m.%d."), lambda t: t.strftime("%Y/%m/%d")]
MISSING = ["", ".", "N/A", "NA", "n/a", "null", "NaN", "#N/A", "-"]
UNITS = [(" Ft", ""), (" EUR", ""), ("", "$"), ("", "€ "), ("%", "")]
WORDS = ["Close", "Záró", "Kurs", "Schluss", "Cierre", "Fermeture", "Прайс", "收盘", "終値", "Wert", "Érték",
         "value", "PX_LAST", "Adj Close", "price (HUF)", "Árfolyam", "1", "2", "2023", "100", "x", "Σ", "Kurs EUR",
         "Note", "Open", "Volume", "Forgalom", "Menge", "Comment", "Megjegyzés", "3", "Close"]


def start_day(rng):
    return datetime.datetime(2020, 1, 1) + datetime.timedelta(days=rng.randint(0, 1500))


def moments(rng, n, step=datetime.timedelta(days=1)):
    start = start_day(rng)
    return [start + i * step for i in range(n)]


class File:
    """A file made: the arguments a user gives, and what must come of it.

    expect: the values Adat.txt must hold, or None where only a refusal is
    right. lines: the lines a refusal may name where no option helps.
    ways: an option a refusal may name -> (the arguments to run again
    with, what they must give). wrong: options a refusal must not name.
    stops: words that say what no option helps with."""

    def __init__(self, cls):
        self.cls = cls
        self.args = []
        self.expect = None
        self.lines = set()
        self.ways = {}
        self.wrong = []
        self.stops = []
        self.data = b""
        self.how = {}

    def way(self, option, extra, expect="same", replace=False):
        self.ways[option] = (extra if replace else None, extra, self.expect if expect == "same" else expect)


def order_way(f, newest_first):
    """Both order options may be named; the one the file's rows run is the way."""
    flag = "--newest-first" if newest_first else "--oldest-first"
    f.way("--oldest-first", [flag])
    f.way("--newest-first", [flag])


def cell_writer(delimiter, always_quote=False):
    def cell(text):
        needs = any(c in text for c in (delimiter, '"', "\n", "\r")) or text != text.strip()
        if always_quote or needs:
            return '"' + text.replace('"', '""') + '"'
        return text
    return cell


def table(names, rows, delimiter=",", end="\n", always_quote=False):
    cell = cell_writer(delimiter, always_quote)
    lines = ([delimiter.join(cell(n) for n in names)] if names is not None else []) + [
        delimiter.join(cell(c) for c in row) for row in rows]
    return end.join(lines) + end


def make_layouts(rng, f, length=None, note_size=0, free_names=False):
    """The file of every layout: random shape, random features."""
    series = random_series(rng, length)
    signs = ["-" if rng.random() < 0.05 else "" for _ in series]
    delimiter = rng.choice([",", ";", "\t", "|"])
    mark = rng.choice([".", ","])
    other = "," if mark == "." else "."
    thousands = rng.choice(["", "", other, " ", "\u00a0", "\u202f"])
    unit_after, unit_before = rng.choice(UNITS) if rng.random() < 0.15 else ("", "")
    texts = [unit_before + text_of(day, mark, thousands, sign) + unit_after for day, sign in zip(series, signs)]
    values = [canon(day, sign) for day, sign in zip(series, signs)]
    # A value settles the mark where its fraction has other than three
    # digits, or where it has both the other mark's thousands and the mark.
    settled = any(day[2] not in (0, 3) or (thousands == other and day[2] and day[0] >= 1000) for day in series)
    later = []  # options that lead to the values, given or to be asked for
    if not settled:
        later.append(("--decimal", ["--decimal=" + mark]))
    header = rng.random() < 0.8
    dated = rng.random() < 0.7
    # Two-digit years are read within a century: a long file's days would run past it.
    layout, one_way, hourly = rng.choice(layouts()[:7] + layouts()[8:] if len(series) > 3000 else layouts())
    step = datetime.timedelta(hours=1) if hourly else datetime.timedelta(days=1)
    dates = [layout(t) for t in moments(rng, len(series), step)]
    newest_first = rng.random() < 0.5
    if dated and not one_way:
        later.append(("order", ["--newest-first" if newest_first else "--oldest-first"]))
    # Days without a value, as sources mark them.
    missing = set()
    if rng.random() < 0.15 and len(series) > 2:
        missing = set(rng.sample(range(len(series)), rng.randint(1, len(series) // 2)))
        marker = rng.choice(MISSING)
        for i in missing:
            texts[i] = marker
        later.append(("--skip-missing", ["--skip-missing"]))
    other_values = rng.random() < 0.3
    note = rng.random() < 0.3 or note_size > 0
    letters = "".join(rng.choice("abcdefghij klmnop") for _ in range(2 * note_size))
    rows = []
    for i, text in enumerate(texts):
        row = []
        if dated:
            row.append(dates[i])
        if other_values:
            row.append(texts[i - 1] if i else texts[0])
        row.append(text)
        if note_size:
            at = rng.randrange(note_size)
            row.append(letters[at:at + rng.randint(note_size // 2, note_size)].strip() or "x")
        elif note:
            row.append(rng.choice(["up", "a \"quoted\" word", "with " + delimiter + " inside", "two\nlines", ""]))
        rows.append(row)
    names = (["Dátum" if rng.random() < 0.3 else "Date"] if dated else []) + (["Open"] if other_values else []) + \
        ["Close"] + (["Note"] if note else [])
    value_at = names.index("Close")
    by_name = True
    if free_names:
        names = [rng.choice(free_names) for _ in names]
        # Eight digits are dates only under a name for them, as a user can
        # tell from the name alone.
        compact = dated and re.fullmatch(r"[0-9]{8}", rows[0][0].strip()) is not None
        if dated and (compact or rng.random() < 0.5):
            names[0] = rng.choice(["Date", "Dátum", "Datum", "Fecha", "日付", "Дата", "Tag"])
        unique = names.count(names[value_at]) == 1 and not names[value_at].isdigit()
        by_name = unique
        # Names that read as numbers: only a user can tell they are a header.
        if header and not dated and all(re.fullmatch(r"[0-9.,]+", n) for n in names):
            f.args.append("--header")
    if newest_first:
        rows.reverse()
    kept = [v for i, v in enumerate(values) if i not in missing]
    if newest_first and not dated:
        kept.reverse()  # no dates: the file's order
    # A total line after the days, which a column of dates shows is none.
    if dated and rng.random() < 0.1:
        total = ["Összesen" if rng.random() < 0.5 else "Total"] + [""] * (len(names) - 1)
        total[value_at] = texts[0]
        rows.append(total)
        later.append(("--skip-bad-rows", ["--skip-bad-rows"]))
    if other_values or (free_names and rng.random() < 0.5):
        number = value_at + 1
        numbered = [n for n in names if n == str(number)]
        way = rng.choice(["name", "number", "short"])
        if way == "name" and header and by_name:
            column = names[value_at]
            if not free_names:
                column = rng.choice([column, column.lower(), column.upper()])
            f.args.append("--column=" + column)
        elif not numbered or not header:
            f.args += ["-c", str(number)] if way == "short" else ["--column=%d" % number]
        elif by_name and header:
            f.args.append("--column=" + names[value_at])
        else:
            # A number that is a name too: the number marked as one, as the
            # program asks.
            f.args.append("--column=#%d" % number)
            f.how["ambiguous"] = True
    # A header of names that are numbers, over whole numbers, only a user
    # can tell from a row of values.
    if header and not dated and any(re.fullmatch(r"[0-9]+", n) for n in names) and "--header" not in f.args:
        f.args.append("--header")
    if not header and rng.random() < 0.5:
        f.args.append("--no-header")
    if len(names) == 1 and not header:
        # One column and no header: a comma or a blank may be the mark, a
        # thousands separator or a delimiter; where every line reads either
        # way, the user is asked.
        later.append(("--delimiter=none", ["--delimiter=none"]))
    always_quote = rng.random() < 0.3
    cell = cell_writer(delimiter, always_quote)
    lines = ([delimiter.join(cell(n) for n in names)] if header else []) + [
        delimiter.join(cell(c) for c in row) for row in rows]
    if rng.random() < 0.2:
        lines.insert(rng.randint(1, len(lines)), "")
    end = rng.choice(["\n", "\r\n", "\r"])
    text = end.join(lines) + (end if rng.random() < 0.9 else "")
    encoding = rng.choice(["utf-8", "utf-8", "utf-8", "utf-8-sig", "utf-16-le", "utf-16-be", "utf-16-le-nomark",
                           "cp1250", "cp1252", "mac_roman"])
    boms = {"utf-16-le": codecs.BOM_UTF16_LE, "utf-16-be": codecs.BOM_UTF16_BE}
    names_for = {"cp1250": "windows-1250", "cp1252": "windows-1252", "mac_roman": "macintosh"}
    try:
        data = boms.get(encoding, b"") + text.encode(encoding.replace("-nomark", ""))
    except UnicodeEncodeError:
        encoding = "utf-8"
        data = text.encode(encoding)
    if encoding in names_for and any(ord(c) > 127 for c in text):
        later.append(("--encoding", ["--encoding=" + names_for[encoding]]))
    # Each option the file calls for is given, or left for the refusal to
    # name; the test then follows it.
    f.expect = kept
    if free_names and header:
        f.way("--header", ["--header"])
    for option, extra in later:
        if rng.random() < 0.6:
            f.args += extra
        elif option == "order":
            order_way(f, newest_first)
        else:
            f.way(option, extra)
    # A NUL byte, which no text holds.
    if rng.random() < 0.02:
        at = rng.randint(0, len(data))
        data = data[:at] + b"\0" + data[at:]
        # The options still lead there, where the run stops before it.
        f.expect = None
        f.ways = {option: (replace, extra, None) for option, (replace, extra, _) in f.ways.items()}
        f.stops = ["NUL", "half a character", "not UTF-8"]
    f.data = data
    f.how.update(delimiter=delimiter, mark=mark, thousands=thousands, encoding=encoding, header=header, dated=dated,
                 date=dates[0] if dated else "", newest_first=newest_first, unit=unit_after + unit_before,
                 missing=len(missing), names=names)


def make_names(rng, f):
    make_layouts(rng, f, free_names=[w for w in WORDS if not re.search(r"[0-9 ]", w)])


def make_number_names(rng, f):
    make_layouts(rng, f, free_names=WORDS)


def make_long(rng, f):
    make_layouts(rng, f, length=rng.choice([rng.randint(1500, 3000)] * 3 + [rng.randint(3000, 20000)]))


def make_wide(rng, f):
    size = rng.randint(1500, 4000)
    make_layouts(rng, f, length=int(1.3 * MIB / (size * 0.75)) + 20, note_size=size)


# Past the sample: a long file, and where its contradiction goes.

class Long:
    """A long dated file: Date, Open, Close, Volume and a note, rows in
    the file's order, each row's value and line; the contradiction goes at
    row k, past row 1,000 or past the first MiB."""

    def __init__(self, rng, delimiter=None, mark=None, note=None, unit=("", "")):
        self.rng = rng
        self.mib = rng.random() < 0.4
        self.note_size = rng.randint(1500, 3000) if self.mib else 0
        n = int(1.4 * MIB / (self.note_size * 0.75)) + 30 if self.mib else \
            rng.choice([rng.randint(1500, 3000)] * 3 + [rng.randint(3000, 20000)])
        self.delimiter = delimiter or rng.choice([",", ";", "\t"])
        self.mark = mark or ("." if self.delimiter == "," and rng.random() < 0.7 else rng.choice([".", ","]))
        self.newest_first = rng.random() < 0.5
        self.layout = rng.choice(PLAIN_DATES)
        self.days = moments(rng, n)
        if self.newest_first:
            self.days.reverse()
        self.series = prices(rng, n)
        self.unit = unit
        self.names = ["Date", "Open", "Close", "Volume"] + (["Note"] if note or self.mib else [])
        self.rows = []
        for i in range(n):
            row = [self.layout(self.days[i]), self.value_text(self.series[(i + 1) % n]),
                   self.value_text(self.series[i]), str(rng.randint(100, 99999))]
            if len(self.names) == 5:
                row.append(self.note_text(i))
            self.rows.append(row)
        self.values = [canon(d) for d in self.series]
        self.k = self.late_row()

    def value_text(self, day):
        return self.unit[1] + text_of(day, self.mark) + self.unit[0]

    def note_text(self, i):
        if not self.note_size:
            return self.rng.choice(["", "ok", "note"])
        return "n%d " % i + "x" * self.rng.randint(self.note_size // 2, self.note_size)

    def late_row(self):
        """A row past the first 1,000, or the first that starts past 1 MiB."""
        n = len(self.rows)
        if not self.mib:
            return self.rng.randint(1001, n - 2)
        at = 0
        for i, row in enumerate(self.rows):
            if at > MIB:
                return min(n - 2, i + self.rng.randint(0, 20))
            at += sum(len(c.encode()) + 1 for c in row)
        return n - 2

    def line(self, i):
        return i + 2  # the header is line 1; no cell holds a line end

    def expect(self, without=()):
        """The values oldest first, leaving out the rows given."""
        kept = [v for i, v in enumerate(self.values) if i not in without]
        return kept[::-1] if self.newest_first else kept

    def text(self, always_quote=False):
        return table(self.names, self.rows, self.delimiter, "\n", always_quote)

    def finish(self, f, data=None, skip=(), lines=None):
        """A refusal naming the line of row k (or the lines given), or
        --skip-bad-rows leaving out the rows given (row k by default)."""
        f.args += ["--column=Close"] if self.rng.random() < 0.5 else ["-c", "3"]
        if self.mark == "," or self.rng.random() < 0.2:
            f.args.append("--decimal=" + self.mark)
        f.data = data if data is not None else self.text().encode()
        f.lines = lines or {self.line(self.k)}
        f.expect = None
        if skip is not None:
            f.way("--skip-bad-rows", ["--skip-bad-rows"], self.expect(skip or {self.k}))
        f.how.update(rows=len(self.rows), k=self.k, mib=self.mib, newest_first=self.newest_first)


def make_late_spill(rng, f):
    """Date,Close,Note with the note empty and the values quoted for their
    comma; one row written by hand: 386,6 unquoted and the empty note gone."""
    t = Long(rng, delimiter=",", mark=",")
    t.names = ["Date", "Close", "Note"]
    cell = cell_writer(",")
    lines = [",".join(t.names)]
    for i, row in enumerate(t.rows):
        if i == t.k:
            lines.append(row[0] + "," + row[2])
        else:
            lines.append(",".join([cell(row[0]), cell(row[2]), ""]))
    if t.mib:
        # The long notes before the values, where they do not change the spill.
        t.names = ["Date", "Memo", "Close", "Note"]
        lines = [",".join(t.names)] + [
            (row[0] + "," + t.note_text(i) + "," + row[2]) if i == t.k else
            ",".join([row[0], t.note_text(i), cell(row[2]), ""]) for i, row in enumerate(t.rows)]
    t.finish(f, ("\n".join(lines) + "\n").encode())
    f.args = [a for a in f.args if not a.startswith("--column") and a not in ("-c", "3")] + ["--column=Close"]


def make_late_date_fill(rng, f):
    t = Long(rng)
    for i in range(t.k):
        t.rows[i][0] = ""
    j = t.k + rng.randint(0, 5)
    kind = rng.choice(["month13", "repeat", "reversed"])
    if kind == "month13":
        d = t.days[j]
        t.rows[j][0] = "%04d-13-%02d" % (d.year, d.day)
    elif kind == "repeat":
        j = min(len(t.rows) - 1, max(j, t.k + 3))
        t.rows[j][0] = t.rows[j - 3][0]
    else:
        for i in range(t.k, len(t.rows)):
            t.rows[i][0] = t.layout(t.days[len(t.rows) - 1 - (i - t.k)])
    f.how["kind"] = kind
    t.finish(f, skip=None, lines={t.line(t.k), t.line(j)})


def make_late_month13(rng, f):
    t = Long(rng)
    t.layout = rng.choice([lambda d: "%04d-13-%02d" % (d.year, d.day), lambda d: "%04d.13.%02d." % (d.year, d.day),
                           lambda d: "%04d/13/%02d" % (d.year, d.day)])
    t.rows[t.k][0] = t.layout(t.days[t.k])
    t.finish(f)


def make_late_repeat(rng, f):
    t = Long(rng)
    t.rows[t.k][0] = t.rows[t.k - 3][0]
    t.finish(f, skip=None)


def make_late_unit(rng, f):
    t = Long(rng, unit=(" Ft", ""))
    for i in range(t.k, len(t.rows)):
        t.rows[i][2] = text_of(t.series[i], t.mark) + " EUR"
    t.finish(f, skip=set(range(t.k, len(t.rows))))


def make_late_short(rng, f):
    t = Long(rng)
    del t.rows[t.k][1]
    t.finish(f)


def make_late_wide(rng, f):
    t = Long(rng)
    t.rows[t.k].insert(1, t.rows[t.k][1])
    t.finish(f)


def make_late_range(rng, f):
    t = Long(rng)
    t.rows[t.k][2] = rng.choice(["1e39", "1E39", "-1e39", "3.5e38", "1" + "0" * 39])
    t.finish(f)


def make_late_total(rng, f):
    t = Long(rng)
    total = sum(Fraction(v) for v in t.values)
    t.rows.append([rng.choice(["Total", "Összesen", "Summe"]), "", text_of((int(total), 0, 0), t.mark), "", ""][
        :len(t.names)])
    t.k = len(t.rows) - 1
    t.finish(f, skip={len(t.values)})


def make_late_percent(rng, f):
    t = Long(rng)
    t.series = [(0, rng.randint(1, 99), 2) for _ in t.series]
    for i, row in enumerate(t.rows):
        row[2] = text_of(t.series[i], t.mark)
    t.values = [canon(d) for d in t.series]
    t.rows[t.k][2] = "%d%%" % t.series[t.k][1]
    t.finish(f)


def make_late_utf16(rng, f):
    t = Long(rng)
    lines = t.text().split("\n")
    k = t.line(t.k) - 1
    head = "\n".join(lines[:k]) + "\n"
    f.how["as"] = rng.choice(["utf-16-le", "utf-16-be"])
    t.finish(f, head.encode() + "\n".join(lines[k:]).encode(f.how["as"]), skip=None,
             lines={t.line(t.k), t.line(t.k) - 1})


# In the sample.

class Short:
    """A short dated file of the classes found in the sample."""

    def __init__(self, rng, n=None, newest=0.6):
        self.rng = rng
        n = n or rng.choice([3, 4, 5, rng.randint(6, 30)])
        self.series = prices(rng, n)
        self.values = [canon(d) for d in self.series]
        self.days = moments(rng, n)
        self.newest_first = rng.random() < newest
        self.layout = rng.choice(PLAIN_DATES)

    def order(self, items):
        """Items of oldest-first days in the file's order."""
        return items[::-1] if self.newest_first else list(items)

    def expect(self, without=()):
        return [v for i, v in enumerate(self.values) if i not in without]

    def file_index(self, i):
        """The day of the file's row i."""
        return len(self.values) - 1 - i if self.newest_first else i


def make_text_cell(rng, f):
    s = Short(rng)
    mark = rng.choice([".", ","])
    delimiter = ";" if mark == "," else rng.choice([",", ";"])
    star = rng.random() < 0.5
    header = rng.random() < 0.5
    first = 2 if header else 1
    rows = []
    for i, (day, v) in enumerate(s.order(list(zip(s.days, s.series)))):
        rows.append([s.layout(day), text_of(v, mark), str(rng.randint(100, 9999))])
    if star:
        rows[0][1] += rng.choice(["*", " (p)", "†"])
        f.lines = {first}
        f.way("--skip-bad-rows", ["--skip-bad-rows"], s.expect({s.file_index(0)}))
    else:
        rows[0][2] = rng.choice(["\u2014", "\u2013", "\u2212"])
        f.expect = s.expect()
        f.lines = {first}
    f.args = ["--column=Close"] if header and rng.random() < 0.5 else ["-c", "2"]
    if mark == ",":
        f.args.append("--decimal=,")
    f.data = table(["Date", "Close", "Volume"] if header else None, rows, delimiter).encode()
    f.how.update(star=star, header=header)


def make_header_unit(rng, f):
    s = Short(rng, newest=0.8)
    dated = rng.random() < 0.5
    names = (["Dátum"] if dated else []) + rng.sample(["100 JPY", "1 USD", "EUR", "100 HUF", "10 CZK", "1000 IDR"], 3)
    others = [prices(rng, len(s.series), 4, 1, 999) for _ in range(2)]
    pick = rng.randint(0, 2)
    columns = [others[0], others[1]]
    columns.insert(pick, s.series)
    rows = [([s.layout(s.days[i])] if dated else []) + [text_of(c[i], ",") for c in columns]
            for i in range(len(s.series))]
    pick += dated
    f.args = ["--column=%d" % (pick + 1)] if rng.random() < 0.5 else ["--column=" + names[pick]]
    # No dates: the file's order.
    f.expect = s.expect() if dated else s.order(s.expect())
    f.data = table(names, s.order(rows), ";").encode("cp1250" if rng.random() < 0.3 else "utf-8")
    f.way("--encoding", ["--encoding=windows-1250"])


def make_unknown_units(rng, f):
    s = Short(rng)
    unit = rng.choice([" Ft.", " kč", " Kč", " zł", " ft", " Ft/kg"])
    thousands = rng.choice(["", " ", "\u00a0"])
    s.series = prices(rng, len(s.series), rng.choice([1, 2]), 1000, 99999)
    s.values = [canon(d) for d in s.series]
    other = rng.choice(["Volume", "Nr", "Unix", "Date2"])
    rows = []
    for i, day in enumerate(s.days):
        side = {"Volume": str(rng.randint(1000, 99999)), "Nr": str(i + 1),
                "Unix": str(int(day.replace(tzinfo=datetime.timezone.utc).timestamp())),
                "Date2": day.strftime("%Y%m%d")}[other]
        rows.append([s.layout(day), text_of(s.series[i], ",", thousands) + unit, side])
    names = ["Date", "Close", other if other != "Date2" else "Date"]
    f.expect = s.expect()
    if rng.random() < 0.5:
        f.args = ["--column=2"]
    else:
        f.way("--column", ["--column=2"])
    f.data = table(names, s.order(rows), ";").encode()
    f.how.update(unit=unit, other=other)


def make_swiss(rng, f):
    s = Short(rng)
    s.series = prices(rng, len(s.series), 2, 1000, 999999)
    s.values = [canon(d) for d in s.series]
    sep = rng.choice(["'", "\u2019"])
    rows = [[s.layout(d), text_of(v, ".", sep)] for d, v in zip(s.days, s.series)]
    f.expect = s.expect()
    f.data = table(["Date", "Close"], s.order(rows), rng.choice([";", ",", "\t"])).encode()
    f.how.update(sep=sep)


def make_short_row(rng, f):
    s = Short(rng, n=rng.randint(3, 20))
    rows = [[s.layout(d), text_of(o, "."), text_of(v, "."), str(rng.randint(100, 999))]
            for d, o, v in zip(s.days, prices(rng, len(s.series)), s.series)]
    rows = s.order(rows)
    j = rng.randint(0, len(rows) - 1)
    del rows[j][1]
    f.args = ["-c", "Close"] if rng.random() < 0.5 else ["--column=3"]
    f.lines = {j + 2}
    f.way("--skip-bad-rows", ["--skip-bad-rows"], s.expect({s.file_index(j)}))
    f.data = table(["Date", "Open", "Close", "Volume"], rows, rng.choice([",", ";"])).encode()


def make_dup_names(rng, f):
    s = Short(rng)
    first = prices(rng, len(s.series))
    rows = [[s.layout(d), text_of(a, "."), text_of(v, ".")] for d, a, v in zip(s.days, first, s.series)]
    f.args = ["-c", "Close"] if rng.random() < 0.5 else ["--column=close"]
    f.way("--column", ["--column=3"], s.expect(), replace=True)
    f.data = table(["Date", "Close", "Close"], s.order(rows), ",").encode()


def dated(rng, f, layout, names=("Date", "Close"), s=None, step=None, header=True):
    """A short file whose dates the program may not read: the values oldest
    first, or a refusal naming the order, which followed gives them."""
    s = s or Short(rng, newest=0.7)
    if step:
        s.days = moments(rng, len(s.series), step)
    rows = [[layout(d), text_of(v, ".")] for d, v in zip(s.days, s.series)]
    f.expect = s.expect()
    order_way(f, s.newest_first)
    f.data = table(list(names) if header else None, s.order(rows), rng.choice([",", ";"])).encode()
    f.how.update(newest_first=s.newest_first, first=rows[0][0])
    return s


def make_zone_abbrev(rng, f):
    zone = rng.choice(["CET", "CEST", "EST", "UTC", "GMT", "PST"])
    hourly = rng.random() < 0.5
    dated(rng, f, lambda t: t.strftime("%Y-%m-%d %H:%M:%S ") + zone,
          step=datetime.timedelta(hours=1) if hourly else datetime.timedelta(days=1))


def make_monthly(rng, f):
    layout = rng.choice([lambda t: "%04d-%02d" % (t.year, t.month), lambda t: "%02d/%04d" % (t.month, t.year),
                         lambda t: "%s %d" % (MONTHS[t.month - 1][:3], t.year)])
    dated(rng, f, layout, (rng.choice(["Month", "Hónap", "Monat", "Date"]), "Close"),
          step=datetime.timedelta(days=31))


def make_unix_days(rng, f):
    unix = rng.random() < 0.5
    if unix:
        def layout(t):
            return str(int(t.replace(tzinfo=datetime.timezone.utc).timestamp()))
    else:
        def layout(t):
            return str((t - datetime.datetime(1899, 12, 30)).days)
    s = dated(rng, f, layout, (rng.choice(["tag", "Nap", "Jour", "Date", "Datum", "day"]), "Close"))
    f.way("--date-column", ["--date-column=1"])
    f.way("--column", ["--column=2"])
    f.how.update(unix=unix, newest=s.newest_first)


def make_volume_8digit(rng, f):
    s = Short(rng, newest=0.5)
    stamps = [d.strftime("%Y%m%d") for d in moments(rng, len(s.series))]
    if rng.random() < 0.7:
        stamps.reverse()  # compact dates newest first, as the volume happens to be
    rows = [[v, text_of(p, ".")] for v, p in zip(stamps, s.series)]
    f.args = ["--column=Close"] if rng.random() < 0.5 else ["--column=2"]
    f.expect = list(s.values)  # no dates: the file's order
    f.way("--date-column", ["--date-column=none"])
    f.data = table(["Volume", "Close"], rows, rng.choice([",", ";", "\t"])).encode()


def make_blank_comma(rng, f):
    s = Short(rng)
    s.series = prices(rng, len(s.series), rng.choice([1, 2, 4]))
    s.values = [canon(d) for d in s.series]
    gap = rng.choice([" ", "  ", "\t "])
    lines = ([gap.join(["Date", "Close"])] if rng.random() < 0.5 else []) + [
        gap.join([s.layout(d), text_of(v, ",")]) for d, v in s.order(list(zip(s.days, s.series)))]
    f.expect = s.expect()
    f.way("--decimal", ["--decimal=,"])
    f.way("--delimiter", ["--delimiter=space"])
    f.data = ("\n".join(lines) + "\n").encode()


def make_total_no_dates(rng, f):
    s = Short(rng, newest=0.0)
    total = text_of((sum(d[0] for d in s.series), 0, 0), ".")
    kind = rng.choice(["numbered", "labelled", "dated"])
    delimiter = rng.choice([";", ","])
    if kind == "numbered":
        names = ["Nr", "Close"]
        rows = [[str(i + 1), text_of(v, ".")] for i, v in enumerate(s.series)] + [["Total", total]]
    elif kind == "labelled":
        names = ["Item", "Amount"]
        rows = [["%s %d" % (rng.choice(["tétel", "item", "Posten"]), i + 1), text_of(v, ".")]
                for i, v in enumerate(s.series)] + [[rng.choice(["Összesen", "Total", "Summe"]), total]]
    else:
        names = ["Date", "Close"]
        rows = [[s.layout(d), text_of(v, ".")] for d, v in zip(s.days, s.series)] + [["", total]]
        f.args = ["--oldest-first"]
    f.expect = s.expect()  # a program that tells it is no day may leave it out
    f.lines = {len(rows) + 1}
    f.way("--skip-bad-rows", ["--skip-bad-rows"])
    f.way("--column", ["--column=2"])
    f.data = table(names, rows, delimiter).encode()
    f.how.update(kind=kind)


def make_range(rng, f):
    s = Short(rng)
    rows = s.order([[s.layout(d), text_of(v, ".")] for d, v in zip(s.days, s.series)])
    j = rng.randint(0, len(rows) - 1)
    rows[j][1] = rng.choice(["1e39", "1E39", "-1e39", "3.5e38", "1" + "0" * 39])
    f.lines = {j + 2}
    f.way("--skip-bad-rows", ["--skip-bad-rows"], s.expect({s.file_index(j)}))
    f.data = table(["Date", "Close"], rows, ",").encode()


def make_percent(rng, f):
    s = Short(rng, n=rng.randint(3, 20))
    s.series = [(0, rng.randint(1, 99), 2) for _ in s.series]
    s.values = [canon(d) for d in s.series]
    rows = s.order([[s.layout(d), text_of(v, ".")] for d, v in zip(s.days, s.series)])
    j = rng.randint(0, len(rows) - 1)
    rows[j][1] = "%d%%" % rng.randint(1, 99)
    f.lines = {j + 2}
    f.way("--skip-bad-rows", ["--skip-bad-rows"], s.expect({s.file_index(j)}))
    f.data = table(["Date", "Rate"], rows, rng.choice([",", ";"])).encode()


def make_utf16_partway(rng, f):
    s = Short(rng, n=rng.randint(4, 30))
    rows = s.order([[s.layout(d), text_of(v, ".")] for d, v in zip(s.days, s.series)])
    lines = table(["Date", "Close"], rows, ",").split("\n")
    k = rng.randint(2, len(lines) - 2)
    as_ = rng.choice(["utf-16-le", "utf-16-be"])
    f.data = ("\n".join(lines[:k]) + "\n").encode() + "\n".join(lines[k:]).encode(as_)
    f.lines = {k, k + 1}
    f.how.update(turns=k + 1, into=as_)


def make_extra_delim(rng, f):
    s = Short(rng)
    mark = rng.choice([".", ","])
    delimiter = ";" if mark == "," else rng.choice([";", ","])
    rows = s.order([[s.layout(d), text_of(v, mark)] for d, v in zip(s.days, s.series)])
    total = rng.random() < 0.3
    if total:
        rows.append(["Összesen", "", text_of((sum(d[0] for d in s.series), 0, 0), mark)])
        j = len(rows) - 1
        skipped = s.expect()
        rows[j] = rows[j][:1] + [""] * (len(rows[j]) - 1) + [rows[j][-1]]
        if rng.random() < 0.5:
            f.args.append("--skip-bad-rows")
            f.expect = skipped
    else:
        j = rng.randint(0, len(rows) - 1)
        rows[j].insert(1, "")
        skipped = s.expect({s.file_index(j)})
    f.lines = {j + 2}
    f.way("--skip-bad-rows", ["--skip-bad-rows"], skipped)
    f.wrong = ["--skip-missing"]
    if mark == ",":
        f.args.append("--decimal=,")
    f.data = table(["Date", "Close"], rows, delimiter).encode()
    f.how.update(total=total)


def make_month_names(rng, f):
    layout = rng.choice([lambda t: "%d. %s %d" % (t.day, DE_MONTHS[t.month - 1], t.year),
                         lambda t: "%02d. %s %d" % (t.day, DE_MONTHS[t.month - 1], t.year),
                         lambda t: "%d %s %d" % (t.day, FR_SHORT[t.month - 1], t.year)])
    dated(rng, f, layout, (rng.choice(["Datum", "Date"]), "Close"), header=rng.random() < 0.5)


def make_several_a_day(rng, f):
    s = Short(rng, n=rng.randint(4, 30), newest=0.6)
    per = [rng.randint(1, 3) for _ in s.days]
    while max(per) < 2:
        per[rng.randrange(len(per))] = 2
    rows = []
    values = []
    for d, p in zip(s.days, per):
        for day in prices(rng, p):
            rows.append([s.layout(d), text_of(day, ".")])
            values.append(canon(day))
    if s.newest_first:
        rows.reverse()  # the whole file, rows of one date reversed with it
    f.expect = values
    f.way("--date-column", ["--date-column=none"] + (["--newest-first"] if s.newest_first else []))
    f.data = table(["Booking date", "Amount"], rows, rng.choice([",", ";"])).encode()


def make_hourly(rng, f):
    s = Short(rng, n=rng.randint(4, 48), newest=0.5)
    s.days = moments(rng, len(s.series), datetime.timedelta(hours=1))
    form = rng.choice(["%Y.%m.%d", "%Y-%m-%d", "%d.%m.%Y"])
    rows = s.order([[d.strftime(form), d.strftime("%H:%M"), text_of(v, ".")] for d, v in zip(s.days, s.series)])
    f.expect = s.expect()
    if form == "%d.%m.%Y":
        order_way(f, s.newest_first)
    f.data = table(["Date", "Time", "Close"], rows, rng.choice([",", ";"])).encode()
    f.how.update(newest_first=s.newest_first)


MAKERS = {name[len("make_"):]: fn for name, fn in globals().items() if name.startswith("make_")}


def location(said):
    """The line a message names (file:LINE:), or None."""
    m = re.search(r"prices\.csv:(\d+):", said)
    return int(m.group(1)) if m else None


class Runner:
    def __init__(self, work, csv_command, erosodes_command):
        self.work = work
        self.csv = csv_command
        self.erosodes = erosodes_command

    def run(self, args):
        adat = os.path.join(self.work, "Adat.txt")
        if os.path.exists(adat):
            os.remove(adat)
        try:
            run = subprocess.run(self.csv + args + ["prices.csv"], cwd=self.work, capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return None, "no answer in a minute", None
        said = run.stderr.decode("utf-8", "replace").strip()
        written = None
        if run.returncode == 0:
            with open(adat, "rb") as out:
                written = out.read().decode("ascii", "replace").split()
        return run.returncode, said, written

    def values_right(self, written, expect):
        """None where the values are the expected ones, else what is wrong."""
        if written == expect:
            return None
        try:
            if [Fraction(v) for v in written] == [Fraction(v) for v in expect]:
                return None
        except ValueError:
            pass
        diff = next((i for i, (a, b) in enumerate(zip(written, expect)) if a != b), min(len(written), len(expect)))
        return "wrote %d values, expected %d; first difference at %d: %s, expected %s" % (
            len(written), len(expect), diff, written[diff:diff + 3], expect[diff:diff + 3])

    def count_right(self, expect):
        run = subprocess.run(self.erosodes, cwd=self.work, capture_output=True)
        lines = run.stdout.decode("utf-8", "replace").replace("\r", "").strip().splitlines()
        got = int(lines[-1].split()[0]) if lines and lines[-1].split() and lines[-1].split()[0].isdigit() else -1
        want = first_run(expect)
        if run.returncode != 0 or got != want:
            return "erosodes counts %d days, expected %d" % (got, want)
        return None

    def check(self, f):
        """None where the program did right by f, else what went wrong, and
        the reason of a refusal for the summary."""
        status, said, written = self.run(f.args)
        if status is None:
            return said, None
        if status == 0:
            if f.expect is None:
                return "status 0 where a refusal was due: wrote %s" % written[:4], None
            wrong = self.values_right(written, f.expect)
            if wrong:
                return wrong + " (status 0: %s)" % said, None
            return self.count_right(f.expect), None
        for option in f.wrong:
            if option in said:
                return "refusal names %s, which leaves out a day that is there: %s" % (option, said), None
        # Every option it names that the file calls for is followed.
        named = [option for option in f.ways if option in said]
        for option in named:
            replace, extra, expect = f.ways[option]
            args = list(replace) if replace is not None else f.args + extra
            trouble = self.follow(f, args, expect, depth=1)
            if trouble:
                return "refused: %s; followed with %s: %s" % (said, " ".join(args), trouble), None
        if named:
            return None, named[0]
        if f.lines and location(said) in f.lines:
            return None, "line"
        if any(word in said for word in f.stops):
            return None, next(word for word in f.stops if word in said)
        want = ("line %s" % "/".join(map(str, sorted(f.lines)))) if f.lines else ""
        want = " or ".join([w for w in [want, ", ".join(f.ways)] if w]) or "values"
        return "refused without a way forward (wanted %s): %s" % (want, said), None

    def follow(self, f, args, expect, depth):
        status, said, written = self.run(args)
        if status is None:
            return said
        if status == 0:
            if expect is None:
                return "status 0 where a refusal was due"
            return self.values_right(written, expect) or self.count_right(expect)
        if expect is None and any(word in said for word in f.stops):
            return None
        if depth < 3:
            for option, (replace, extra, next_expect) in f.ways.items():
                if option in said and not any(a in args for a in extra):
                    return self.follow(f, args + extra, expect, depth + 1)
        return "refused: %s" % said


def write_finding(folder, f, trouble):
    """The smallest failing file of a class, for a case to be made of it."""
    os.makedirs(folder, exist_ok=True)
    for name in ("expected", "expected_refusal"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    with open(os.path.join(folder, "input.csv"), "wb") as out:
        out.write(f.data)
    with open(os.path.join(folder, "args"), "w") as out:
        out.write("".join(a + "\n" for a in f.args + ["input.csv"]))
    if f.expect is not None:
        with open(os.path.join(folder, "expected"), "w") as out:
            out.write("".join(v + "\n" for v in f.expect))
    refusal = []
    if f.lines:
        refusal.append("status 1, naming line %s" % " or ".join(map(str, sorted(f.lines))))
    for option, (replace, extra, expect) in f.ways.items():
        args = list(replace) if replace is not None else f.args + extra
        refusal.append("a refusal naming %s; run again as %s it must write %s" % (
            option, " ".join(args), "the expected file" if expect == f.expect else
            "the values: " + " ".join(expect or [])))
    if f.stops:
        refusal.append("a refusal that says what stops it: " + " or ".join(f.stops))
    if f.wrong:
        refusal.append("never a refusal naming " + ", ".join(f.wrong))
    if refusal:
        with open(os.path.join(folder, "expected_refusal"), "w") as out:
            out.write("\n".join(refusal) + "\n")
    with open(os.path.join(folder, "got"), "w") as out:
        out.write(trouble + "\n")


def chosen_classes():
    wanted = os.environ.get("EROSODES_DIFFERENTIAL_CLASSES", "")
    if not wanted:
        return list(DEFAULT)
    if wanted == "all":
        return DEFAULT + PENDING
    if wanted == "pending":
        return list(PENDING)
    classes = [c.strip() for c in wanted.split(",") if c.strip()]
    unknown = [c for c in classes if c not in MAKERS]
    if unknown:
        sys.exit("differential.py: no class %s; --list names them" % ", ".join(unknown))
    return classes


def main():
    if sys.argv[1:] == ["--list"]:
        for name in DEFAULT + PENDING:
            print(name + ("" if name in DEFAULT else " (pending)"))
        return 0
    if len(sys.argv) < 4:
        print("usage: differential.py COUNT CSV_PROGRAM EROSODES_PROGRAM [EMULATOR...]", file=sys.stderr)
        return 2
    count = int(sys.argv[1])
    emulator = sys.argv[4:]
    classes = chosen_classes()
    assert sorted(DEFAULT + PENDING) == sorted(MAKERS), "every class is in DEFAULT or PENDING"
    findings = os.environ.get("EROSODES_DIFFERENTIAL_FINDINGS")
    rng = random.Random(int(os.environ.get("EROSODES_DIFFERENTIAL_SEED", "20261221")))
    draw = [c for c in classes for _ in range(WEIGHT.get(c, 1))]
    tally = collections.defaultdict(collections.Counter)
    smallest = {}
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        runner = Runner(work, emulator + [os.path.abspath(sys.argv[2])], emulator + [os.path.abspath(sys.argv[3])])
        for n in range(count):
            cls = draw[n % len(draw)]
            f = File(cls)
            MAKERS[cls](rng, f)
            with open(os.path.join(work, "prices.csv"), "wb") as out:
                out.write(f.data)
            trouble, why = runner.check(f)
            if trouble:
                failures += 1
                tally[cls]["failed"] += 1
                shown = {k: v for k, v in f.how.items() if k != "names" or cls == "names"}
                print("file %d [%s] (%d bytes, %s) %s: %s" % (n, cls, len(f.data), shown, f.args, trouble[:400]))
                if findings and (cls not in smallest or len(f.data) < smallest[cls]):
                    smallest[cls] = len(f.data)
                    write_finding(os.path.join(findings, cls), f, trouble)
            elif why:
                tally[cls]["refused: " + why] += 1
            else:
                tally[cls]["read"] += 1
    print("%d files, %d failed" % (count, failures))
    for cls in classes:
        t = tally[cls]
        files = sum(t.values())
        print("  %-15s %5d files: %d read right, %d failed; %s" % (
            cls, files, t["read"], t["failed"],
            ", ".join("%s %d" % (k, v) for k, v in t.most_common() if k.startswith("refused"))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
