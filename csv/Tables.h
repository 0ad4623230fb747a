#pragma once

// The tables the text layer reads from, written by tests/csv/tables.py: the
// code pages' characters from 0x80 up, and the lower cases and compositions
// of the Latin, Greek and Cyrillic letters, each sorted for a binary search.
// The lower cases fold Turkish's dotted İ and dotless ı to i, as I folds.

#include <array>

namespace csv::tables {

using CodePage = std::array<char16_t, 128>;

struct LowerCase {
    char16_t upper;
    char16_t lower;
};

struct Composition {
    char16_t base;
    char16_t mark;
    char16_t composed;
};

extern const CodePage windows1250;
extern const CodePage windows1252;
extern const CodePage iso88592;
extern const CodePage iso885915;
extern const CodePage macintosh;
extern const std::array<LowerCase, 556> lowerCases;
extern const std::array<Composition, 572> compositions;

}  // namespace csv::tables
