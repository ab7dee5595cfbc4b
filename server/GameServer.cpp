// The game's core: loading, sessions, request dispatch, sign-in helpers, timers and the
// HTTP side's calls into game state.
#include "server/GameServer.h"

#include "server/ServerLog.h"

#include "engine/Utf.h"

#include <asio/post.hpp>

#include <ctime>
#include <future>

namespace LettrixServer {

using namespace std::chrono_literals;
using LettrixGame::Utf16ToUtf8;

namespace {

constexpr auto tickPeriod = 50ms;
constexpr auto slowTickPeriod = 1s;
constexpr int32_t tableIdBlock = 10000;  // seconds of runway even when hundreds of games end per second

}  // namespace

Account AccountFromRecord(const AccountRecord& record) {
    Account account;
    account.id = record.id;
    account.name = LettrixGame::Utf8ToUtf16(record.name).value_or(u"?");
    account.email = record.email;
    account.passwordHash = record.passwordHash;
    account.tokenHash = record.tokenHash;
    account.exp = record.exp;
    account.likes = record.likes;
    account.avatarStatus = record.avatarStatus;
    return account;
}

GameServer::GameServer(asio::io_context& network, const ServerConfig& config, const Dictionary& dictionary,
                       StoreWorker& store, std::vector<std::u16string> botNames)
    : network_(network),
      config_(config),
      dictionary_(dictionary),
      store_(store),
      botNames_(std::move(botNames)),
      passwordPool_(static_cast<std::size_t>(std::max(1, config.passwordThreads))),
      enginePool_(static_cast<std::size_t>(std::max(1, config.engineThreads))),
      tickTimer_(network),
      slowTickTimer_(network),
      random_(std::random_device{}()),
      uploadTokensIssued_(10, 1h),
      uploadsStored_(10, 1h),
      autoregsByAddress_(config.autoregsPerHour, 1h),
      signInFailuresByAddress_(config.signInFailuresPerMinute, 1min),
      mailFailuresByAccount_(config.mailFailuresPerHour, 1h),
      offersByAccount_(30, 1h),
      likesByAccount_(60, 1h),
      suggestionsByAccount_(20, 24h) {
    if (botNames_.empty()) botNames_.push_back(u"Робот");
}

GameServer::~GameServer() {
    passwordPool_.join();
    enginePool_.join();
}

void GameServer::Load(StoreSnapshot snapshot, int32_t firstTableId, int32_t reservedTableIds) {
    for (const AccountRecord& record : snapshot.accounts) {
        Account account = AccountFromRecord(record);
        if (account.email) accountByEmail_[*account.email] = account.id;
        accounts_.emplace(account.id, std::move(account));
    }
    for (const FriendPair& pair : snapshot.friendships) {
        friends_[pair.a].insert(pair.b);
        friends_[pair.b].insert(pair.a);
    }
    for (const OfferPair& offer : snapshot.offers) offers_.emplace(offer.from, offer.to);
    for (const LikeRecord& like : snapshot.likes) likes_.emplace(like.giver, like.receiver, like.day);
    nextTableId_ = firstTableId;
    lastReservedTableId_ = firstTableId + reservedTableIds - 1;

    // Running tables come back with a fresh clock and no session at either seat.
    const SteadyTime now = Now();
    for (const TableCheckpoint& checkpoint : snapshot.tables) {
        auto game = GameTable::Decode(checkpoint.state);
        if (!game) {
            LogError("table {}: checkpoint is damaged; dropped", checkpoint.id);
            store_.Submit([id = checkpoint.id](Store& s) { s.DeleteCheckpoint(id); }, nullptr);
            continue;
        }
        auto table = std::make_unique<LiveTable>();
        table->id = checkpoint.id;
        table->game = std::move(*game);
        table->moveStartedAt = now;
        table->startedAtUnix = UnixNow();
        const std::array<int32_t, 2> players{checkpoint.player0, checkpoint.player1};
        for (int seat = 0; seat < 2; ++seat) {
            table->seats[static_cast<std::size_t>(seat)].accountId = players[static_cast<std::size_t>(seat)];
            table->seats[static_cast<std::size_t>(seat)].unboundSince = now;
            if (players[static_cast<std::size_t>(seat)] < 0) {
                const std::size_t k =
                    static_cast<std::size_t>(-players[static_cast<std::size_t>(seat)] - 1) % botNames_.size();
                table->seats[static_cast<std::size_t>(seat)].bot = BotProfile{botNames_[k], 0, 0};
            } else {
                tableOfAccount_[players[static_cast<std::size_t>(seat)]] = checkpoint.id;
            }
        }
        LiveTable& placed = *table;
        tables_.emplace(checkpoint.id, std::move(table));
        ScheduleBot(placed);
    }
    LogInfo("loaded {} accounts, {} friendships, {} running tables", accounts_.size(), snapshot.friendships.size(),
            tables_.size());
}

void GameServer::StartTimers() {
    tickTimer_.expires_after(tickPeriod);
    tickTimer_.async_wait([this](const std::error_code& error) {
        if (error || isShuttingDown_) return;
        Tick();
        StartTimers();
    });
    if (slowTickTimer_.expiry() <= Now()) {
        slowTickTimer_.expires_after(slowTickPeriod);
        slowTickTimer_.async_wait([this](const std::error_code& error) {
            if (error || isShuttingDown_) return;
            SlowTick();
        });
    }
}

void GameServer::Shutdown() {
    isShuttingDown_ = true;
    tickTimer_.cancel();
    slowTickTimer_.cancel();
    for (const auto& [id, table] : tables_) {
        // A table whose move is being stored has that newer state on its way already.
        if (table->IsRunning() && !table->isSaving) Checkpoint(*table);
    }
    const std::vector<SessionPtr> open(sessions_.begin(), sessions_.end());
    for (const SessionPtr& session : open) session->Close();
}

int64_t GameServer::UnixNow() const {
    return static_cast<int64_t>(std::time(nullptr));
}

void GameServer::OnSessionOpened(const SessionPtr& session) {
    uint32_t& fromAddress = connectionsByAddress_[session->RemoteAddress()];
    const bool isLimited = config_.limitLoopback || !session->IsLoopback();
    if (sessions_.size() >= config_.maxConnections || (isLimited && fromAddress >= config_.maxConnectionsPerAddress)) {
        LogWarning("session {}: too many connections (from {}); refused", session->Id(), session->RemoteAddress());
        session->Close();
        return;
    }
    ++fromAddress;
    sessions_.insert(session);
    ++counters_.sessions;
    session->Start();
}

void GameServer::OnSessionClosed(const SessionPtr& session) {
    if (sessions_.erase(session) == 0) return;
    auto found = connectionsByAddress_.find(session->RemoteAddress());
    if (found != connectionsByAddress_.end() && --found->second == 0) connectionsByAddress_.erase(found);
    if (!isShuttingDown_) LeaveAccount(session);
}

asio::awaitable<void> GameServer::Handle(SessionPtr session, const LettrixGame::Request& request) {
    if (isShuttingDown_ || !session->IsOpen()) co_return;
    const LettrixGame::PacketTypeID id = LettrixGame::IdOf(request);
    const bool isServedBeforeSignIn = id == LettrixGame::PACKET_CHECK_CLIENT_VERSION ||
                                      id == LettrixGame::PACKET_AUTOREG || id == LettrixGame::PACKET_AUTH_BY_HASH ||
                                      id == LettrixGame::PACKET_AUTH_BY_PASS || id == LettrixGame::PACKET_PING ||
                                      id == LettrixGame::PACKET_REG_BY_MAIL || id == LettrixGame::PACKET_FIND_GAME ||
                                      id == LettrixGame::PACKET_GET_AVATAR_HASH;
    if (!session->IsSignedIn() && !isServedBeforeSignIn) {
        session->CountRefused("request before sign-in dropped");
        co_return;
    }
    co_await std::visit([&](const auto& body) { return On(session, body); }, request);
}

Account* GameServer::FindAccount(int32_t id) {
    const auto found = accounts_.find(id);
    return found == accounts_.end() ? nullptr : &found->second;
}

GameServer::SessionPtr GameServer::SessionOf(int32_t accountId) const {
    const auto found = accounts_.find(accountId);
    if (found == accounts_.end()) return nullptr;
    auto session = found->second.session.lock();
    return session && session->IsOpen() ? session : nullptr;
}

bool GameServer::IsOnline(int32_t accountId) const {
    return SessionOf(accountId) != nullptr;
}

void GameServer::SignIn(const SessionPtr& session, Account& account) {
    if (session->AccountId() == account.id) return;
    if (session->IsSignedIn()) LeaveAccount(session);
    if (const SessionPtr older = SessionOf(account.id); older && older != session) {
        // The second sign-in wins; the first device is told and let go.
        LogInfo("account {}: signed in on another connection; session {} is closed", account.id, older->Id());
        older->Send(LettrixGame::ConnectFromOtherDeviceMessage{});
        LeaveAccount(older);
        older->CloseAfterFlush();
    }
    session->SetAccount(account.id);
    account.session = session;
    store_.Submit([id = account.id, now = UnixNow()](Store& s) { s.TouchAccount(id, now); }, nullptr);
}

void GameServer::LeaveAccount(const SessionPtr& session) {
    const int32_t accountId = session->AccountId();
    if (accountId == 0) return;
    RemoveFromQueue(accountId);
    if (Account* account = FindAccount(accountId); account && account->session.lock() == session)
        account->session.reset();
    if (LiveTable* table = TableOf(accountId)) {
        const int seat = table->SeatOf(accountId);
        Seat& mine = table->seats[static_cast<std::size_t>(seat)];
        if (mine.session.lock() == session) {
            mine.session.reset();
            mine.unboundSince = Now();
            if (!table->IsRunning()) LeaveFinishedTable(*table, seat);
        }
    }
    session->SetAccount(0);
    session->isOnGameScreen = false;
}

LettrixGame::UserInfoMessage GameServer::UserInfo(const Account& account) const {
    return {account.id, account.exp, account.name, account.likes, account.avatarStatus, account.exp};
}

bool GameServer::IsPasswordPoolFull() const {
    return passwordJobs_.load() >= config_.passwordQueue;
}

void GameServer::Tick() {
    const SteadyTime now = Now();
    // Matchmaking: a computer opponent after the wait, or "no table" when computer players are off.
    for (int32_t tableType = 1; tableType <= 2; ++tableType) {
        auto& queue = queues_[static_cast<std::size_t>(tableType)];
        while (!queue.empty()) {
            const QueueEntry entry = queue.front();
            const double waited = std::chrono::duration<double>(now - entry.since).count();
            const SessionPtr session = SessionOf(entry.accountId);
            if (config_.botsEnabled && waited >= config_.botAfterSeconds) {
                RemoveFromQueue(entry.accountId);
                if (!session) continue;
                const Account& account = accounts_.at(entry.accountId);
                const std::size_t k = std::uniform_int_distribution<std::size_t>(0, botNames_.size() - 1)(random_);
                BotProfile bot{botNames_[k],
                               std::max(0, account.exp + std::uniform_int_distribution<int32_t>(-40, 40)(random_)),
                               std::uniform_int_distribution<int32_t>(0, 50)(random_)};
                const int firstSeat = std::uniform_int_distribution<int>(0, 1)(random_);
                FormTable(tableType, {entry.accountId, -static_cast<int32_t>(k + 1)}, session, nullptr, firstSeat, bot);
                continue;
            }
            if (!config_.botsEnabled && waited >= config_.tableNotFoundSeconds) {
                RemoveFromQueue(entry.accountId);
                if (session) session->Send(LettrixGame::TableNotFoundMessage{});
                continue;
            }
            break;
        }
    }
    // Move clocks, computer moves, abandoned seats, rematch windows.
    std::vector<int32_t> due;
    for (const auto& [id, table] : tables_) {
        if (table->IsRunning()) {
            if (table->isSaving) continue;  // its clock restarts once the move is stored
            const double moveSeconds = std::chrono::duration<double>(now - table->moveStartedAt).count();
            const Seat& toMove = table->seats[static_cast<std::size_t>(table->game.SeatToMove())];
            const bool isClockOut = !toMove.IsBot() && moveSeconds >= config_.moveSeconds + config_.moveGraceSeconds;
            const bool isBotDue = toMove.IsBot() && !table->isBotThinking && now >= table->botDueAt;
            bool isAbandoned = false;
            for (const Seat& seat : table->seats) {
                isAbandoned = isAbandoned || (!seat.IsBot() && !seat.Bound() &&
                                              std::chrono::duration<double>(now - seat.unboundSince).count() >=
                                                  config_.abandonSeconds);
            }
            if (isClockOut || isBotDue || isAbandoned) due.push_back(id);
        } else if (table->game.IsFinished() &&
                   std::chrono::duration<double>(now - table->finishedAt).count() >= config_.rematchSeconds) {
            due.push_back(id);
        }
    }
    for (const int32_t id : due) {
        LiveTable* table = FindTable(id);
        if (!table) continue;
        if (!table->IsRunning()) {
            if (table->game.IsFinished()) {
                for (int seat = 0; seat < 2; ++seat) {
                    Seat& s = table->seats[static_cast<std::size_t>(seat)];
                    if (s.rematch == RematchState::Asked && !s.IsBot()) {
                        if (auto bound = s.Bound()) bound->Send(LettrixGame::NoRepeatGameMessage{});
                    }
                }
                CloseTable(id);
            }
            continue;
        }
        bool isAbandoned = false;
        for (int seat = 0; seat < 2 && !isAbandoned; ++seat) {
            const Seat& s = table->seats[static_cast<std::size_t>(seat)];
            if (!s.IsBot() && !s.Bound() &&
                std::chrono::duration<double>(now - s.unboundSince).count() >= config_.abandonSeconds) {
                LogInfo("table {}: account {} has been away too long and loses", id, s.accountId);
                EndGame(*table, table->game.EndByLoss(seat, EndReason::Abandoned));
                isAbandoned = true;
            }
        }
        if (isAbandoned) continue;
        const int toMove = table->game.SeatToMove();
        if (table->seats[static_cast<std::size_t>(toMove)].IsBot()) {
            PlayBotMove(id);
        } else {
            // The app sends its own skip at 116 s; after the grace the server plays it, as any
            // move: the clock restarts for the other seat and the table is checkpointed.
            GameTable next = table->game;
            const AppliedMove skip = next.PlaySkip(true);
            PlayMove(*table, std::move(next), skip, toMove);
        }
    }
    // Invitations to play that nobody answered simply expire.
    std::erase_if(playInvitations_, [now](const auto& entry) { return now >= entry.second.expiresAt; });
}

void GameServer::SlowTick() {
    const SteadyTime now = Now();
    std::vector<SessionPtr> expired;
    for (const SessionPtr& session : sessions_) {
        const double connected = std::chrono::duration<double>(now - session->ConnectedAt()).count();
        const double quiet = std::chrono::duration<double>(now - session->LastFrameAt()).count();
        if ((!session->IsSignedIn() && connected >= config_.signInTimeoutSeconds) ||
            quiet >= config_.idleTimeoutSeconds) {
            expired.push_back(session);
        }
    }
    for (const SessionPtr& session : expired) {
        LogInfo("session {}: timed out (account {})", session->Id(), session->AccountId());
        session->Close();
    }
    std::erase_if(uploadTokens_, [now](const auto& entry) { return now - entry.second.issuedAt >= 10min; });
    autoregsByAddress_.Prune(now);
    signInFailuresByAddress_.Prune(now);
    mailFailuresByAccount_.Prune(now);
    offersByAccount_.Prune(now);
    likesByAccount_.Prune(now);
    uploadTokensIssued_.Prune(now);
    uploadsStored_.Prune(now);
    suggestionsByAccount_.Prune(now);
    std::erase_if(likes_, [today = Today()](const auto& like) { return std::get<2>(like) < today - 1; });
    slowTickTimer_.expires_after(slowTickPeriod);
    slowTickTimer_.async_wait([this](const std::error_code& error) {
        if (error || isShuttingDown_) return;
        SlowTick();
    });
}

int32_t GameServer::NextTableId() {
    // Table numbers are reserved in durable blocks, so a number is never handed out twice even
    // after a crash, and forming a table never waits for the store.
    if (lastReservedTableId_ - nextTableId_ < tableIdBlock / 2 && !isReservingTableIds_) {
        isReservingTableIds_ = true;
        auto first = std::make_shared<int32_t>(0);
        store_.Submit([first](Store& s) { *first = s.ReserveTableIds(tableIdBlock); },
                      [this, first](bool committed) {
                          asio::post(network_, [this, first, committed] {
                              isReservingTableIds_ = false;
                              if (committed) {
                                  // The new block starts past every number handed out so far.
                                  nextTableId_ = std::max(nextTableId_, *first);
                                  lastReservedTableId_ = *first + tableIdBlock - 1;
                              }
                          });
                      });
    }
    if (nextTableId_ > lastReservedTableId_) {
        // A burst outran the reservation: wait for a block here rather than reuse a number.
        LogWarning("table numbers ran out before the next block was reserved; waiting for the store");
        auto first = std::make_shared<int32_t>(0);
        std::promise<bool> committed;
        store_.Submit([first](Store& s) { *first = s.ReserveTableIds(tableIdBlock); },
                      [&committed](bool ok) { committed.set_value(ok); });
        if (committed.get_future().get()) {
            nextTableId_ = std::max(nextTableId_, *first);
            lastReservedTableId_ = *first + tableIdBlock - 1;
        }
    }
    return nextTableId_++;
}

bool GameServer::TakeUploadToken(int32_t accountId, int64_t token) {
    // The presented token is used up by this attempt whoever it was issued to; every stored
    // token is compared, each in constant time.
    auto match = uploadTokens_.end();
    for (auto it = uploadTokens_.begin(); it != uploadTokens_.end(); ++it) {
        if (SameUploadToken(it->second.token, token)) match = it;
    }
    if (match == uploadTokens_.end()) return false;
    const int32_t owner = match->first;
    const UploadToken issued = match->second;
    uploadTokens_.erase(match);
    const bool isValid = owner == accountId && Now() - issued.issuedAt < 10min;
    if (isValid && issued.isOverLimit) uploadsOverLimit_.insert(accountId);
    return isValid;
}

asio::awaitable<UploadVerdict> GameServer::StorePicture(int32_t accountId, std::vector<uint8_t> jpeg) {
    const bool wasOverLimit = uploadsOverLimit_.erase(accountId) > 0;
    if (wasOverLimit || !accounts_.contains(accountId) || !uploadsStored_.TryAdd(accountId, Now()))
        co_return UploadVerdict::TooMany;
    const int64_t version =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    auto stored = std::make_shared<ServedPicture>(ServedPicture{std::move(jpeg), version});
    StoreWorker::Work save = [stored, accountId](Store& s) {
        s.SetAvatar(accountId, stored->jpeg, stored->version, 2);
    };
    if (!co_await store_.Run(std::move(save))) co_return UploadVerdict::Failed;
    pictures_[accountId] = stored;
    if (Account* account = FindAccount(accountId)) account->avatarStatus = 2;
    co_return UploadVerdict::Stored;
}

asio::awaitable<std::shared_ptr<const ServedPicture>> GameServer::Picture(int32_t accountId) {
    if (const auto found = pictures_.find(accountId); found != pictures_.end()) co_return found->second;
    // Hidden pictures (state 3) are not served: everybody but the owner is told there is none.
    const Account* account = FindAccount(accountId);
    if (account == nullptr || account->avatarStatus != 2) co_return nullptr;
    auto record = std::make_shared<std::optional<PictureRecord>>();
    StoreWorker::Work load = [record, accountId](Store& s) { *record = s.Picture(accountId); };
    if (!co_await store_.Run(std::move(load)) || !*record) co_return nullptr;
    auto picture = std::make_shared<const ServedPicture>(ServedPicture{std::move((*record)->jpeg), (*record)->version});
    if (pictures_.size() > 20000) pictures_.clear();  // a cache, not a copy of the store
    pictures_[accountId] = picture;
    co_return picture;
}

void GameServer::CountReport(const ReportKey& key) {
    store_.Submit([key](Store& s) { s.CountReport(key); }, nullptr);
}

}  // namespace LettrixServer
