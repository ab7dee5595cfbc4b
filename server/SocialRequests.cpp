// Requests between people: the friends list, friendship offers, invitations to play and likes.
#include "server/Social.h"

#include "server/Accounts.h"
#include "server/Matchmaking.h"
#include "server/Nodes.h"
#include "server/Session.h"

#include "server/ServerLog.h"
#include "server/TextRules.h"

#include "engine/SocialRecords.h"
#include "engine/Utf.h"

#include <algorithm>

namespace LettrixServer {

using namespace LettrixGame;
using namespace std::chrono_literals;

namespace {

// Answers the requests between players: friends list, friendship offers, likes and invitations to
// play. Load fills the in-memory sets at start; handlers decide from those sets, change them and
// pass the same change to the store, while Mirror applies changes another node made. Offers by id
// and by e-mail both end in Invite, which makes, accepts or declines an offer. Invitations to play
// are held in memory and run out in Tick. A handler can be suspended at a co_await while others
// run, so it must look up accounts and iterators again afterwards.
constexpr std::size_t mostFriends = 500;
using InviteStatus = FriendInvite::Status;

}  // namespace

Social::Social(ServerContext& context)
    : context_(context),
      store_(context.store),
      random_(std::random_device{}()),
      offersByAccount_(30, 1h),
      likesByAccount_(60, 1h) {}

// A friendship is kept under both ends, so either account finds it with one lookup. AreFriends,
// FriendCount and FriendshipCount rely on both halves being there.
void Social::Load(const StoreSnapshot& snapshot) {
    for (const FriendPair& pair : snapshot.friendships) {
        friends_[pair.a].insert(pair.b);
        friends_[pair.b].insert(pair.a);
    }
    for (const OfferPair& offer : snapshot.offers) offers_.emplace(offer.from, offer.to);
    for (const LikeRecord& like : snapshot.likes) likes_.emplace(like.giver, like.receiver, like.day);
}

// A friendship is counted from both ends, hence the halving: friends 1-2 and 1-3 give 2 + 1 + 1 =
// 4 ends, so 2.
std::size_t Social::FriendshipCount() const {
    std::size_t ends = 0;
    for (const auto& [id, friends] : friends_) ends += friends.size();
    return ends / 2;
}

// The day is part of the key, so yesterday's like does not count and the same person can be liked
// again.
bool Social::HasLiked(int32_t giver, int32_t receiver) const {
    return likes_.contains({giver, receiver, ServerContext::Today()});
}

void Social::Tick(SteadyTime now) {
    std::erase_if(playInvitations_, [now](const auto& entry) { return now >= entry.second.expiresAt; });
}

void Social::Prune(SteadyTime now) {
    offersByAccount_.Prune(now);
    likesByAccount_.Prune(now);
    // Keeps today and yesterday: on day 100 the likes of day 99 stay and those of day 98 go. The
    // accounts' like totals are not touched.
    std::erase_if(likes_, [today = ServerContext::Today()](const auto& like) { return std::get<2>(like) < today - 1; });
}

// Changes the sets and nothing else: no store work and no message to a player. Applying a change
// twice leaves the same result, as the sets ignore a repeated insert or erase; an unknown kind is
// ignored.
void Social::Mirror(const std::string& kind, int32_t a, int32_t b, int64_t day) {
    if (kind == "F+") {
        friends_[a].insert(b);
        friends_[b].insert(a);
    } else if (kind == "F-") {
        if (auto found = friends_.find(a); found != friends_.end()) found->second.erase(b);
        if (auto found = friends_.find(b); found != friends_.end()) found->second.erase(a);
    } else if (kind == "O+") {
        offers_.emplace(a, b);
    } else if (kind == "O-") {
        offers_.erase({a, b});
    } else if (kind == "L") {
        likes_.emplace(a, b, day);
    }
}

bool Social::AreFriends(int32_t a, int32_t b) const {
    const auto found = friends_.find(a);
    return found != friends_.end() && found->second.contains(b);
}

bool Social::HasOffer(int32_t from, int32_t to) const {
    return offers_.contains({from, to});
}

std::size_t Social::FriendCount(int32_t accountId) const {
    const auto found = friends_.find(accountId);
    return found == friends_.end() ? 0 : found->second.size();
}

uint8_t Social::FriendFlag(int32_t recipient, int32_t other, bool isFriend) const {
    // The app applies the flag to its current opponent, so it is only meant when that is who this is about.
    const Seating* seating = context_.matchmaking->SeatingOf(recipient);
    if (!seating || seating->opponentId != other) return 2;
    return isFriend ? 1 : 0;
}

// Tells recipient about other: the id and name in the message are other's. Nothing is sent if that
// account is not in memory, so Invite loads it first.
void Social::SendInvite(int32_t recipient, int32_t other, InviteStatus status, bool isFriend) {
    const Account* account = context_.accounts->Find(other);
    if (!account) return;
    const uint8_t flag = status == InviteStatus::OK ? 2 : FriendFlag(recipient, other, isFriend);
    context_.accounts->SendTo(
        recipient, EncodeFrame(InviteFriendMessage{other, static_cast<int8_t>(status), flag, account->name}));
}

// The ids are gathered first and loaded after: FindOrLoad can suspend, and another handler could
// then change offers_ or friends_ under a running loop.
asio::awaitable<void> Social::LoadMissing(int32_t me) {
    // Friends and offers another node made may name accounts this node has not read yet.
    Accounts& accounts = *context_.accounts;
    std::vector<int32_t> missing;
    for (const auto& [from, to] : offers_) {
        if (to == me && !accounts.Find(from)) missing.push_back(from);
    }
    if (const auto found = friends_.find(me); found != friends_.end()) {
        for (const int32_t id : found->second) {
            if (!accounts.Find(id)) missing.push_back(id);
        }
    }
    for (const int32_t id : missing) co_await accounts.FindOrLoad(id);
}

asio::awaitable<void> Social::On(SessionPtr session, const FriendsGetRequest&) {
    const int32_t me = session->AccountId();
    struct Row {
        int group;  // shown first: 0 offers, 1 online friends, 2 the other friends
        FriendEntry entry;
    };
    std::vector<Row> rows;
    Accounts& accounts = *context_.accounts;
    // Has to come before the rows are built: the loops below use Find and skip accounts that are
    // not in memory. Nothing after it suspends, so the sets stay still while they are read.
    co_await LoadMissing(me);
    const auto entryFor = [&accounts](const Account& account, int8_t status) {
        return FriendEntry{static_cast<uint8_t>(accounts.IsOnline(account.id) ? 1 : 0),
                           status,
                           account.id,
                           account.exp,
                           account.name,
                           account.likes,
                           account.avatarStatus == 2 ? 2 : 0,
                           account.exp};
    };
    for (auto it = offers_.begin(); it != offers_.end(); ++it) {
        if (it->second != me) continue;
        if (const Account* account = accounts.Find(it->first)) rows.push_back({0, entryFor(*account, 3)});
    }
    if (const auto found = friends_.find(me); found != friends_.end()) {
        for (const int32_t id : found->second) {
            const Account* account = accounts.Find(id);
            if (!account) continue;
            FriendEntry entry = entryFor(*account, 4);
            // The braces evaluate from left to right, so online is read before the entry is moved
            // away.
            rows.push_back({entry.online ? 1 : 2, std::move(entry)});
        }
    }
    // By group, then by name in code unit order, so a capital Z comes before a small a. Equal
    // names keep the order of their ids, which the sets supply and the stable sort preserves.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.group != b.group ? a.group < b.group : a.entry.userName < b.entry.userName;
    });
    // Cut after sorting, so what falls off is the end of the list shown: offline friends go first,
    // offers last.
    if (rows.size() > mostFriends) rows.resize(mostFriends);
    // The app builds its rows from the last entry to the first: send the reverse of the order shown.
    FriendsGetMessage message;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) message.friends.push_back(it->entry);
    session->Send(message);
    co_return;
}

asio::awaitable<void> Social::On(SessionPtr session, const InviteFriendRequest& request) {
    if (request.opponentID < 0) co_return;  // a computer player: the app has already said "sent"
    if (request.action > 2) {
        session->CountRefused("friendship action out of range");
        co_return;
    }
    co_await Invite(session, request.opponentID, request.action);
}

asio::awaitable<void> Social::On(SessionPtr session, const AddFriendWithMailRequest& request) {
    const int32_t me = session->AccountId();
    // Looks at the limit without using it up: Invite counts the offer itself, and counting here
    // too would charge one request twice.
    if (!offersByAccount_.IsBelowLimit(me, ServerContext::Now())) {
        LogInfo("account {}: friendship by e-mail over the hourly limit; dropped", me);
        co_return;
    }
    const std::optional<int32_t> found =
        co_await context_.accounts->IdByEmailOrLoad(NormaliseEmail(Utf16ToUtf8(request.mail)));
    if (!found || *found == me) {
        session->Send(InviteFriendMessage{0, static_cast<int8_t>(InviteStatus::Error), 2, u""});
        co_return;
    }
    co_await Invite(session, *found, 0);
}

// Carries out an action from the session's account towards other. The cases narrow step by step:
// no such person, already friends, a new offer (0), no offer to answer, accept (1), and what is
// left is a decline (2). The caller must have checked that action is at most 2, as a higher one
// would end as a decline.
asio::awaitable<void> Social::Invite(SessionPtr session, int32_t other, uint8_t action) {
    const int32_t me = session->AccountId();
    if (other != me) co_await context_.accounts->FindOrLoad(other);
    if (other == me || !context_.accounts->Find(other)) {
        LogInfo("account {}: friendship action towards {} (no such person); dropped", me, other);
        co_return;
    }
    const auto answer = [&](int32_t recipient, int32_t about, InviteStatus status, bool isFriend) {
        SendInvite(recipient, about, status, isFriend);
    };
    // A decline is let through even between friends, so an offer still on record can be removed.
    if (AreFriends(me, other) && action != 2) {
        answer(me, other, InviteStatus::YouAreFriends, true);
        co_return;
    }
    // Makes the friendship if both have room, and drops the offers in both directions, as both may
    // be on record. False means the player has already been sent an error, so the caller just
    // returns.
    const auto befriend = [&]() -> asio::awaitable<bool> {
        if (FriendCount(me) >= mostFriends || FriendCount(other) >= mostFriends) {
            session->Send(InviteFriendMessage{other, static_cast<int8_t>(InviteStatus::Error), 2,
                                              context_.accounts->Find(other)->name});
            co_return false;
        }
        // Memory changes before the wait for the store, so a request handled meanwhile already
        // finds them friends and no offer left.
        friends_[me].insert(other);
        friends_[other].insert(me);
        offers_.erase({me, other});
        offers_.erase({other, me});
        // Takes the ids and the time by value: the work runs on the store thread, where the hub's
        // state must not be read.
        StoreWorker::Work saveFriendship = [me, other, now = ServerContext::UnixNow()](Store& s) {
            s.AddFriendship(me, other, now);
            s.RemoveOffer(me, other);
            s.RemoveOffer(other, me);
        };
        co_await store_.Run(std::move(saveFriendship));
        co_return true;
    };
    if (action == 0) {
        // Counted before the offers are looked at, so a repeated or crossing offer uses up the
        // limit as well.
        if (!offersByAccount_.TryAdd(me, ServerContext::Now())) {
            LogInfo("account {}: friendship offers over the hourly limit; dropped", me);
            co_return;
        }
        // The other person has already offered, so offering back is an acceptance.
        if (HasOffer(other, me)) {
            if (!co_await befriend()) co_return;
            answer(me, other, InviteStatus::YouAreFriends, true);
            answer(other, me, InviteStatus::YouAreFriends, true);
        } else if (HasOffer(me, other)) {
            // A repeated offer is confirmed to the sender, but the other person is not told again
            // and nothing is saved.
            answer(me, other, InviteStatus::YouInviteThisPerson, false);
        } else {
            offers_.emplace(me, other);
            StoreWorker::Work saveOffer = [me, other, now = ServerContext::UnixNow()](Store& s) {
                s.AddOffer(me, other, now);
            };
            co_await store_.Run(std::move(saveOffer));
            answer(me, other, InviteStatus::YouInviteThisPerson, false);
            answer(other, me, InviteStatus::YouInvitedByThisPerson, false);
        }
        co_return;
    }
    // Accepting or declining needs an offer from other; a late or repeated answer finds none and
    // gets OK, which changes nothing.
    if (!HasOffer(other, me)) {
        answer(me, other, InviteStatus::OK, false);
        co_return;
    }
    if (action == 1) {
        if (!co_await befriend()) co_return;
        answer(me, other, InviteStatus::YouAreFriends, true);
        answer(other, me, InviteStatus::YouAreFriends, true);
        co_return;
    }
    offers_.erase({other, me});
    StoreWorker::Work dropOffer = [me, other](Store& s) { s.RemoveOffer(other, me); };
    co_await store_.Run(std::move(dropOffer));
    answer(me, other, InviteStatus::YouDeclineInvitation, false);
    answer(other, me, InviteStatus::YourInvitationWasDeclined, false);
}

// Takes away the friendship and the offers between the two, with no check that they existed and no
// message to either. The store work is handed over without waiting for it.
asio::awaitable<void> Social::On(SessionPtr session, const RemoveFriendRequest& request) {
    const int32_t me = session->AccountId();
    const int32_t other = request.friendID;
    if (other == me) co_return;
    if (auto found = friends_.find(me); found != friends_.end()) found->second.erase(other);
    if (auto found = friends_.find(other); found != friends_.end()) found->second.erase(me);
    offers_.erase({me, other});
    offers_.erase({other, me});
    store_.Submit(
        [me, other](Store& s) {
            s.RemoveFriendship(me, other);
            s.RemoveOffer(me, other);
            s.RemoveOffer(other, me);
        },
        nullptr);
    co_return;
}

// An invitation is keyed (inviter, friend): Request writes it under (me, other), while Accept and
// Decline come from the friend and look under (other, me). It is kept on the node where the
// inviter is signed in, so an answer given on another node is forwarded there.
asio::awaitable<void> Social::On(SessionPtr session, const PlayWithFriendRequest& request) {
    const int32_t me = session->AccountId();
    const int32_t other = request.friendID;
    if (other > 0 && other != me) co_await context_.accounts->FindOrLoad(other);
    // Looked up after the wait, as pointers taken before it could be stale. Computer players have
    // negative ids and end up as nobody here, as do 0 and oneself.
    const Account* mine = context_.accounts->Find(me);
    const Account* theirs = other > 0 && other != me ? context_.accounts->Find(other) : nullptr;
    if (!mine || !theirs) {
        session->CountRefused("invitation to play for nobody");
        co_return;
    }
    const std::u16string myName = mine->name;
    const std::u16string otherName = theirs->name;
    Matchmaking& matchmaking = *context_.matchmaking;
    const auto isAtRunningTable = [&matchmaking](int32_t id) { return matchmaking.IsAtRunningTable(id); };
    switch (static_cast<PlayInvite::Action>(request.action)) {
        case PlayInvite::Action::Request: {
            if (!AreFriends(me, other) || isAtRunningTable(me)) {
                LogInfo("account {}: invitation to play {} dropped (not friends, or playing)", me, other);
                co_return;
            }
            const SessionPtr friendSession = context_.accounts->SessionOf(other);
            const PlayWithFriendMessage invitation{me, static_cast<uint8_t>(PlayInvite::Action::Request), myName};
            // If SendTo fails, the condition is false and the friend is reported offline below.
            if (!friendSession && context_.accounts->IsOnline(other) &&
                context_.accounts->SendTo(other, EncodeFrame(invitation))) {
                // Signed in on another node: told there; its answer comes back here, where the table forms.
                playInvitations_[{me, other}] = PlayInvitation{
                    request.tableType == 2 ? 2 : 1, ServerContext::Now() + Seconds(context_.config.playInviteSeconds)};
                co_return;
            }
            if (!friendSession) {
                session->Send(
                    PlayWithFriendMessage{other, static_cast<uint8_t>(PlayInvite::Action::Offline), otherName});
                co_return;
            }
            if (isAtRunningTable(other) || friendSession->IsOnGameScreen()) {
                session->Send(
                    PlayWithFriendMessage{other, static_cast<uint8_t>(PlayInvite::Action::InGame), otherName});
                co_return;
            }
            const int32_t tableType = request.tableType == 2 ? 2 : 1;
            // One entry per pair and direction: inviting again replaces the table type and starts
            // the time anew.
            playInvitations_[{me, other}] =
                PlayInvitation{tableType, ServerContext::Now() + Seconds(context_.config.playInviteSeconds)};
            friendSession->Send(PlayWithFriendMessage{me, static_cast<uint8_t>(PlayInvite::Action::Request), myName});
            co_return;
        }
        case PlayInvite::Action::Accept: {
            const auto invitation = playInvitations_.find({other, me});
            // Made at the node where the inviter is signed in: answered there.
            if (invitation == playInvitations_.end() && !context_.accounts->SessionOf(other) && context_.nodes &&
                context_.nodes->ForwardToNodeOf(other, session, Request(request)))
                co_return;
            const SessionPtr inviterSession = context_.accounts->SessionOf(other);
            // Without an invitation or an inviter signed in here, the accept is dropped quietly;
            // an inviter already playing is reported, and an invitation still held is left to
            // expire.
            if (invitation == playInvitations_.end() || !inviterSession || isAtRunningTable(other)) {
                if (isAtRunningTable(other)) {
                    session->Send(
                        PlayWithFriendMessage{other, static_cast<uint8_t>(PlayInvite::Action::InGame), otherName});
                }
                co_return;
            }
            // Copied first, as erase makes the iterator invalid. Erasing before the table forms
            // also means a second accept finds nothing.
            const int32_t tableType = invitation->second.tableType;
            playInvitations_.erase(invitation);
            inviterSession->Send(PlayWithFriendMessage{me, static_cast<uint8_t>(PlayInvite::Action::Accept), myName});
            session->SetOnGameScreen(false);
            // Both leave their old table and the queue before the new table forms, so neither is
            // matched or seated twice.
            for (const int32_t id : {other, me}) {
                matchmaking.LeaveTableFor(id);
                matchmaking.RemoveFromQueue(id);
            }
            matchmaking.FormTable(tableType, {other, me}, {inviterSession, session},
                                  std::uniform_int_distribution<int>(0, 1)(random_), std::nullopt);
            co_return;
        }
        case PlayInvite::Action::Decline: {
            if (!playInvitations_.contains({other, me}) && !context_.accounts->SessionOf(other) && context_.nodes) {
                context_.nodes->ForwardToNodeOf(other, session, Request(request));
                co_return;
            }
            // Nothing erased means there is no open invitation, for instance because it expired or
            // was answered already, and the inviter hears nothing.
            if (playInvitations_.erase({other, me}) == 0) co_return;
            if (const SessionPtr inviterSession = context_.accounts->SessionOf(other)) {
                inviterSession->Send(
                    PlayWithFriendMessage{me, static_cast<uint8_t>(PlayInvite::Action::Decline), myName});
            }
            co_return;
        }
        default: LogInfo("account {}: invitation action {} dropped", me, request.action); co_return;
    }
}

// A like counts once per giver, receiver and day. The answer -1 means it was refused or could not
// be saved; otherwise giver and receiver are each sent their own total of likes.
asio::awaitable<void> Social::On(SessionPtr session, const AddLikeRequest& request) {
    const int32_t me = session->AccountId();
    const int32_t other = request.userID;
    if (other < 0) co_return;  // a computer player; the app never sends one
    // Taken once: the entry, the save and the undo must use the same day even if the day changes
    // during a wait.
    const int64_t today = ServerContext::Today();
    Accounts& accounts = *context_.accounts;
    if (other != me) co_await accounts.FindOrLoad(other);
    // TryAdd comes last, so a like refused for another reason does not use up the hourly limit.
    if (other == me || !accounts.Find(other) || likes_.contains({me, other, today}) ||
        !likesByAccount_.TryAdd(me, ServerContext::Now())) {
        session->Send(AddLikeMessage{-1});
        co_return;
    }
    // Recorded before the save is awaited, so the same like sent again meanwhile is refused.
    likes_.emplace(me, other, today);
    ++accounts.Find(other)->likes;
    StoreWorker::Work saveLike = [me, other, today](Store& s) { s.AddLike(me, other, today); };
    const bool committed = co_await store_.Run(std::move(saveLike));
    // Without a commit both changes in memory are taken back, so they match the store and the like
    // can be tried again.
    if (!committed) {
        likes_.erase({me, other, today});
        if (Account* receiver = accounts.Find(other)) --receiver->likes;
        session->Send(AddLikeMessage{-1});
        co_return;
    }
    const Account* giver = accounts.Find(me);
    const Account* receiver = accounts.Find(other);
    session->Send(AddLikeMessage{giver ? giver->likes : 0});
    if (receiver) accounts.SendTo(other, EncodeFrame(AddLikeMessage{receiver->likes}));
}

}  // namespace LettrixServer
