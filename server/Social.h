// The social requests on the hub: friends, friendship offers, likes and invitations to play,
// all in memory (loaded at start, written through to the store).
#pragma once
#include "server/RateLimit.h"
#include "server/ServerContext.h"

#include "protocol/Codec.h"

#include "engine/SocialRecords.h"

#include <asio/awaitable.hpp>

#include <map>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>

namespace LettrixServer {

class Social {
public:
    explicit Social(ServerContext& context);

    void Load(const StoreSnapshot& snapshot);
    std::size_t FriendshipCount() const;
    bool HasLiked(int32_t giver, int32_t receiver) const;
    // Invitations to play that nobody answered expire; old likes and counts are dropped.
    void Tick(SteadyTime now);
    void Prune(SteadyTime now);
    // A change another node made: "F+"/"F-" friendship a–b, "O+"/"O-" offer a → b, "L" like a → b on day.
    void Mirror(const std::string& kind, int32_t a, int32_t b, int64_t day);

    asio::awaitable<void> On(SessionPtr session, const LettrixGame::FriendsGetRequest&);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::InviteFriendRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AddFriendWithMailRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::RemoveFriendRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::PlayWithFriendRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AddLikeRequest& request);

private:
    struct PlayInvitation {
        int32_t tableType = 1;
        SteadyTime expiresAt{};
    };

    bool AreFriends(int32_t a, int32_t b) const;
    bool HasOffer(int32_t from, int32_t to) const;
    std::size_t FriendCount(int32_t accountId) const;
    uint8_t FriendFlag(int32_t recipient, int32_t other, bool isFriend) const;
    asio::awaitable<void> Invite(SessionPtr session, int32_t otherId, uint8_t action);
    asio::awaitable<void> LoadMissing(int32_t accountId);
    void SendInvite(int32_t recipient, int32_t other, LettrixGame::FriendInvite::Status status, bool isFriend);

    ServerContext& context_;
    StoreWorker& store_;
    std::mt19937_64 random_;
    std::unordered_map<int32_t, std::set<int32_t>> friends_;
    std::set<std::pair<int32_t, int32_t>> offers_;                           // (from, to)
    std::set<std::tuple<int32_t, int32_t, int64_t>> likes_;                  // (giver, receiver, day)
    std::map<std::pair<int32_t, int32_t>, PlayInvitation> playInvitations_;  // (inviter, friend)
    WindowCounter<int32_t> offersByAccount_;
    WindowCounter<int32_t> likesByAccount_;
};

}  // namespace LettrixServer
