#!/usr/bin/env python3
"""Writes csv/Tables.cpp, erosodes-csv's code pages, lower cases and
compositions, from Python's codecs and unicodedata (the lower cases with
Turkish's i tailored, below); with --check FILE, says
whether FILE holds what it would write, so that the tables are proven
against Python's own for every byte and every letter they cover.

    tables.py > csv/Tables.cpp
    tables.py --check csv/Tables.cpp
"""

import sys
import unicodedata

CODE_PAGES = [("windows1250", "cp1250"), ("windows1252", "cp1252"), ("iso88592", "iso8859_2"),
              ("iso885915", "iso8859_15"), ("macintosh", "mac_roman")]
# The scripts whose names a header may hold: Latin, Greek, Cyrillic.
RANGES = [(0x00C0, 0x0250), (0x0370, 0x0530), (0x1E00, 0x1F00)]


def code_page(codec):
    units = []
    for b in range(0x80, 0x100):
        try:
            units.append(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            units.append(0xFFFD)
    return units


def letters():
    for first, end in [(0x41, 0x5B)] + RANGES:
        yield from range(first, end)


# Names are folded without knowing their language, so the Turkish letters
# are tailored: dotted capital I (whose lower case is i and a combining dot)
# and dotless small i both fold to i, as I does. A Turkish reader then finds
# FİYAT as Fiyat and KAPANIŞ as Kapanış, and no English name folds another
# way; only names that differ in nothing but the dot on an i are taken alike.
TURKISH_I = {0x0130: 0x0069, 0x0131: 0x0069}


def lower_cases():
    pairs = []
    for c in letters():
        lower = chr(TURKISH_I[c]) if c in TURKISH_I else chr(c).lower()
        if len(lower) == 1 and lower != chr(c):
            pairs.append((c, ord(lower)))
    return pairs


def compositions():
    triples = []
    for first, end in RANGES:
        for c in range(first, end):
            parts = unicodedata.decomposition(chr(c)).split()
            if len(parts) != 2 or parts[0].startswith("<"):
                continue
            base, mark = (int(p, 16) for p in parts)
            if unicodedata.normalize("NFC", chr(base) + chr(mark)) == chr(c):
                triples.append((base, mark, c))
    return sorted(triples)


def rows(items, width):
    return "\n".join("    " + " ".join(items[i:i + width]) for i in range(0, len(items), width))


def source():
    out = ["// Written by tests/csv/tables.py from Python's codecs and unicodedata,",
           "// with the Turkish I, dotted and dotless, folding to i; the test",
           "// csv.tables_match_python checks it.",
           "", '#include "Tables.h"', "", "namespace csv::tables {", ""]
    for name, codec in CODE_PAGES:
        out.append("const CodePage %s{{" % name)
        out.append(rows(["0x%04X," % u for u in code_page(codec)], 8))
        out.append("}};")
        out.append("")
    pairs = lower_cases()
    out.append("const std::array<LowerCase, %d> lowerCases{{" % len(pairs))
    out.append(rows(["{0x%04X, 0x%04X}," % p for p in pairs], 4))
    out.append("}};")
    out.append("")
    triples = compositions()
    out.append("const std::array<Composition, %d> compositions{{" % len(triples))
    out.append(rows(["{0x%04X, 0x%04X, 0x%04X}," % t for t in triples], 3))
    out.append("}};")
    out.append("")
    out.append("}  // namespace csv::tables")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() != source():
                print("%s differs from what tables.py writes: run tests/csv/tables.py > %s" % (sys.argv[2], sys.argv[2]))
                return 1
        print("the tables match Python's codecs and unicodedata")
        return 0
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    sys.stdout.write(source())
    return 0


if __name__ == "__main__":
    sys.exit(main())
