// A Wide grown past its width while compiling must not compile. The tests
// compile this with GROW set to 0, which fits and must compile, and to 1 (a
// shift) or 2 (a product), which must fail on the overflow.
#include <cstdint>

#include "FloatWide.h"

namespace {

using Two = floatbits::Wide<2>;

// 2^63 and (2^63 - 1) * 2 fill 64 bits; 2^64 and (2^64 - 1) * 2 do not.
constexpr int Grown()
{
    Two a(1);
    a.ShiftLeft(GROW == 1 ? 64 : 63);
    Two b(GROW == 2 ? ~std::uint64_t{0} : ~std::uint64_t{0} >> 1);
    b.Multiply(2);
    return a.BitWidth() + b.BitWidth();
}
static_assert(Grown() == 128);

}  // namespace
