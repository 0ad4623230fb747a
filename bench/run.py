#!/usr/bin/env python3
"""Times erosodes beside its yardsticks, in one run, and prints the ratios.

    bench/run.py [BUILD_DIR] [COUNT]

BUILD_DIR defaults to build/default (cmake --workflow --preset test builds
it), COUNT to 2 million values. Three parts:

start-up    A year of daily values. The program stops one value after the
            first run of rises, so the run is nearly all process start-up.
            Each program runs many times in each of several rounds, the
            programs taking turns; the yardstick is the floor program linked
            statically.
throughput  COUNT values that never rise (every value read and traced) and
            COUNT values that rise all the way, standard output to a file.
            The yardstick is the write-only limit: erosodes' finished output
            replayed with one write per line, reading and formatting nothing.
memory      One number of 64 MiB digits, hard to round, then its neighbour.

Every figure is the median of the rounds; the programs must all write the
same bytes.
"""
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "default"))
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
    bench = os.path.join(build, "bench")
    programs = {
        "erosodes": [os.path.join(build, "erosodes")],
        "floor, static": [os.path.join(bench, "erosodes_floor_static")],
        "floor": [os.path.join(bench, "erosodes_floor")],
        "straightforward": [os.path.join(bench, "erosodes_straightforward")],
    }
    repeat = os.path.join(bench, "erosodes_repeat")
    with open("/proc/cpuinfo") as f:
        model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "?")
    print(f"machine: {os.cpu_count()} cores seen, {model}")

    with tempfile.TemporaryDirectory() as work:

        def run(name, command, folder, runs):
            """Runs command `runs` times in folder; returns (wall, user, sys, rss) of one run."""
            out = os.path.join(work, "out." + name.replace(" ", "_").replace(",", ""))
            r = subprocess.run([repeat, str(runs), folder, out] + command, check=True, capture_output=True, text=True)
            wall, user, system, rss = r.stdout.split()
            return float(wall), float(user), float(system), int(rss), out

        def measure(folder, names, rounds, runs):
            """Median wall, user and sys of one run of each program, and its peak RSS."""
            table = {name: [] for name in names}
            outputs = {}
            for _ in range(rounds):
                for name in names:
                    *figures, outputs[name] = run(name, programs[name], folder, runs)
                    table[name].append(figures)
            first = outputs[names[0]]
            for name in names[1:]:
                if open(outputs[name], "rb").read() != open(first, "rb").read():
                    sys.exit(f"{name} wrote other bytes than {names[0]} in {folder}")
            return {
                name: [statistics.median(f[i] for f in rows) for i in range(3)] + [max(f[3] for f in rows)]
                for name, rows in table.items()
            }

        def report(title, results, yardstick, unit):
            print(f"\n{title}")
            print(f"  {'program':<18} {'wall ' + unit:>10} {'user ' + unit:>10} {'sys ' + unit:>10} {'RSS MiB':>8} {'wall / ' + yardstick:>18}")
            base = results[yardstick][0]
            for name, (wall, user, system, rss) in results.items():
                scale = 1 if unit == "ms" else 1e-3
                print(f"  {name:<18} {wall * scale:10.3f} {user * scale:10.3f} {system * scale:10.3f} {rss / 1024:8.1f} {wall / base:18.3f}")

        def data(kind, n):
            folder = os.path.join(work, kind)
            os.makedirs(folder, exist_ok=True)
            subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), kind, str(n), os.path.join(folder, "Adat.txt")], check=True)
            return folder

        year = data("year", 365)
        results = measure(year, ["erosodes", "floor, static", "floor", "straightforward"], rounds=21, runs=100)
        report("start-up: a year of values (365), mean of 100 runs, median of 21 rounds", results, "floor, static", "ms")

        for kind, title in (("norise", "no rise"), ("longrun", "one long run")):
            folder = data(kind, count)
            # The limit replays what erosodes wrote, so erosodes runs once first.
            finished = os.path.join(work, "finished")
            run("erosodes", programs["erosodes"], folder, 1)
            os.replace(os.path.join(work, "out.erosodes"), finished)
            programs["write-only limit"] = [os.path.join(bench, "erosodes_write_only"), finished]
            names = ["erosodes", "write-only limit", "floor", "straightforward"]
            results = measure(folder, names, rounds=11, runs=1)
            report(f"throughput: {count:,} values, {title}, standard output to a file, median of 11 rounds", results,
                   "write-only limit", "s")
            del programs["write-only limit"]
            os.remove(finished)
            os.remove(os.path.join(folder, "Adat.txt"))

        print("\nmemory: one number of 64 MiB digits, then its neighbour float")
        for kind, days in (("huge-above", 0), ("huge-below", 1)):
            folder = data(kind, 64 * 1024 * 1024)
            for name in ("erosodes", "straightforward"):
                _, _, _, rss, out = run(name, programs[name], folder, 1)
                last = open(out).read().splitlines()[-1]
                print(f"  {kind:<11} {name:<16} {rss / 1024:6.1f} MiB  {last}  (correct: {days} days)")
            os.remove(os.path.join(folder, "Adat.txt"))


if __name__ == "__main__":
    main()
