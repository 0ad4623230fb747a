#!/usr/bin/python3
"""Workbooks of thousands of rows made now, read cell for cell.

openpyxl writes a workbook of dates, times, numbers of every size (float
midpoints and seventeen-digit ones among them), texts and truth values;
LibreOffice converts it to .xlsx and .ods of its own. sheet_dump reads each,
and every cell must be what the values written give: numbers as their
shortest text (to_chars' choice of fixed or exponent) of the number the
file saves (read here with ElementTree, and near what was written), a
double halfway between two floats as the float it rounds to, dates as ISO
text.

    generated.py SHEET_DUMP [ROWS]

Exits 77 where openpyxl or soffice is missing.
"""

import datetime
import os
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from xml.etree import ElementTree

try:
    import openpyxl
except ImportError:
    print("skipped: openpyxl not found (Debian: python3-openpyxl)")
    sys.exit(77)
if shutil.which("soffice") is None:
    print("skipped: soffice not found (Debian: libreoffice-calc-nogui)")
    sys.exit(77)


def layout(sign, digits, exp10, exact):
    """digits (no leading or trailing zero) times 10^exp10 as to_chars writes
    the shortest: fixed or exponent, whichever is shorter, fixed on a tie;
    a whole number in fixed notation as its exact value, which is as short
    and nearer."""
    n = len(digits)
    point = n + exp10  # digits before the point
    if point <= 0:
        fixed = "0." + "0" * -point + digits
    elif point >= n:
        fixed = str(abs(int(exact)))
    else:
        fixed = digits[:point] + "." + digits[point:]
    e = point - 1
    mantissa = digits[0] + ("." + digits[1:] if n > 1 else "")
    sci = mantissa + "e" + ("-" if e < 0 else "+") + "%02d" % abs(e)
    return sign + (fixed if len(fixed) <= len(sci) else sci)


def digits_of(text):
    """The significant digits and exponent of a decimal text such as repr's."""
    sign = ""
    if text.startswith("-"):
        sign, text = "-", text[1:]
    mant, _, exp = text.partition("e")
    exp10 = int(exp) if exp else 0
    whole, _, frac = mant.partition(".")
    digits = (whole + frac).lstrip("0")
    exp10 -= len(frac)
    stripped = digits.rstrip("0")
    exp10 += len(digits) - len(stripped)
    return sign, stripped or "0", exp10 if stripped else 0


def to_float32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def float_text(f):
    """The shortest digits that read back as the float f."""
    for p in range(1, 10):
        t = "%.*e" % (p - 1, f)
        if to_float32(float(t)) == f:
            return t
    raise AssertionError(f)


def number_text(v):
    if v == 0:
        return "-0" if struct.pack("<d", v)[7] & 0x80 else "0"
    f = to_float32(v) if abs(v) < 3.4e38 else None
    if f is not None and f != v:
        bits = struct.unpack("<I", struct.pack("<f", f))[0]
        other = struct.unpack("<f", struct.pack("<I", bits + (1 if abs(v) > abs(f) else -1)))[0]
        if (f + other) / 2 == v:
            return layout(*digits_of(float_text(f)), f)
    return layout(*digits_of(repr(v)), v)


def iso(value):
    if isinstance(value, datetime.datetime):
        if value.time() == datetime.time(0):
            return value.strftime("%Y-%m-%d")
        return value.strftime("%Y-%m-%d %H:%M:%S")
    return value.strftime("%Y-%m-%d")


def numbers(rng, n):
    out = []
    for i in range(n):
        kind = i % 6
        if kind == 0:
            out.append(round(rng.uniform(-5000, 5000), 2))
        elif kind == 1:
            out.append(rng.uniform(0, 1) * 10.0 ** rng.randint(-12, 15))
        elif kind == 2:
            out.append(float(rng.randint(-10**9, 10**9)))
        elif kind == 3:  # halfway between two floats, in few enough digits to be saved whole
            bits = rng.randint(0x4A000000, 0x4EFFFFFF)
            a = struct.unpack("<f", struct.pack("<I", bits))[0]
            b = struct.unpack("<f", struct.pack("<I", bits + 1))[0]
            out.append((a + b) / 2)
        elif kind == 4:
            out.append(rng.randint(1, 99) * 0.1 + rng.randint(1, 99) * 0.01)
        else:
            out.append(rng.uniform(-1, 1))
    return out


def make(path, rows, rng):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Date", "Value", "Other", "Name", "Flag"])
    values = numbers(rng, rows)
    others = numbers(rng, rows)
    expected = []
    start = datetime.date(2000, 1, 1)
    for i in range(rows):
        day = start + datetime.timedelta(days=i)
        if i % 7 == 3:
            day = datetime.datetime(day.year, day.month, day.day, rng.randint(0, 23), rng.randint(0, 59),
                                    rng.randint(0, 59))
        name = rng.choice(["plain", "árfolyam", "with  spaces", "Ünnep — nap", "a&b<c>"]) + str(i)
        flag = i % 3 == 0
        ws.append([day, values[i], others[i], name, flag])
        expected.append((day, values[i], others[i], name, flag))
    wb.save(path)
    return expected


MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"


def stored_numbers(path):
    """Each number cell's text as the file saves it, by its name (B12), read
    with ElementTree: the writers round (openpyxl to 16 digits, LibreOffice
    to 15 or fewer, half away from zero), and the cell must give what is
    saved."""
    out = {}
    with zipfile.ZipFile(path) as z:
        if path.endswith(".ods"):
            root = ElementTree.fromstring(z.read("content.xml"))
            table = root.find(".//" + TABLE + "table")
            r = 0
            for row in table.iter(TABLE + "table-row"):
                r += 1
                c = 0
                for cell in row:
                    n = int(cell.get(TABLE + "number-columns-repeated", "1"))
                    if cell.get(OFFICE + "value-type") == "float":
                        for k in range(n):
                            out["%s%d" % ("ABCDEFGH"[c + k], r)] = cell.get(OFFICE + "value")
                    c += n
                r += int(row.get(TABLE + "number-rows-repeated", "1")) - 1
        else:
            root = ElementTree.fromstring(z.read("xl/worksheets/sheet1.xml"))
            for cell in root.iter(MAIN + "c"):
                v = cell.find(MAIN + "v")
                if cell.get("t", "n") == "n" and v is not None:
                    out[cell.get("r")] = v.text
    return out


def dump(sheet_dump, path):
    out = subprocess.run([sheet_dump, path], check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    return [line.split("\t") for line in out.splitlines()]


def want(expected, stored, ods):
    def num(v, name):
        saved = float(stored[name])
        assert abs(saved - v) <= abs(v) * 1e-6, (name, v, saved)
        return number_text(saved)

    lines = [["1", c, "text", t] for c, t in zip("ABCDE", ["Date", "Value", "Other", "Name", "Flag"])]
    for i, (day, a, b, name, flag) in enumerate(expected, start=2):
        r = str(i)
        lines.append([r, "A", "date", iso(day)])
        lines.append([r, "B", "number", num(a, "B" + r)])
        lines.append([r, "C", "number", num(b, "C" + r)])
        lines.append([r, "D", "text", name])
        # LibreOffice's own .ods keeps a truth value as the number of TRUE().
        lines.append([r, "E", "number", "1" if flag else "0"] if ods else [r, "E", "boolean", "TRUE" if flag else "FALSE"])
    return lines


def main():
    sheet_dump = os.path.abspath(sys.argv[1])
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    rng = random.Random(20240108)
    work = tempfile.mkdtemp()
    failed = 0
    try:
        source = os.path.join(work, "made.xlsx")
        expected = make(source, rows, rng)
        lo = os.path.join(work, "lo")
        os.makedirs(lo)
        shutil.copy(source, os.path.join(work, "lo_made.xlsx"))
        # A URL, its path's blanks, brackets and $ escaped as URLs have them.
        home = pathlib.Path(work, "home").as_uri()
        # Its caches and settings (dconf's among them) in the work folder,
        # not the user's home.
        own = dict(os.environ, HOME=os.path.join(work, "home"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        for target in ("xlsx", "ods"):
            subprocess.run(["soffice", "-env:UserInstallation=" + home, "--headless", "--norestore", "--convert-to",
                            target, "--outdir", lo, os.path.join(work, "lo_made.xlsx")], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=own)
        for path in (source, os.path.join(lo, "lo_made.xlsx"), os.path.join(lo, "lo_made.ods")):
            got = dump(sheet_dump, path)
            wanted = want(expected, stored_numbers(path), path.endswith(".ods"))
            if got == wanted:
                print("%s: %d cells as written" % (os.path.basename(path), len(got)))
                continue
            failed += 1
            print("%s: %d cells, %d wanted" % (path, len(got), len(wanted)))
            shown = 0
            for g, w in zip(got, wanted):
                if g != w and shown < 10:
                    print("  got %s, wanted %s" % (g, w))
                    shown += 1
    finally:
        shutil.rmtree(work)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
