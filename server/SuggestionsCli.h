// The operator's review of the players' word suggestions: `lettrix-server suggestions list`,
// `accept WORD...` and `reject WORD...`, on the store the server uses (a running server takes the
// accepted words into its move check within a second or two).
#pragma once
#include "server/ServerConfig.h"

#include <ostream>
#include <span>
#include <string>

namespace LettrixServer {

// action is "list", "accept" or "reject"; words are UTF-8. Returns the exit status.
int RunSuggestions(const ServerConfig& config, const std::string& action, std::span<const std::string> words,
                   std::ostream& out, std::ostream& err);

}  // namespace LettrixServer
