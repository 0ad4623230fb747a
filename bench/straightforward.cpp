// The program as it reads most simply: formatted stream extraction, stream
// float output and std::endl after every trace line. Same bytes as erosodes on
// the benchmark inputs; kept to show what the faster reader and writer buy.
#include <cstdint>
#include <fstream>
#include <iostream>

#include "first_run.h"

int main()
{
    std::cout << "Hello world!" << std::endl;
    std::ifstream f("Adat.txt");
    if (!f) {
        std::cerr << "Hibas fajlnev\n";
        return 1;
    }
    const std::int64_t nap = FirstRun([&f](float& v) { return static_cast<bool>(f >> v); },
                                      [](float e, float a) { std::cout << e << ',' << a << std::endl; });
    std::cout << nap << " napig erosodott a kubrav\n";
    return 0;
}
