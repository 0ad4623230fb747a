#pragma once

// A cursor over a cell's text, as values and dates are read: digits, the
// text that must come next, groups of thousands.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace csv {

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Cursor {
public:
    explicit Cursor(std::string_view s) : text(s) {}

    [[nodiscard]] bool AtEnd() const { return pos == text.size(); }
    // Whether s comes next, in ASCII letters of any case where anyCase
    // says; takes it if so.
    bool Take(std::string_view s, bool anyCase = false)
    {
        const std::string_view here = text.substr(pos, s.size());
        if (here.size() != s.size()) {
            return false;
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = anyCase && here[i] >= 'A' && here[i] <= 'Z' ? static_cast<char>(here[i] - 'A' + 'a') : here[i];
            if (c != s[i]) {
                return false;
            }
        }
        pos += s.size();
        return true;
    }
    std::string_view Digits()
    {
        const std::size_t from = pos;
        while (!AtEnd() && IsDigit(text[pos])) {
            ++pos;
        }
        return text.substr(from, pos - from);
    }
    void Blanks()
    {
        while (Take(" ")) {
        }
    }
    // Whether sep and exactly three digits follow; takes them, onto
    // digits, if so.
    bool Group(std::string_view sep, std::string& digits)
    {
        const std::string_view rest = text.substr(pos);
        if (rest.substr(0, sep.size()) != sep || rest.size() < sep.size() + 3) {
            return false;
        }
        const std::string_view three = rest.substr(sep.size(), 3);
        if (!std::all_of(three.begin(), three.end(), IsDigit) ||
            (rest.size() > sep.size() + 3 && IsDigit(rest[sep.size() + 3]))) {
            return false;
        }
        digits += three;
        pos += sep.size() + 3;
        return true;
    }

private:
    std::string_view text;
    std::size_t pos = 0;
};

}  // namespace csv
