// lettrix-engine: see RunEngineCli and `lettrix-engine --help`.
#include "app/EngineCli.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Has to precede all stream input and output; afterwards, mixing in C stdio calls could
    // misorder text.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return LettrixGame::RunEngineCli(args, std::cin, std::cout, std::cerr);
}
