// The game: accounts, friends, the matchmaking queue, the tables and every request. Owned and
// run by the network thread alone (no locks on game state); slow work (password hashing, word
// searches, the store) runs elsewhere and comes back to this thread before it touches state.
#pragma once
#include "server/Credentials.h"
#include "server/Dictionary.h"
#include "server/HttpBackend.h"
#include "server/LiveTable.h"
#include "server/RateLimit.h"
#include "server/ServerConfig.h"
#include "server/Session.h"
#include "server/StoreWorker.h"

#include "protocol/Codec.h"

#include "engine/SocialRecords.h"

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LettrixServer {

struct Account {
    int32_t id = 0;
    std::u16string name;
    std::optional<std::string> email;
    std::optional<std::string> passwordHash;
    TokenHash tokenHash{};
    int32_t exp = 0;
    int32_t likes = 0;
    int32_t avatarStatus = 0;
    std::weak_ptr<Session> session;  // the signed-in session, if any
};

Account AccountFromRecord(const AccountRecord& record);

struct ServerCounters {
    std::atomic<uint64_t> acceptedMoves{0};
    std::atomic<uint64_t> botMoves{0};
    std::atomic<uint64_t> finishedGames{0};
    std::atomic<uint64_t> sessions{0};
};

class GameServer final : public HttpBackend {
public:
    GameServer(asio::io_context& network, const ServerConfig& config, const Dictionary& dictionary, StoreWorker& store,
               std::vector<std::u16string> botNames);
    ~GameServer() override;

    // Takes the store's contents (accounts, relations, running tables) at start.
    void Load(StoreSnapshot snapshot, int32_t firstTableId, int32_t reservedTableIds);
    void StartTimers();
    // Shutdown: checkpoints every running table and closes every session.
    void Shutdown();

    void OnSessionOpened(const std::shared_ptr<Session>& session);
    void OnSessionClosed(const std::shared_ptr<Session>& session);
    asio::awaitable<void> Handle(std::shared_ptr<Session> session, const LettrixGame::Request& request);

    std::size_t SessionCount() const { return sessions_.size(); }
    const ServerCounters& Counters() const { return counters_; }

    // HttpBackend: the HTTP side runs on the network thread too.
    bool TakeUploadToken(int32_t accountId, int64_t token) override;
    asio::awaitable<UploadVerdict> StorePicture(int32_t accountId, std::vector<uint8_t> jpeg) override;
    asio::awaitable<std::shared_ptr<const ServedPicture>> Picture(int32_t accountId) override;
    void CountReport(const ReportKey& key) override;

private:
    using SessionPtr = std::shared_ptr<Session>;
    struct QueueEntry {
        int32_t accountId = 0;
        SteadyTime since{};
    };
    struct PlayInvitation {
        int32_t tableType = 1;
        SteadyTime expiresAt{};
    };
    struct UploadToken {
        int64_t token = 0;
        SteadyTime issuedAt{};
        bool isOverLimit = false;  // issued beyond the hourly count: the upload is answered 429
    };

    // Requests, one handler each (Handle dispatches).
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::PingRequest&);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::CheckClientVersionRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AutoregRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AuthByHashRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AuthByMailRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::RegByMailRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::ChangePlayerNameRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::FindGameRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::DeleteRequestRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::PlayerMoveRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::UserFoldRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::UserWantRevengeRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::TableReconnectRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::GetMoveTimeRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::GetAvatarHashRequest&);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::FriendsGetRequest&);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::InviteFriendRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AddFriendWithMailRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::RemoveFriendRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::PlayWithFriendRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AddLikeRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::CheckWordRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AddNewWordRequest& request);

    // Accounts and sign-in.
    Account* FindAccount(int32_t id);
    void SignIn(const SessionPtr& session, Account& account);
    void LeaveAccount(const SessionPtr& session);  // the session stops being its account's
    LettrixGame::UserInfoMessage UserInfo(const Account& account) const;
    bool IsOnline(int32_t accountId) const;
    SessionPtr SessionOf(int32_t accountId) const;
    bool IsPasswordPoolFull() const;

    // Tables.
    void Enqueue(int32_t accountId, int32_t tableType);
    void RemoveFromQueue(int32_t accountId);
    void MatchQueue(int32_t tableType);
    void FormTable(int32_t tableType, std::array<int32_t, 2> players, const SessionPtr& first, const SessionPtr& second,
                   int firstSeat, std::optional<BotProfile> bot);
    int32_t NextTableId();
    LiveTable* TableOf(int32_t accountId);
    LiveTable* FindTable(int32_t tableId);
    void LeaveTableFor(int32_t accountId);  // before a new game: a running table is given up, a finished one left
    void LeaveFinishedTable(LiveTable& table, int seat);
    void SendTableStart(LiveTable& table, int seat);
    LettrixGame::FullTableInfoMessage FullTableInfo(const LiveTable& table, int seat) const;
    void Broadcast(LiveTable& table, const AppliedMove& move, int moverSeat);
    void AfterMove(LiveTable& table);
    void StartEndTest(LiveTable& table);
    // Every move (a player's, a forced skip, a computer player's) is taken here: the clock
    // restarts for the seat to move, the table is checkpointed and the move echoed, then the end
    // test. In strict mode (checkpoint_before_echo) the echo waits for the checkpoint's commit.
    void PlayMove(LiveTable& table, GameTable next, const AppliedMove& move, int moverSeat);
    void Announce(LiveTable& table, const AppliedMove& move, int moverSeat);  // echo, then the end test
    asio::awaitable<void> SaveThenAnnounce(int32_t tableId, GameTable next, AppliedMove move, int moverSeat);
    void Rematch(int32_t tableId);
    void SendEndGame(const SessionPtr& session, int32_t result);
    void ScheduleBot(LiveTable& table);
    void PlayBotMove(int32_t tableId);
    void EndGame(LiveTable& table, const GameEnding& ending);
    asio::awaitable<void> StoreEnding(int32_t tableId, GameEnding ending);
    static TableCheckpoint CheckpointOf(const LiveTable& table, const GameTable& game);
    void Checkpoint(const LiveTable& table);
    void CloseTable(int32_t tableId);
    bool HasLiked(int32_t giver, int32_t receiver) const;
    // The result of a finished table for the account: memory first, then the store's history.
    asio::awaitable<std::optional<int32_t>> FinishedResult(int32_t tableId, int32_t accountId);

    // Friends.
    bool AreFriends(int32_t a, int32_t b) const;
    bool HasOffer(int32_t from, int32_t to) const;
    std::size_t FriendCount(int32_t accountId) const;
    uint8_t FriendFlag(int32_t recipient, int32_t other, bool isFriend) const;
    asio::awaitable<void> Invite(SessionPtr session, int32_t otherId, uint8_t action);
    void SendInvite(int32_t recipient, int32_t other, LettrixGame::FriendInvite::Status status, bool isFriend);

    // Timers.
    void Tick();
    void SlowTick();

    int64_t UnixNow() const;
    int64_t Today() const { return UnixNow() / 86400; }
    SteadyTime Now() const { return std::chrono::steady_clock::now(); }

    asio::io_context& network_;
    const ServerConfig& config_;
    const Dictionary& dictionary_;
    StoreWorker& store_;
    std::vector<std::u16string> botNames_;
    asio::thread_pool passwordPool_;
    asio::thread_pool enginePool_;
    std::atomic<int> passwordJobs_{0};
    asio::steady_timer tickTimer_;
    asio::steady_timer slowTickTimer_;
    std::mt19937_64 random_;
    ServerCounters counters_;
    bool isShuttingDown_ = false;

    std::unordered_map<int32_t, Account> accounts_;
    std::unordered_map<std::string, int32_t> accountByEmail_;
    std::unordered_set<SessionPtr> sessions_;
    std::unordered_map<std::string, uint32_t> connectionsByAddress_;

    std::unordered_map<int32_t, std::set<int32_t>> friends_;
    std::set<std::pair<int32_t, int32_t>> offers_;                           // (from, to)
    std::set<std::tuple<int32_t, int32_t, int64_t>> likes_;                  // (giver, receiver, day)
    std::map<std::pair<int32_t, int32_t>, PlayInvitation> playInvitations_;  // (inviter, friend)

    std::array<std::deque<QueueEntry>, 3> queues_;  // by board type 1 and 2
    std::unordered_map<int32_t, int32_t> queuedType_;
    std::unordered_map<int32_t, std::unique_ptr<LiveTable>> tables_;
    std::unordered_map<int32_t, int32_t> tableOfAccount_;
    int32_t nextTableId_ = 0;
    int32_t lastReservedTableId_ = 0;
    bool isReservingTableIds_ = false;

    std::unordered_map<int32_t, UploadToken> uploadTokens_;
    std::unordered_set<int32_t> uploadsOverLimit_;
    WindowCounter<int32_t> uploadTokensIssued_;
    WindowCounter<int32_t> uploadsStored_;
    WindowCounter<std::string> autoregsByAddress_;
    WindowCounter<std::string> signInFailuresByAddress_;
    WindowCounter<int32_t> mailFailuresByAccount_;
    WindowCounter<int32_t> offersByAccount_;
    WindowCounter<int32_t> likesByAccount_;
    WindowCounter<int32_t> suggestionsByAccount_;

    std::unordered_map<int32_t, std::shared_ptr<const ServedPicture>> pictures_;  // a cache of the store's
};

}  // namespace LettrixServer
