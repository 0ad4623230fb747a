#!/usr/bin/env python3
"""Times erosodes-csv beside its yardsticks, in one run, and prints MB/s,
peak memory and the ratios.

    bench/csv.py [BUILD_DIR] [ROUNDS]
    bench/csv.py --write ROWS FILE      writes one of its files, a day a row

BUILD_DIR defaults to build/default, ROUNDS to 5. Each file is a finance
portal's export, Date,Open,High,Low,Close,Volume, oldest first: 10^5 and
10^6 rows a day each, 10^7 rows an hour each (days alone would run past
the year 9999). Every program writes the Close column, one value a line:

erosodes-csv        the whole conversion: the file's shape found, every
                    row checked (its date read and in order, its value a
                    value), the values written to a new file, flushed to
                    the disk and renamed into place
python csv, checked Python's csv module doing the same: each date read and
                    in order, each value a number, the values written
python csv          Python's csv module, the column alone
awk                 mawk, and gawk where installed: awk -F, 'NR>1{print $5}'
cut                 cut -d, -f5 | tail -n +2

The programs take turns in each round; every figure is the median of the
rounds. Peak memory is the largest resident set of the run's processes.
All must write the same bytes.
"""
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

PYTHON_CHECKED = r"""
import csv, datetime, sys
with open(sys.argv[1], newline="") as f, open(sys.argv[2], "w") as out:
    rows = csv.reader(f)
    header = next(rows)
    close = header.index("Close")
    last = None
    for row in rows:
        when = datetime.datetime.fromisoformat(row[0])
        if last is not None and when <= last:
            sys.exit("out of order")
        last = when
        float(row[close])
        out.write(row[close] + "\n")
"""

PYTHON_BARE = r"""
import csv, sys
with open(sys.argv[1], newline="") as f, open(sys.argv[2], "w") as out:
    rows = csv.reader(f)
    next(rows)
    for row in rows:
        out.write(row[4] + "\n")
"""


def write_prices(path, rows, hourly):
    step = datetime.timedelta(hours=1) if hourly else datetime.timedelta(days=1)
    when = datetime.datetime(1000, 1, 1) if not hourly else datetime.datetime(1900, 1, 1)
    shape = "%Y-%m-%d %H:00" if hourly else "%Y-%m-%d"
    with open(path, "w") as f:
        f.write("Date,Open,High,Low,Close,Volume\n")
        lines = []
        for i in range(rows):
            p = 380 + (i * 7919) % 4000 / 100
            lines.append("%s,%.2f,%.2f,%.2f,%.2f,%d\n" % (when.strftime(shape), p, p + 1, p - 1, p + 0.25,
                                                         1000 + i % 90000))
            when += step
            if len(lines) == 100000:
                f.write("".join(lines))
                lines = []
        f.write("".join(lines))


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


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--write":
        write_prices(sys.argv[3], int(sys.argv[2]), False)
        return
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "default"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    program = os.path.join(build, "erosodes-csv")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("bench/csv.py needs GNU time, /usr/bin/time (Debian: time)")
    with open("/proc/cpuinfo") as f:
        model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "?")
    print(f"machine: {os.cpu_count()} cores seen, {model}; {rounds} rounds, medians")
    with tempfile.TemporaryDirectory() as work:
        for rows, hourly in [(10 ** 5, False), (10 ** 6, False), (10 ** 7, True)]:
            data = os.path.join(work, "prices.csv")
            write_prices(data, rows, hourly)
            size = os.path.getsize(data)
            out = {}

            def output(name):
                return os.path.join(work, "out." + name.replace(" ", "_").replace(",", ""))

            commands = {
                "erosodes-csv": [program, "-q", "-c", "Close", "-o", output("erosodes-csv"), data],
                "python csv, checked": [sys.executable, "-c", PYTHON_CHECKED, data, output("python csv, checked")],
                "python csv": [sys.executable, "-c", PYTHON_BARE, data, output("python csv")],
                "cut": ["sh", "-c", 'cut -d, -f5 "$1" | tail -n +2 >"$2"', "sh", data, output("cut")],
            }
            for awk in ["mawk", "gawk"]:
                if shutil.which(awk):
                    commands[awk] = ["sh", "-c", awk + " -F, 'NR>1{print $5}' \"$1\" >\"$2\"", "sh", data,
                                     output(awk)]
            walls = {name: [] for name in commands}
            peaks = {name: 0 for name in commands}
            for _ in range(rounds):
                for name, command in commands.items():
                    wall, peak = timed(command, work)
                    walls[name].append(wall)
                    peaks[name] = max(peaks[name], peak)
            with open(output("cut"), "rb") as f:
                expected = f.read()
            for name in commands:
                with open(output(name), "rb") as f:
                    if f.read() != expected:
                        sys.exit("%s wrote other bytes than cut" % name)
            median = {name: statistics.median(w) for name, w in walls.items()}
            print()
            print("%s rows (%s), %.1f MB" % (f"{rows:,}", "an hour each" if hourly else "a day each", size / 1e6))
            print("| Program | Wall | MB/s | Peak RSS MiB | erosodes-csv's time to it |")
            print("|---|---|---|---|---|")
            for name in commands:
                print("| %s | %.3f s | %.0f | %.1f | %.2f |" % (name, median[name], size / 1e6 / median[name],
                                                                peaks[name] / 1024, median["erosodes-csv"] /
                                                                median[name]))


if __name__ == "__main__":
    main()
