#pragma once

// How messages put things: quoted text, counts with their nouns, a few of
// many names.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

// Text in double quotes, with control characters and bytes that are not
// UTF-8 written as \t or \xHH.
std::string Quoted(std::string_view text);

// "1 value", "2 values".
std::string Count(std::size_t n, std::string_view one, std::string_view many);

// Up to a few of the items, then how many more: "a", "b" and 3 more.
std::string Few(const std::vector<std::string>& items);

// What to do about text that is not UTF-8, for a message that names it:
// the code page its bytes point to first, Windows-1250 where they hold
// letters only Central Europe writes (\xF5 for \u0151), else Windows-1252.
std::string EncodingAdvice(std::string_view bytes);

}  // namespace csv
