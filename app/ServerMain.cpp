// lettrix-server: see RunServerCli and `lettrix-server --help`.
#include "server/ServerApp.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return LettrixServer::RunServerCli(args, std::cout, std::cerr);
}
