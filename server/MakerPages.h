// The maker's pages on the HTTP side, which the app's links open: the privacy policy, the page
// that asks for a rating, and the page of the maker's games (the cross-links feed's items).
#pragma once
#include "server/PromoFeeds.h"

#include <string>
#include <string_view>

namespace LettrixServer {

std::string PrivacyPolicyPage();
std::string RatePage();
std::string GamesPage(const PromoList& crossLinks);

}  // namespace LettrixServer
