// Accounts and sign-in, on the hub: every account in memory (loaded at start, written through
// to the store), which session each is signed in on, registration, the three ways to sign in,
// names, upload tokens and pictures (the HTTP side's calls), and their rate limits.
#pragma once
#include "server/Credentials.h"
#include "server/HttpBackend.h"
#include "server/RateLimit.h"
#include "server/ServerContext.h"

#include "protocol/Codec.h"

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

class Accounts final : public HttpBackend {
public:
    explicit Accounts(ServerContext& context);
    ~Accounts() override;

    void Load(const StoreSnapshot& snapshot);
    std::size_t Count() const { return accounts_.size(); }

    Account* Find(int32_t id);
    std::optional<int32_t> IdByEmail(const std::string& normalisedEmail) const;
    SessionPtr SessionOf(int32_t accountId) const;
    // Signed in here, or on another node.
    bool IsOnline(int32_t accountId) const;
    LettrixGame::UserInfoMessage UserInfo(const Account& account) const;
    // The session stops being its account's: it leaves the queue and its seat.
    void LeaveAccount(const SessionPtr& session);
    void Prune(SteadyTime now);
    // Several nodes: an account read from the store, taken in (or the copy already held), and
    // the held copy brought up to the store's state after another node changed it.
    Account& Adopt(const AccountRecord& record);
    // Find, and with several nodes a read from the store when this node holds no copy.
    asio::awaitable<Account*> FindOrLoad(int32_t id);
    asio::awaitable<std::optional<int32_t>> IdByEmailOrLoad(std::string normalisedEmail);
    // Sends to the account's session, here or on another node; false when it has none.
    bool SendTo(int32_t accountId, std::vector<uint8_t> frame);
    void Refresh(const AccountRecord& record);

    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AutoregRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AuthByHashRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AuthByMailRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::RegByMailRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::ChangePlayerNameRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::GetAvatarHashRequest&);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::AddNewWordRequest& request);

    // HttpBackend: the HTTP side runs on the hub too.
    bool TakeUploadToken(int32_t accountId, int64_t token) override;
    asio::awaitable<UploadVerdict> StorePicture(int32_t accountId, std::vector<uint8_t> jpeg) override;
    asio::awaitable<std::shared_ptr<const ServedPicture>> Picture(int32_t accountId) override;
    void CountReport(const ReportKey& key) override;

private:
    struct UploadToken {
        int64_t token = 0;
        SteadyTime issuedAt{};
        bool isOverLimit = false;  // issued beyond the hourly count: the upload is answered 429
    };

    // True once the session is signed in to the account and may be told so; on several nodes
    // only after the other nodes can see that sign-in.
    asio::awaitable<bool> SignIn(SessionPtr session, Account& account);
    bool IsPasswordPoolFull() const;

    ServerContext& context_;
    const ServerConfig& config_;
    StoreWorker& store_;
    HubMetrics& metrics_;
    asio::thread_pool passwordPool_;
    std::atomic<int> passwordJobs_{0};

    std::unordered_map<int32_t, Account> accounts_;
    std::unordered_map<std::string, int32_t> accountByEmail_;

    std::unordered_map<int32_t, UploadToken> uploadTokens_;
    std::unordered_set<int32_t> uploadsOverLimit_;
    WindowCounter<int32_t> uploadTokensIssued_;
    WindowCounter<int32_t> uploadsStored_;
    WindowCounter<std::string> autoregsByAddress_;
    WindowCounter<std::string> signInFailuresByAddress_;
    WindowCounter<int32_t> mailFailuresByAccount_;
    WindowCounter<int32_t> suggestionsByAccount_;
    std::unordered_map<int32_t, std::shared_ptr<const ServedPicture>> pictures_;  // a cache of the store's
};

}  // namespace LettrixServer
