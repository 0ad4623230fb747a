#!/usr/bin/env python3
"""Writes the benchmark inputs: gen.py KIND COUNT FILE.

year     COUNT daily values of a currency, a random walk in cents: real use
norise   COUNT values that never rise, so every value is read and traced
longrun  COUNT values that rise all the way, one run as long as the data
huge-above  one number of COUNT digits a hair above the halfway point
            between 1 and the next float, then that next float
huge-below  the same a hair below the halfway point
"""
import random
import sys


def main():
    kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, "w") as out:
        if kind == "year":
            # Fixed seed, so that every run reads the same values.
            rng = random.Random(2026)
            cents = 38000
            for _ in range(count):
                cents += rng.randint(-200, 200)
                out.write("%d.%02d\n" % divmod(cents, 100))
        elif kind in ("norise", "longrun"):
            # No rise: two decimals, falling by a cent, each value a float
            # apart or equal. Long run: quarters, exact in a float up to 2^22,
            # so every step rises.
            first, step = (100000, -0.01) if kind == "norise" else (1000, 0.25)
            for start in range(0, count, 100000):
                stop = min(count, start + 100000)
                out.write("".join("%.2f\n" % (first + i * step) for i in range(start, stop)))
        elif kind in ("huge-above", "huge-below"):
            # Halfway between 1 and the next float, then a hair above or below
            # after COUNT digits. Above rounds to the next float, so it equals
            # the value after it (0 days); below rounds to 1, a rise (1 day).
            mid = "1.000000059604644775390625"
            chunk = 1 << 20
            fill = "0" if kind == "huge-above" else "9"
            if kind == "huge-below":
                mid = mid[:-1] + "4"
            out.write(mid)
            left = count - len(mid) - 1
            while left > 0:
                n = min(chunk, left)
                out.write(fill * n)
                left -= n
            out.write("1" if kind == "huge-above" else "9")
            out.write(" 1.00000011920928955078125\n")
        else:
            sys.exit("unknown kind: " + kind)


if __name__ == "__main__":
    main()
