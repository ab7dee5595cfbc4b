// `lettrix-server`: the subcommands serve, migrate and check-promo, wired from the parts of the
// server. app/ServerMain.cpp calls RunServerCli and nothing else.
#pragma once
#include <iosfwd>
#include <span>
#include <string>

namespace LettrixServer {

// args exclude the program name. Returns the exit status: 0 success, 1 failure, 2 bad usage.
int RunServerCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace LettrixServer
