#pragma once

#include <cstddef>
#include <ios>
#include <streambuf>
#include <string_view>

// Floats to and from decimal text, as GNU's libstdc++ streams convert them in
// the classic locale, with integer arithmetic only, so that every build, x87
// or SSE, and every C++ library gives the same results.

// Takes one number from in as libstdc++'s `in_stream >> df` does, and returns
// the state bits that extraction would set. (LLVM's libc++ differs on texts
// such as "inf", "nan" and "0x10", and on values out of range:
// tests/reader_check.h lists them.) It reads one character at a time, so a
// number of any length needs no more memory, and the character that stops the
// number stays in the buffer.
std::ios_base::iostate Scan(std::streambuf& in, float& df);

// The usual number, a daily value, read in place from bytes in memory: an
// optional sign and up to 19 digits with at most one point among them, with
// whitespace before it and, within text, a character after it that ends it.
// Returns the characters it took, whitespace included, having set df as
// Scan would, with no state bit to set. Returns 0 for any other text, or one
// that may go on past its end, leaving df for Scan. A byte that no number
// contains, such as a C string's NUL, must follow the text.
std::size_t ScanPlain(std::string_view text, float& df);

// The room Format needs. Its text is at most 12 characters ("-1.23457e-38"),
// but it may write a little past a shorter one.
constexpr std::size_t formatMax = 16;

// Writes v as an output stream writes a float by default: general notation
// with 6 significant digits, as "%.6g" does. Returns the end of the text.
char* Format(char* out, float v);
