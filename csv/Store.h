#pragma once

// The values kept for the output, their text one after another in blocks:
// growing takes no copy of what is held, and memory that cannot be had is
// a message, not an abort.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace csv {

class Store {
public:
    // The memory the values may take.
    void Limit(std::size_t bytes) { limit = bytes; }
    // Keeps one value's text; false where the memory it may take is used.
    bool Add(std::string_view value);
    [[nodiscard]] std::size_t Size() const { return count; }
    [[nodiscard]] std::size_t Bytes() const { return held; }

    // Each value's text to f, oldest first or reversed; stops where f
    // returns false, and returns what f last did.
    template <typename F>
    [[nodiscard]] bool Each(bool reversed, F f) const
    {
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const Block& b = blocks[reversed ? blocks.size() - 1 - k : k];
            const std::string_view text(b.bytes.get(), b.used);
            if (!(reversed ? Backward(text, f) : Forward(text, f))) {
                return false;
            }
        }
        return true;
    }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
        std::size_t size = 0;
    };

    template <typename F>
    static bool Forward(std::string_view text, F& f)
    {
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = text.find('\n', from);
            if (!f(text.substr(from, end - from))) {
                return false;
            }
            from = end + 1;
        }
        return true;
    }
    template <typename F>
    static bool Backward(std::string_view text, F& f)
    {
        // Each value ends in a line end; the last one's is the block's last byte.
        for (std::size_t end = text.size(); end > 0;) {
            const std::size_t from = end - 1 == 0 ? 0 : text.rfind('\n', end - 2) + 1;
            if (!f(text.substr(from, end - 1 - from))) {
                return false;
            }
            end = from;
        }
        return true;
    }

    std::size_t limit = 0;
    std::size_t held = 0;
    std::size_t count = 0;
    std::vector<Block> blocks;
};

}  // namespace csv
