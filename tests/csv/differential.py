#!/usr/bin/env python3
"""Random series written as CSV files in every convention, by a writer that
shares nothing with erosodes-csv, give the count an independent reckoning
gives: the series' decimal values rounded to float32 exactly (with
fractions, no float arithmetic), oldest day first, and the length of the
first run of strict rises.

    differential.py COUNT CSV_PROGRAM EROSODES_PROGRAM [EMULATOR]

Each of COUNT series is written with a random delimiter, decimal mark,
thousands separator, quoting, encoding, line end, header, date format,
order and other columns, and converted by CSV_PROGRAM; EROSODES_PROGRAM
then counts the days in what it wrote. A file whose values read alike with
either decimal mark is converted with --decimal given, unless the series
is one that may be refused, when a refusal that asks for --decimal passes
too. Prints one line per failure and a summary; exits 1 on any failure.
"""

import codecs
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
    """(digits before the mark, digits after) of each day, oldest first."""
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
    digits = group(str(whole), thousands)
    text = sign + digits
    if decimals:
        text += mark + str(frac).zfill(decimals)
    return text


def exact(day, sign):
    whole, frac, decimals = day
    value = Fraction(whole) + Fraction(frac, 10 ** decimals)
    return -value if sign == "-" else value


DATE_FORMATS = ["%Y-%m-%d", "%d.%m.%Y", "%Y.%m.%d.", "%Y/%m/%d"]


def write_file(rng, series, signs, path):
    """Writes the series; returns the arguments it needs and whether a
    refusal asking for --decimal may pass."""
    delimiter = rng.choice([",", ";", "\t"])
    mark = rng.choice([".", ","])
    other = "," if mark == "." else "."
    thousands = rng.choice(["", "", other, " ", "\u00a0", "\u202f"])
    texts = [text_of(day, mark, thousands, sign) for day, sign in zip(series, signs)]
    args = []
    # A value settles the mark where its fraction has other than three digits.
    # So does one with both a thousands separator of the other mark's
    # character and the mark.
    settled = any(day[2] not in (0, 3) or (thousands == other and day[2] and day[0] >= 1000) for day in series)
    may_refuse = False
    if not settled:
        if rng.random() < 0.5:
            args.append("--decimal=" + mark)
        else:
            may_refuse = True
    header = rng.random() < 0.8
    dated = rng.random() < 0.7
    date_format = rng.choice(DATE_FORMATS)
    start = datetime.date(2020, 1, 1) + datetime.timedelta(days=rng.randint(0, 1500))
    dates = [(start + datetime.timedelta(days=i)).strftime(date_format) for i in range(len(series))]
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
    names = (["Date"] if dated else []) + (["Open"] if other_values else []) + ["Close"] + (["Note"] if note else [])
    newest_first = rng.random() < 0.5
    if newest_first:
        rows.reverse()
        if not dated:
            args.append("--newest-first")
    if other_values:
        number = names.index("Close") + 1
        way = rng.choice(["name", "number", "short"])
        if way == "name" and header:
            args.append("--column=Close")
        elif way == "short":
            args += ["-c", str(number)]
        else:
            args.append("--column=%d" % number)
    if not header and rng.random() < 0.5:
        args.append("--no-header")
    if not header and len(names) == 1:
        # One column and no header: no line shows the delimiter, and a
        # thousands separator could pass for one.
        args.append("--delimiter=" + ("tab" if delimiter == "\t" else delimiter))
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
    encoding = rng.choice(["utf-8", "utf-8", "utf-8-sig", "utf-16-le", "utf-16-be"])
    boms = {"utf-16-le": codecs.BOM_UTF16_LE, "utf-16-be": codecs.BOM_UTF16_BE}
    data = boms.get(encoding, b"") + text.encode(encoding)
    with open(path, "wb") as f:
        f.write(data)
    return args, may_refuse, dict(delimiter=delimiter, mark=mark, thousands=thousands, encoding=encoding,
                                  header=header, dated=dated, newest_first=newest_first, end=end)


def main():
    if len(sys.argv) not in (4, 5):
        print("usage: differential.py COUNT CSV_PROGRAM EROSODES_PROGRAM [EMULATOR]", file=sys.stderr)
        return 2
    count = int(sys.argv[1])
    emulator = [sys.argv[4]] if len(sys.argv) == 5 else []
    csv_command = emulator + [os.path.abspath(sys.argv[2])]
    erosodes_command = emulator + [os.path.abspath(sys.argv[3])]
    rng = random.Random(int(os.environ.get("EROSODES_DIFFERENTIAL_SEED", "20261221")))
    failures = refused = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(count):
            series = random_series(rng)
            signs = ["-" if rng.random() < 0.05 else "" for _ in series]
            args, may_refuse, how = write_file(rng, series, signs, os.path.join(work, "prices.csv"))
            adat = os.path.join(work, "Adat.txt")
            if os.path.exists(adat):
                os.remove(adat)
            run = subprocess.run(csv_command + args + ["prices.csv"], cwd=work, capture_output=True)
            said = run.stderr.decode("utf-8", "replace").strip()
            if run.returncode != 0:
                if may_refuse and "--decimal" in said:
                    refused += 1
                    continue
                failures += 1
                print("series %d (%s) %s: erosodes-csv failed: %s" % (n, how, args, said))
                continue
            run = subprocess.run(erosodes_command, cwd=work, capture_output=True)
            last = run.stdout.decode().replace("\r", "").strip().splitlines()[-1]
            got = int(last.split()[0])
            want = first_run([float32(exact(day, sign)) for day, sign in zip(series, signs)])
            if run.returncode != 0 or got != want:
                failures += 1
                print("series %d (%s) %s: %d days, expected %d" % (n, how, args, got, want))
    print("%d series in every convention: %d counted alike, %d refused for want of --decimal, %d failed"
          % (count, count - failures - refused, refused, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
