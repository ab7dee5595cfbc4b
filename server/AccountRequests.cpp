// Requests about the account itself: the version check, pings, registration, sign-in, names,
// upload tokens and the reserved word requests.
#include "server/GameServer.h"

#include "server/Offload.h"
#include "server/ServerLog.h"
#include "server/TextRules.h"

#include "engine/Utf.h"

#include <functional>

namespace LettrixServer {

using namespace LettrixGame;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t longestLang = 16;
constexpr std::size_t shortestPassword = 6;
constexpr std::size_t longestPassword = 128;

CheckProfileDataMessage Rejected(uint8_t result = 0) {
    return CheckProfileDataMessage{result};
}

// The app's password as the hash sees it: standard UTF-8.
std::string PasswordBytes(std::u16string_view password) {
    return Utf16ToUtf8(password);
}

}  // namespace

asio::awaitable<void> GameServer::On(SessionPtr session, const PingRequest&) {
    // Unanswered before sign-in: the app then rebuilds its connection and signs in.
    if (session->IsSignedIn()) session->Send(PingMessage{});
    co_return;
}

asio::awaitable<void> GameServer::On(SessionPtr session, const CheckClientVersionRequest& request) {
    session->Send(CheckClientVersionMessage{static_cast<uint8_t>(request.version >= config_.minClientVersion ? 0 : 1)});
    co_return;
}

asio::awaitable<void> GameServer::On(SessionPtr session, const AutoregRequest& request) {
    if (request.clientKind != 3)
        LogInfo("session {}: autoregistration with kind {}", session->Id(), request.clientKind);
    const bool isLimited = config_.limitLoopback || !session->IsLoopback();
    if (isLimited && !autoregsByAddress_.TryAdd(session->RemoteAddress(), Now())) {
        LogWarning("session {}: too many automatic registrations from {}", session->Id(), session->RemoteAddress());
        session->Send(Rejected());
        co_return;
    }
    const Token token = NewToken();
    AccountRecord record;
    record.name = "Гость";
    record.tokenHash = HashToken(token);
    record.lang = Utf16ToUtf8(std::u16string_view(request.lang).substr(0, longestLang));
    record.createdAt = record.lastSeenAt = UnixNow();
    auto id = std::make_shared<int32_t>(0);
    StoreWorker::Work create = [record, id](Store& s) {
        *id = s.CreateAccount(record);
        s.SetName(*id, record.name + std::to_string(*id));
    };
    const bool committed = co_await store_.Run(std::move(create));
    if (!committed) co_return;  // logged by the store; no answer, so the app tries again
    record.id = *id;
    record.name += std::to_string(*id);
    auto [placed, isNew] = accounts_.emplace(*id, AccountFromRecord(record));
    if (!session->IsOpen()) co_return;
    SignIn(session, placed->second);
    LogInfo("account {}: registered automatically", *id);
    session->Send(AutoregMessage{*id, std::vector<uint8_t>(token.begin(), token.end()), placed->second.name});
    session->Send(UserInfo(placed->second));
}

asio::awaitable<void> GameServer::On(SessionPtr session, const AuthByHashRequest& request) {
    const SteadyTime now = Now();
    if (!signInFailuresByAddress_.IsBelowLimit(session->RemoteAddress(), now)) {
        LogWarning("session {}: sign-in from {} not checked: too many failures", session->Id(),
                   session->RemoteAddress());
        co_return;  // no answer at all: the app keeps its credentials and tries again later
    }
    const std::optional<Token> token = ParseHexToken(request.passwordHash);
    Account* account = request.userID > 0 ? FindAccount(request.userID) : nullptr;
    // The same work whether or not the account exists.
    const TokenHash presented = token ? HashToken(*token) : DummyTokenHash();
    const bool matches = SameHash(account ? account->tokenHash : DummyTokenHash(), presented);
    if (!account || !token || !matches) {
        signInFailuresByAddress_.Add(session->RemoteAddress(), now);
        LogInfo("session {}: token sign-in to account {} failed", session->Id(), request.userID);
        session->Send(Rejected());
        co_return;
    }
    SignIn(session, *account);
    session->Send(UserInfo(*account));
}

asio::awaitable<void> GameServer::On(SessionPtr session, const AuthByMailRequest& request) {
    if (request.profileType != 1)
        LogInfo("session {}: e-mail sign-in with profile type {}", session->Id(), request.profileType);
    const std::string mail = NormaliseEmail(Utf16ToUtf8(request.mail));
    const std::string password = PasswordBytes(request.password);
    if (mail.size() < 3 || mail.size() > 254 || password.empty() || password.size() > longestPassword) {
        session->Send(Rejected());
        co_return;
    }
    const SteadyTime now = Now();
    const auto found = accountByEmail_.find(mail);
    const int32_t accountId = found == accountByEmail_.end() ? 0 : found->second;
    if (!signInFailuresByAddress_.IsBelowLimit(session->RemoteAddress(), now) ||
        (accountId != 0 && !mailFailuresByAccount_.IsBelowLimit(accountId, now))) {
        LogWarning("session {}: e-mail sign-in for {} not checked: too many failures", session->Id(), MaskEmail(mail));
        co_return;
    }
    if (IsPasswordPoolFull()) {
        LogWarning("session {}: e-mail sign-in not queued: the password pool is full", session->Id());
        co_return;
    }
    const Account* account = accountId ? FindAccount(accountId) : nullptr;
    const PasswordCost cost{config_.pwhashOpsLimit, config_.pwhashMemLimitBytes};
    const bool isKnown = account && account->passwordHash;
    // Unknown addresses are verified against a dummy hash, made on the pool too: the network thread never hashes.
    const std::optional<std::string> known = isKnown ? account->passwordHash : std::nullopt;
    ++passwordJobs_;
    struct Outcome {
        bool matches = false;
        std::optional<std::string> rehash;
    };
    std::function<Outcome()> verify = [known, password, cost, isKnown]() {
        const std::string stored = known ? *known : DummyPasswordHash(cost);
        Outcome result;
        result.matches = VerifyPassword(stored, password) && isKnown;
        if (result.matches && PasswordNeedsRehash(stored, cost)) result.rehash = HashPassword(password, cost);
        return result;
    };
    const Outcome outcome = co_await RunOn(passwordPool_.get_executor(), std::move(verify));
    --passwordJobs_;
    Account* signedIn = accountId ? FindAccount(accountId) : nullptr;
    if (!outcome.matches || !signedIn) {
        signInFailuresByAddress_.Add(session->RemoteAddress(), Now());
        if (accountId) mailFailuresByAccount_.Add(accountId, Now());
        LogInfo("session {}: e-mail sign-in for {} failed", session->Id(), MaskEmail(mail));
        session->Send(Rejected());
        co_return;
    }
    if (outcome.rehash) {
        signedIn->passwordHash = *outcome.rehash;
        store_.Submit([id = accountId, hash = *outcome.rehash](Store& s) { s.SetPasswordHash(id, hash); }, nullptr);
    }
    if (!session->IsOpen()) co_return;
    SignIn(session, *signedIn);
    session->Send(UserInfo(*signedIn));
}

asio::awaitable<void> GameServer::On(SessionPtr session, const RegByMailRequest& request) {
    Account* account = FindAccount(session->AccountId());
    if (!account) {
        session->Send(Rejected());
        co_return;
    }
    const std::optional<Token> token = ParseHexToken(request.oldPass);
    if (!token || !SameHash(account->tokenHash, HashToken(*token))) {
        LogInfo("account {}: e-mail registration refused: not this device's token", account->id);
        session->Send(Rejected());
        co_return;
    }
    if (account->email) {
        session->Send(Rejected());
        co_return;
    }
    const std::optional<std::u16string> name = CheckDisplayName(request.name);
    const std::string mail = NormaliseEmail(Utf16ToUtf8(request.mail));
    const std::string password = PasswordBytes(request.newPass);
    if (!name || !IsAcceptableEmail(mail) || password.size() < shortestPassword || password.size() > longestPassword) {
        session->Send(Rejected(3));
        co_return;
    }
    if (accountByEmail_.contains(mail)) {
        session->Send(Rejected(2));
        co_return;
    }
    if (IsPasswordPoolFull()) {
        LogWarning("account {}: e-mail registration refused: the password pool is full", account->id);
        session->Send(Rejected());
        co_return;
    }
    const int32_t accountId = account->id;
    const PasswordCost cost{config_.pwhashOpsLimit, config_.pwhashMemLimitBytes};
    ++passwordJobs_;
    std::function<std::optional<std::string>()> makeHash = [password, cost]() { return HashPassword(password, cost); };
    const std::optional<std::string> hash = co_await RunOn(passwordPool_.get_executor(), std::move(makeHash));
    --passwordJobs_;
    // The address may have been taken while the hash was being made.
    if (!hash || accountByEmail_.contains(mail)) {
        session->Send(Rejected(hash ? 2 : 0));
        co_return;
    }
    accountByEmail_[mail] = accountId;  // reserved now, so a second registration sees it taken
    const std::string nameText = Utf16ToUtf8(*name);
    StoreWorker::Work save = [accountId, nameText, mail, hash](Store& s) {
        s.SetEmailAccount(accountId, nameText, mail, *hash);
    };
    const bool committed = co_await store_.Run(std::move(save));
    Account* registered = FindAccount(accountId);
    if (!committed || !registered) {
        accountByEmail_.erase(mail);
        session->Send(Rejected());
        co_return;
    }
    registered->name = *name;
    registered->email = mail;
    registered->passwordHash = *hash;
    LogInfo("account {}: registered e-mail {}", accountId, MaskEmail(mail));
    session->Send(UserInfo(*registered));
}

asio::awaitable<void> GameServer::On(SessionPtr session, const ChangePlayerNameRequest& request) {
    Account* account = FindAccount(session->AccountId());
    if (!account) co_return;
    const std::optional<std::u16string> name = CheckDisplayName(request.login);
    if (request.userID != account->id || !name) {
        if (request.userID != account->id) session->CountRefused("name change for another account");
        session->Send(ChangePlayerNameMessage{0, 0});
        session->Send(UserInfo(*account));
        co_return;
    }
    const int32_t accountId = account->id;
    StoreWorker::Work rename = [accountId, text = Utf16ToUtf8(*name)](Store& s) { s.SetName(accountId, text); };
    const bool committed = co_await store_.Run(std::move(rename));
    Account* renamed = FindAccount(accountId);
    if (!renamed) co_return;
    if (!committed) {
        session->Send(ChangePlayerNameMessage{0, 0});
        session->Send(UserInfo(*renamed));
        co_return;
    }
    renamed->name = *name;
    session->Send(ChangePlayerNameMessage{1, accountId});
}

asio::awaitable<void> GameServer::On(SessionPtr session, const GetAvatarHashRequest&) {
    const int64_t token = NewUploadToken();
    if (session->IsSignedIn()) {
        // Beyond the hourly count the token still goes out (the app waits for one) but uploads are refused.
        const bool isOverLimit = !uploadTokensIssued_.TryAdd(session->AccountId(), Now());
        uploadTokens_[session->AccountId()] = UploadToken{token, Now(), isOverLimit};
    }
    session->Send(GetAvatarHashMessage{token});
    co_return;
}

asio::awaitable<void> GameServer::On(SessionPtr session, const CheckWordRequest& request) {
    // The app has no "accepted" form of this answer, so only an unknown word is answered.
    if (!dictionary_.MainWords().contains(request.wrd)) session->Send(CheckWordMessage{0});
    co_return;
}

asio::awaitable<void> GameServer::On(SessionPtr session, const AddNewWordRequest& request) {
    if (!IsSuggestableWord(request.word) || !suggestionsByAccount_.TryAdd(session->AccountId(), Now())) co_return;
    store_.Submit([word = Utf16ToUtf8(request.word), id = session->AccountId(),
                   now = UnixNow()](Store& s) { s.AddWordSuggestion(word, id, now); },
                  nullptr);
    co_return;
}

}  // namespace LettrixServer
