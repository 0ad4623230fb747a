// Cells by the names a spreadsheet shows: columns by letters, A to XFD.

#include "Sheet.h"

namespace csv {

namespace {

// Excel's last column, XFD.
constexpr std::size_t columnsOfASheet = 16384;

}  // namespace

// Column 0 is A. The last letter comes first, and as no letter stands for zero, one is taken off
// before each division: column 27 starts at n = 28, gives B, then A from n = 1, so AB.
std::string ColumnLetters(std::size_t column)
{
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

std::string CellName(std::size_t column, std::size_t row)
{
    return ColumnLetters(column) + std::to_string(row);
}

bool ColumnOfLetters(std::string_view letters, std::size_t& column)
{
    // Three letters keep n at 18278 or less.
    if (letters.empty() || letters.size() > 3) {
        return false;
    }
    std::size_t n = 0;
    for (const char c : letters) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') {
            return false;
        }
        n = n * 26 + static_cast<std::size_t>(upper - 'A' + 1);
    }
    // XFD gives exactly 16384 and passes; XFE fails, leaving column as it was.
    if (n > columnsOfASheet) {
        return false;
    }
    column = n - 1;
    return true;
}

}  // namespace csv
