// The command-line front end to the word engine (best move, word check, rank, trie statistics).
#pragma once
#include <iosfwd>
#include <span>
#include <string>

namespace LettrixGame {

// Runs one command; args exclude the program name. Returns the exit status: 0 on success,
// 2 on bad input (after one line on err naming the problem).
int RunEngineCli(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace LettrixGame
