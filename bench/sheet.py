#!/usr/bin/env python3
"""Times erosodes-csv reading spreadsheets beside its yardsticks, in one
run, and prints MB/s, peak memory and the ratios.

    bench/sheet.py [BUILD_DIR] [ROUNDS]
    bench/sheet.py --write ROWS FILE.xlsx   writes one of its workbooks

BUILD_DIR defaults to build/default, ROUNDS to 3. Each workbook is one sheet,
Date,Close,Volume, oldest first, 200,000 and 1,000,000 rows of a day each
from 1 March 1900; the dates are real dates (day numbers with the format
yyyy-mm-dd), the values numbers. openpyxl (Debian's python3-openpyxl) writes
the .xlsx, LibreOffice converts it to .ods. Every program writes the Close
column, one value a line, or the whole sheet as CSV:

erosodes-csv        the whole conversion, of each file: the sheet's shape
                    found, every row checked (its date a date and in order,
                    its value a number), the values written to a new file,
                    flushed to the disk and renamed into place
openpyxl            load_workbook(read_only=True), iter_rows(values_only=True),
                    the column written with repr (the shortest text that
                    reads back, as erosodes-csv writes); .xlsx only
soffice to CSV      LibreOffice's headless conversion of the sheet to CSV,
                    of each file, one profile made for the run

The programs take turns in each round; every figure is the median of the
rounds. Peak memory is the largest resident set of the run's processes
(GNU time). All must give the same values: erosodes-csv's and openpyxl's
bytes alike, LibreOffice's column the same text, or failing that the same
numbers, which is said.
"""
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's, which loads Debian's openpyxl

WRITE = r"""
import datetime, sys
import openpyxl
from openpyxl.cell import WriteOnlyCell
rows, path = int(sys.argv[1]), sys.argv[2]
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet("Prices")
sheet.append(["Date", "Close", "Volume"])
day = datetime.date(1900, 3, 1)
for i in range(rows):
    date = WriteOnlyCell(sheet, value=day)
    date.number_format = "yyyy-mm-dd"
    sheet.append([date, 380 + (i * 7919) % 4000 / 100 + 0.25, 1000 + i % 90000])
    day += datetime.timedelta(days=1)
book.save(path)
"""

OPENPYXL = r"""
import sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
with open(sys.argv[2], "w") as out:
    for row in book.worksheets[0].iter_rows(min_row=2, values_only=True):
        out.write(repr(row[1]) + "\n")
"""


def write_workbook(path, rows):
    subprocess.run([PYTHON, "-c", WRITE, str(rows), path], check=True)


def soffice(profile, target, folder, path):
    return ["soffice", "-env:UserInstallation=" + pathlib.Path(profile).as_uri(), "--headless", "--convert-to", target,
            "--outdir", folder, path]


def timed(command, work):
    """Wall seconds and peak resident KiB of command. GNU time measures the
    memory, as a child forked from Python would count Python's own."""
    peak = os.path.join(work, "peak")
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit("%s failed: %s" % (command[0], run.stderr.decode()))
    with open(peak) as f:
        return wall, int(f.read().split()[-1])


def column_of_csv(path):
    """The Close column of LibreOffice's CSV, whose cells here are dates and
    numbers, never quoted (Python's csv module is out of reach: bench/csv.py
    stands in its place)."""
    with open(path) as f:
        rows = (line.rstrip("\n").split(",") for line in f)
        close = next(rows).index("Close")
        return [row[close] for row in rows]


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--write":
        write_workbook(sys.argv[3], int(sys.argv[2]))
        return
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "default"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    program = os.path.join(build, "erosodes-csv")
    for needed, package in [("/usr/bin/time", "time"), (PYTHON, "python3-openpyxl")]:
        if not os.access(needed, os.X_OK):
            sys.exit("bench/sheet.py needs %s (Debian: %s)" % (needed, package))
    if subprocess.run([PYTHON, "-c", "import openpyxl"], stderr=subprocess.DEVNULL).returncode != 0:
        sys.exit("bench/sheet.py needs openpyxl for %s (Debian: python3-openpyxl)" % PYTHON)
    if not shutil.which("soffice"):
        sys.exit("bench/sheet.py needs LibreOffice's soffice (Debian: libreoffice-calc-nogui)")
    with open("/proc/cpuinfo") as f:
        model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "?")
    print(f"machine: {os.cpu_count()} cores seen, {model}; {rounds} rounds, medians")
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        for rows in [200000, 10 ** 6]:
            xlsx = os.path.join(work, "prices.xlsx")
            ods = os.path.join(work, "prices.ods")
            write_workbook(xlsx, rows)
            subprocess.run(soffice(profile, "ods", work, xlsx), check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

            def output(name):
                return os.path.join(work, "out." + name.replace(" ", "_").replace(",", "").replace(".", "_"))

            files = {"xlsx": xlsx, "ods": ods}
            commands = {}
            for kind, path in files.items():
                commands["erosodes-csv, ." + kind] = [program, "-q", "-c", "Close", "-o",
                                                      output("erosodes-csv " + kind), path]
            commands["openpyxl, .xlsx"] = [PYTHON, "-c", OPENPYXL, xlsx, output("openpyxl")]
            for kind, path in files.items():
                os.makedirs(output("soffice " + kind), exist_ok=True)
                commands["soffice to CSV, ." + kind] = soffice(profile, "csv", output("soffice " + kind), path)
            walls = {name: [] for name in commands}
            peaks = {name: 0 for name in commands}
            for _ in range(rounds):
                for name, command in commands.items():
                    wall, peak = timed(command, work)
                    walls[name].append(wall)
                    peaks[name] = max(peaks[name], peak)

            with open(output("openpyxl"), "rb") as f:
                expected = f.read()
            for kind in files:
                with open(output("erosodes-csv " + kind), "rb") as f:
                    if f.read() != expected:
                        sys.exit("erosodes-csv wrote other bytes than openpyxl from the .%s" % kind)
            values = expected.decode().split()
            notes = []
            for kind in files:
                office = column_of_csv(os.path.join(output("soffice " + kind), "prices.csv"))
                if office != values:
                    if [float(v) for v in office] != [float(v) for v in values]:
                        sys.exit("LibreOffice's CSV of the .%s holds other values" % kind)
                    notes.append("LibreOffice's CSV of the .%s holds the same numbers in other text" % kind)

            sizes = {name: os.path.getsize(files[name.rsplit(".", 1)[1]]) for name in commands}
            median = {name: statistics.median(w) for name, w in walls.items()}
            print()
            print("%s rows: .xlsx %.1f MB, .ods %.1f MB; the values' text %.1f MB" %
                  (f"{rows:,}", os.path.getsize(xlsx) / 1e6, os.path.getsize(ods) / 1e6, len(expected) / 1e6))
            print("| Program | Wall | MB/s | Peak RSS MiB | erosodes-csv's time to it |")
            print("|---|---|---|---|---|")
            for name in commands:
                ours = median["erosodes-csv, ." + name.rsplit(".", 1)[1]]
                print("| %s | %.3f s | %.1f | %.1f | %.3f |" % (name, median[name], sizes[name] / 1e6 / median[name],
                                                                peaks[name] / 1024, ours / median[name]))
            for note in notes:
                print(note)
            # The goals: ten times openpyxl's speed, memory within the values' text and 16 MiB.
            bound = (len(expected) + 16 * 1048576) / 1024
            speed = median["openpyxl, .xlsx"] / median["erosodes-csv, .xlsx"]
            print("erosodes-csv is %.1f times as fast as openpyxl on the .xlsx (the goal: 10)" % speed)
            for kind in files:
                peak = peaks["erosodes-csv, ." + kind]
                print("erosodes-csv's peak on the .%s: %.1f MiB, %s the values' text and 16 MiB (%.1f MiB)" %
                      (kind, peak / 1024, "within" if peak <= bound else "PAST", bound / 1024))


if __name__ == "__main__":
    main()
