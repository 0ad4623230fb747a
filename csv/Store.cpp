#include "Store.h"

#include <cstring>
#include <new>

namespace csv {

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

}  // namespace

bool Store::Add(std::string_view value)
{
    const std::size_t need = value.size() + 1;
    if (blocks.empty() || blocks.back().size - blocks.back().used < need) {
        const std::size_t size = need > blockSize ? need : blockSize;
        if (held + size > limit) {
            return false;
        }
        Block b;
        // Memory that cannot be had is said as the run reaches it, not an
        // abort; the values are most of what a run takes.
        try {
            b.bytes = std::make_unique<char[]>(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        b.size = size;
        blocks.push_back(std::move(b));
        held += size;
    }
    Block& b = blocks.back();
    std::memcpy(b.bytes.get() + b.used, value.data(), value.size());
    b.bytes[b.used + value.size()] = '\n';
    b.used += need;
    ++count;
    return true;
}

}  // namespace csv
