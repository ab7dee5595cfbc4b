// A copy of every value member of Lettrix and UserProfile, to name the members that a decoder
// changed. The tries and the lock are not values and are left out.
#pragma once
#include "connector/UserProfile.h"
#include "engine/Lettrix.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LettrixGame {

// Copies the watched values when it is constructed and later reports the names of those that no
// longer equal their copies. Each watch pairs a name with a closure that owns the copy and reads
// the live value again on every call. A test therefore builds the snapshot first, runs the
// decoder, and then asks for the changed members. Nothing here locks the record, so no other
// thread may be writing to it during construction or comparison.
class RecordSnapshot {
public:
    RecordSnapshot() {
        using L = Lettrix;
        // Each name is written out by hand next to its member, and it is this string that a test
        // sees. A member added to the record goes unnoticed until it gets a line here.
        Watch("userName", L::userName);
        Watch("userID", L::userID);
        Watch("passwordHash", L::passwordHash);
        Watch("userExp", L::userExp);
        Watch("tableID", L::tableID);
        Watch("opponentName", L::opponentName);
        Watch("scores", L::scores);
        Watch("opponentScores", L::opponentScores);
        Watch("isPlayerTurn", L::isPlayerTurn);
        Watch("isLoggedIn", L::isLoggedIn);
        Watch("dict", L::dict);
        Watch("gameMode", L::gameMode);
        Watch("gameType", L::gameType);
        Watch("turnTime", L::turnTime);
        Watch("difficulty", L::difficulty);
        Watch("fieldSize", L::fieldSize);
        Watch("field", L::field);
        Watch("count", L::count);
        Watch("colors", L::colors);
        Watch("arrows", L::arrows);
        Watch("bonuses", L::bonuses);
        Watch("words", L::words);
        Watch("lastWord", L::lastWord);
        Watch("gameOverStatus", L::gameOverStatus);
        Watch("win", L::win);
        Watch("defeat", L::defeat);
        Watch("isWaitingForTable", L::isWaitingForTable);
        Watch("opponentID", L::opponentID);
        Watch("opponentIsFriend", L::opponentIsFriend);
        Watch("playInvite", L::playInvite);
        Watch("opponentTurn", L::opponentTurn);
        Watch("isWaitingForAnswer", L::isWaitingForAnswer);
        Watch("myTurn", L::myTurn);
        Watch("serverTimeCorrect", L::serverTimeCorrect);
        Watch("gameStart", L::gameStart);
        Watch("realTurnStart", L::realTurnStart);
        Watch("uploadURL", L::uploadURL);
        Watch("playerLikes", L::playerLikes);
        Watch("playerRank", L::playerRank);
        Watch("friendsCount", L::friendsCount);
        Watch("opponentLikes", L::opponentLikes);
        Watch("opponentExp", L::opponentExp);
        Watch("opponentRank", L::opponentRank);
        Watch("userAvatar", L::userAvatar);
        Watch("opponentAvatar", L::opponentAvatar);
        Watch("friendInvite", L::friendInvite);
        Watch("friendsInfo", L::friendsInfo);
        Watch("userHasLike", L::userHasLike);
        Watch("isOpponentOnline", L::isOpponentOnline);
        Watch("isServerBot", L::isServerBot);
        Watch("regName", L::regName);
        Watch("regMail", L::regMail);
        Watch("regPass", L::regPass);
        Watch("regConfPass", L::regConfPass);
        Watch("inCorrectProfile", L::inCorrectProfile);
        Watch("newUserInfo", L::newUserInfo);
        Watch("noRepeatGame", L::noRepeatGame);
        Watch("opponentAvatarStatus", L::opponentAvatarStatus);
        Watch("playerAvatarStatus", L::playerAvatarStatus);
        Watch("newGameInfo", L::newGameInfo);
        Watch("regFail", L::regFail);
        Watch("pingIsDone", L::pingIsDone);
        Watch("noWord", L::noWord);
        Watch("versionInfo", L::versionInfo);
        Watch("opponentHasFriendInvite", L::opponentHasFriendInvite);
        Watch("connectFromOtherDevice", L::connectFromOtherDevice);
        Watch("hasInvites", L::hasInvites);
        Watch("port", L::port);
        Watch("i", L::i);
        Watch("j", L::j);
        Watch("maxTurn", L::maxTurn);

        // The readers below capture this object by reference, so it has to outlive the snapshot.
        const UserProfile& profile = UserProfile::getCurrentUser();
        // The profile's values are mostly reached through getters, so there is no member to refer
        // to; a closure that repeats the call takes its place. Its return type is deduced without
        // a reference, so the value returned is a copy even where a getter returns a reference.
        WatchValue("profile.isPlaying", [&profile] { return profile.isPlaying(); });
        WatchValue("profile.user_id", [&profile] { return profile.getUserId(); });
        WatchValue("profile.login", [&profile] { return profile.getLogin(); });
        WatchValue("profile.passwordHash", [&profile] { return profile.getPasswordHash(); });
        WatchValue("profile.isWaitingForTable", [&profile] { return profile.IsWaitingForTable(); });
        WatchValue("profile.avatarHash", [&profile] { return profile.avatarHash; });
    }

    // Compares the present state with the state at construction and leaves the copies as they
    // were, so it can be called repeatedly. If userID was 5 and is now 7, the result contains
    // "userID"; if it went to 7 and back to 5, it does not. Writing an equal value also counts as
    // no change. The set orders the names alphabetically, not in the order of the watches.
    std::set<std::string> ChangedMembers() const {
        std::set<std::string> changed;
        for (const auto& [name, isUnchanged] : watches_) {
            if (!isUnchanged()) changed.insert(name);
        }
        return changed;
    }

private:
    template <typename T>
    void Watch(const char* name, const T& member) {
        // The live member is captured by reference and its copy by value; capturing both by value
        // would compare two copies and find no change. T must be copyable and have an equality
        // operator.
        watches_.emplace_back(name, [&member, copy = member] { return member == copy; });
    }
    template <typename Read>
    void WatchValue(const char* name, Read read) {
        // The initializer calls read() once, at construction, to fix the old value, and the body
        // calls it again at each comparison. The reader itself is captured by value because the
        // parameter ends with this call.
        watches_.emplace_back(name, [read, copy = read()] { return read() == copy; });
    }

    // Each predicate returns true while the value is unchanged. std::function hides the differing
    // member types so that they fit in one list.
    std::vector<std::pair<std::string, std::function<bool()>>> watches_;
};

}  // namespace LettrixGame
