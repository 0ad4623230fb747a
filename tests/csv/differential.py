#!/usr/bin/env python3
"""Random price files, written by a writer that shares nothing with
erosodes-csv in every layout sources use, must give, where erosodes-csv
says status 0, exactly their values oldest first, and erosodes the count an
independent reckoning gives: the values rounded to float32 exactly (with
fractions, no float arithmetic), and the length of the first run of strict
rises. A file it refuses must be one that calls for an option, and the
message must name it.

    differential.py COUNT CSV_PROGRAM EROSODES_PROGRAM [EMULATOR...]

Each file has a random delimiter, decimal mark, thousands separator,
quoting, encoding (UTF-8, UTF-16, code pages), line end, header, date
layout (ISO, European, US, month names in English and Hungarian, compact,
with times, zones and AM/PM), order, other columns, units, missing days,
a total line, a NUL byte. Prints one line per failure and a summary of what
was refused and why; exits 1 on any failure.
"""

import codecs
import collections
import datetime
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction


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


def first_run(values):
    """Days in the first run of strict rises; 0 where none."""
    i = 0
    while i + 1 < len(values) and not values[i] < values[i + 1]:
        i += 1
    days = 0
    while i + 1 < len(values) and values[i] < values[i + 1]:
        days += 1
        i += 1
    return days


def random_series(rng):
    """(digits before the mark, digits after, how many after) of each day."""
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


def group(digits, sep):
    if not sep:
        return digits
    head = len(digits) % 3 or 3
    return sep.join([digits[:head]] + [digits[i:i + 3] for i in range(head, len(digits), 3)])


def text_of(day, mark, thousands, sign):
    whole, frac, decimals = day
    text = sign + group(str(whole), thousands)
    if decimals:
        text += mark + str(frac).zfill(decimals)
    return text


def exact(day, sign):
    whole, frac, decimals = day
    value = Fraction(whole) + Fraction(frac, 10 ** decimals)
    return -value if sign == "-" else value


MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December"]
HU_MONTHS = ["január", "február", "március", "április", "május", "június", "július", "augusztus", "szeptember",
             "október", "november", "december"]
HU_SHORT = ["jan.", "febr.", "márc.", "ápr.", "máj.", "jún.", "júl.", "aug.", "szept.", "okt.", "nov.", "dec."]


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


MISSING = ["", ".", "N/A", "NA", "n/a", "null", "NaN", "#N/A", "-"]
UNITS = [(" Ft", ""), (" EUR", ""), ("", "$"), ("", "€ "), ("%", "")]


class File:
    """A file being made: its cells, the arguments it needs, and what a
    refusal of it may rightly ask for."""

    def __init__(self):
        self.args = []
        self.may_ask = []  # options a refusal may name
        self.how = {}


def make(rng, path):
    series = random_series(rng)
    signs = ["-" if rng.random() < 0.05 else "" for _ in series]
    f = File()
    delimiter = rng.choice([",", ";", "\t", "|"])
    mark = rng.choice([".", ","])
    other = "," if mark == "." else "."
    thousands = rng.choice(["", "", other, " ", "\u00a0", "\u202f"])
    unit_after, unit_before = rng.choice(UNITS) if rng.random() < 0.15 else ("", "")
    texts = [unit_before + text_of(day, mark, thousands, sign) + unit_after for day, sign in zip(series, signs)]
    values = [exact(day, sign) for day, sign in zip(series, signs)]
    # A value settles the mark where its fraction has other than three
    # digits, or where it has both the other mark's thousands and the mark.
    settled = any(day[2] not in (0, 3) or (thousands == other and day[2] and day[0] >= 1000) for day in series)
    if not settled:
        if rng.random() < 0.5:
            f.args.append("--decimal=" + mark)
        else:
            f.may_ask.append("--decimal")
    header = rng.random() < 0.8
    dated = rng.random() < 0.7
    layout, one_way, hourly = rng.choice(layouts())
    start = datetime.datetime(2020, 1, 1) + datetime.timedelta(days=rng.randint(0, 1500))
    step = datetime.timedelta(hours=1) if hourly else datetime.timedelta(days=1)
    dates = [layout(start + i * step) for i in range(len(series))]
    if dated and not one_way:
        f.may_ask.append("--oldest-first")
    # Days without a value, as sources mark them.
    missing = set()
    if rng.random() < 0.15 and len(series) > 2:
        missing = set(rng.sample(range(len(series)), rng.randint(1, len(series) // 2)))
        marker = rng.choice(MISSING)
        for i in missing:
            texts[i] = marker
        if rng.random() < 0.7:
            f.args.append("--skip-missing")
        else:
            f.may_ask.append("--skip-missing")
    other_values = rng.random() < 0.3
    note = rng.random() < 0.3
    rows = []
    for i, text in enumerate(texts):
        row = []
        if dated:
            row.append(dates[i])
        if other_values:
            row.append(texts[i - 1] if i else texts[0])
        row.append(text)
        if note:
            row.append(rng.choice(["up", "a \"quoted\" word", "with " + delimiter + " inside", "two\nlines", ""]))
        rows.append(row)
    names = (["Dátum" if rng.random() < 0.3 else "Date"] if dated else []) + (["Open"] if other_values else []) + \
        ["Close"] + (["Note"] if note else [])
    newest_first = rng.random() < 0.5
    if newest_first:
        rows.reverse()
        if not dated:
            f.args.append("--newest-first")
    kept = [v for i, v in enumerate(values) if i not in missing]
    # A total line after the days, which a column of dates shows is none.
    if dated and rng.random() < 0.1:
        total = ["Összesen" if rng.random() < 0.5 else "Total"] + [""] * (len(names) - 1)
        total[names.index("Close")] = texts[0]
        rows.append(total)
        if rng.random() < 0.7:
            f.args.append("--skip-bad-rows")
        else:
            f.may_ask.append("--skip-bad-rows")
    if other_values:
        number = names.index("Close") + 1
        way = rng.choice(["name", "number", "short"])
        if way == "name" and header:
            f.args.append("--column=" + rng.choice(["Close", "close", "CLOSE"]))
        elif way == "short":
            f.args += ["-c", str(number)]
        else:
            f.args.append("--column=%d" % number)
    if not header and rng.random() < 0.5:
        f.args.append("--no-header")
    if len(names) == 1 and not header:
        # One column and no header: a comma or a blank may be the mark, a
        # thousands separator or a delimiter; where every line reads either
        # way, the user is asked.
        if rng.random() < 0.5:
            f.args.append("--delimiter=none")
        else:
            f.may_ask.append("--delimiter=none")
    always_quote = rng.random() < 0.3

    def cell(text):
        needs = any(c in text for c in (delimiter, '"', "\n", "\r")) or text != text.strip()
        if always_quote or needs:
            return '"' + text.replace('"', '""') + '"'
        return text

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
        if rng.random() < 0.7:
            f.args.append("--encoding=" + names_for[encoding])
        else:
            f.may_ask.append("--encoding")
    # A NUL byte, which no text holds.
    nul = rng.random() < 0.02
    if nul:
        at = rng.randint(0, len(data))
        data = data[:at] + b"\0" + data[at:]
        f.may_ask += ["NUL", "half a character", "not UTF-8"]
    with open(path, "wb") as out:
        out.write(data)
    f.kept = kept
    f.nul = nul
    f.how = dict(delimiter=delimiter, mark=mark, thousands=thousands, encoding=encoding, header=header, dated=dated,
                 date=dates[0] if dated else "", newest_first=newest_first, end=end, unit=unit_after + unit_before,
                 missing=len(missing))
    return f


def reason(said):
    """What a refusal was for, in a few words, for the summary."""
    for option in ["--skip-missing", "--skip-bad-rows", "--decimal", "--oldest-first", "--delimiter=none",
                   "--encoding", "NUL", "half a character", "not UTF-8"]:
        if option in said:
            return option
    return said.split(": ", 2)[-1][:60]


def main():
    if len(sys.argv) < 4:
        print("usage: differential.py COUNT CSV_PROGRAM EROSODES_PROGRAM [EMULATOR...]", file=sys.stderr)
        return 2
    count = int(sys.argv[1])
    emulator = sys.argv[4:]
    csv_command = emulator + [os.path.abspath(sys.argv[2])]
    erosodes_command = emulator + [os.path.abspath(sys.argv[3])]
    rng = random.Random(int(os.environ.get("EROSODES_DIFFERENTIAL_SEED", "20261221")))
    failures = 0
    refused = collections.Counter()
    with tempfile.TemporaryDirectory() as work:
        for n in range(count):
            f = make(rng, os.path.join(work, "prices.csv"))
            adat = os.path.join(work, "Adat.txt")
            if os.path.exists(adat):
                os.remove(adat)
            run = subprocess.run(csv_command + f.args + ["prices.csv"], cwd=work, capture_output=True)
            said = run.stderr.decode("utf-8", "replace").strip()
            if run.returncode != 0:
                if any(option in said for option in f.may_ask):
                    refused[reason(said)] += 1
                    continue
                failures += 1
                print("file %d (%s) %s: refused: %s" % (n, f.how, f.args, said))
                continue
            if f.nul:
                failures += 1
                print("file %d (%s) %s: a NUL byte taken: %s" % (n, f.how, f.args, said))
                continue
            with open(adat, encoding="ascii") as out:
                written = [Fraction(line.strip()) for line in out.read().split()]
            if written != f.kept:
                failures += 1
                print("file %d (%s) %s: wrote %s, expected %s" % (n, f.how, f.args, [str(v) for v in written[:8]],
                                                                  [str(v) for v in f.kept[:8]]))
                continue
            run = subprocess.run(erosodes_command, cwd=work, capture_output=True)
            last = run.stdout.decode().replace("\r", "").strip().splitlines()[-1]
            got = int(last.split()[0])
            want = first_run([float32(v) for v in f.kept])
            if run.returncode != 0 or got != want:
                failures += 1
                print("file %d (%s) %s: %d days, expected %d" % (n, f.how, f.args, got, want))
    read = count - failures - sum(refused.values())
    print("%d files in every layout: %d read with the right values oldest first, %d refused asking for an option, "
          "%d failed" % (count, read, sum(refused.values()), failures))
    for why, times in refused.most_common():
        print("  refused %d for %s" % (times, why))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
