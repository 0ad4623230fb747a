// The program as it reads most simply: formatted stream extraction, stream
// float output and std::endl after every trace line. Same bytes as erosodes on
// the benchmark inputs; kept to show what the faster reader and writer buy.
#include <cstdint>
#include <fstream>
#include <iostream>

int main()
{
    std::cout << "Hello world!" << std::endl;
    std::ifstream f("Adat.txt");
    if (!f) {
        std::cerr << "Hibas fajlnev\n";
        return 1;
    }
    float e = 0;
    float a = 0;
    bool ok = static_cast<bool>(f >> e >> a);
    std::int64_t nap = 0;
    bool counting = false;
    while (ok) {
        const bool rise = e < a;
        if (counting && !rise) {
            ok = false;
        }
        if (rise) {
            ++nap;
            counting = true;
        }
        e = a;
        const bool more = static_cast<bool>(f >> a);
        std::cout << e << ',' << a << std::endl;
        ok = ok && more;
    }
    std::cout << nap << " napig erosodott a kubrav\n";
    return 0;
}
