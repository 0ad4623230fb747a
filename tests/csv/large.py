#!/usr/bin/env python3
"""Writes a price file of MEGABYTES megabytes or a little more to standard
output, as a finance portal exports one: Date,Open,High,Low,Close,Volume, a
row a minute oldest first, each day's rows alike but for the date. Prints
the number of rows and the closing value of the last on standard error.

    large.py MEGABYTES
"""

import datetime
import sys


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    wanted = int(sys.argv[1]) * 1000000
    minutes = ["%02d:%02d" % divmod(m, 60) for m in range(1440)]
    day_rows = "".join("DATE %s,%d.%02d,%d.%02d,%d.%02d,%d.%02d,%d\n" % (
        t, 380 + i % 7, i % 100, 381 + i % 7, i % 100, 379 + i % 7, i % 100, 380 + i % 5, i % 100, 1000 + i)
        for i, t in enumerate(minutes))
    out = sys.stdout.buffer
    written = out.write(b"Date,Open,High,Low,Close,Volume\n")
    day = datetime.date(2000, 1, 1)
    rows = 0
    while written < wanted:
        written += out.write(day_rows.replace("DATE", day.isoformat()).encode())
        rows += 1440
        day += datetime.timedelta(days=1)
    last = 1439
    print(rows, "%d.%02d" % (380 + last % 5, last % 100), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
