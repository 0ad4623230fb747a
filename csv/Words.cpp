#include "Words.h"

#include <algorithm>

#include "Text.h"

namespace csv {

std::string Quoted(std::string_view text)
{
    // A cell of a file that is not a CSV file can be as long as a record.
    constexpr std::size_t longest = 60;
    std::size_t cut = std::min(text.size(), longest);
    // Steps back off UTF-8 continuation bytes, so that a two-byte character at 59 and 60 is
    // dropped whole: cut goes from 60 to 59.
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80) {
        --cut;
    }
    std::string shown = Printable(text.substr(0, cut));
    if (cut < text.size()) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

std::string Count(std::size_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Few(const std::vector<std::string>& items)
{
    constexpr std::size_t shown = 8;
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i) {
        if (i > 0) {
            // With nine items the eighth still follows a comma, since " and 1 more" comes after
            // it.
            text += i + 1 == items.size() ? " and " : ", ";
        }
        text += items[i];
    }
    if (items.size() > shown) {
        text += " and " + std::to_string(items.size() - shown) + " more";
    }
    return text;
}

std::string EncodingAdvice(std::string_view bytes)
{
    // The bytes of \u0151, \u0150, \u0142, \u0141, \u0105 and \u0104 in
    // Windows-1250, which Western text seldom holds in Windows-1252.
    const bool central = bytes.find_first_of("\xF5\xD5\xB3\xA3\xB9\xA5") != std::string_view::npos;
    return central ? "give the file's encoding, as --encoding=windows-1250 (Excel on a Central European Windows), "
                     "windows-1252 or macintosh"
                   : "give the file's encoding, as --encoding=windows-1252 (Excel on a Western Windows), "
                     "windows-1250 (Central European) or macintosh";
}

}  // namespace csv
