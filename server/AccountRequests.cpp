// Accounts and sign-in on the hub: loading, sessions of accounts, registration, the sign-ins,
// names, upload tokens, word suggestions and the HTTP side's pictures.
#include "server/Accounts.h"

#include "server/Matchmaking.h"
#include "server/Nodes.h"
#include "server/Tables.h"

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
// Both password limits count UTF-8 bytes: three Cyrillic letters make 6, and 64 make 128.
constexpr std::size_t shortestPassword = 6;
constexpr std::size_t longestPassword = 128;

// The refusal sent by the sign-in and registration handlers. E-mail registration also uses 2 for
// an address already taken and 3 for an unacceptable name, address or password; 0 covers the rest.
CheckProfileDataMessage Rejected(uint8_t result = 0) {
    return CheckProfileDataMessage{result};
}

// The app's password as the hash sees it: standard UTF-8.
std::string PasswordBytes(std::u16string_view password) {
    return Utf16ToUtf8(password);
}

}  // namespace

// Leaves session empty, so a caller that replaces a live account has to carry its session over, as
// Refresh does. A name that is not valid UTF-8 becomes a question mark.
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

// At least one hashing thread exists even when the configuration says 0. Fixed limits per account
// are 10 upload tokens and 10 stored pictures an hour, and 20 word suggestions in 24 hours; the
// other limits come from the configuration.
Accounts::Accounts(ServerContext& context)
    : context_(context),
      config_(context.config),
      store_(context.store),
      metrics_(context.metrics.Hub()),
      passwordPool_(static_cast<std::size_t>(std::max(1, context.config.passwordThreads))),
      uploadTokensIssued_(10, 1h),
      uploadsStored_(10, 1h),
      autoregsByAddress_(context.config.autoregsPerHour, 1h),
      signInFailuresByAddress_(context.config.signInFailuresPerMinute, 1min),
      mailFailuresByAccount_(context.config.mailFailuresPerHour, 1h),
      suggestionsByAccount_(20, 24h) {}

// Waits for password work still on the pool, while the members are still alive.
Accounts::~Accounts() {
    passwordPool_.join();
}

void Accounts::Load(const StoreSnapshot& snapshot) {
    for (const AccountRecord& record : snapshot.accounts) {
        Account account = AccountFromRecord(record);
        // The address is indexed first, because the next line moves the account away.
        if (account.email) accountByEmail_[*account.email] = account.id;
        accounts_.emplace(account.id, std::move(account));
    }
}

Account* Accounts::Find(int32_t id) {
    const auto found = accounts_.find(id);
    return found == accounts_.end() ? nullptr : &found->second;
}

std::optional<int32_t> Accounts::IdByEmail(const std::string& normalisedEmail) const {
    const auto found = accountByEmail_.find(normalisedEmail);
    if (found == accountByEmail_.end()) return std::nullopt;
    return found->second;
}

bool Accounts::IsOnline(int32_t accountId) const {
    return SessionOf(accountId) != nullptr || (context_.nodes && context_.nodes->IsOnlineElsewhere(accountId));
}

// An account already here is returned untouched, with its live session, and the record is ignored;
// bringing it up to date is Refresh's work.
Account& Accounts::Adopt(const AccountRecord& record) {
    auto [placed, isNew] = accounts_.try_emplace(record.id, AccountFromRecord(record));
    if (isNew && placed->second.email) accountByEmail_[*placed->second.email] = record.id;
    return placed->second;
}

asio::awaitable<Account*> Accounts::FindOrLoad(int32_t id) {
    if (Account* account = Find(id)) co_return account;
    // Without nodes the local table has the last word, and an id of 0 or below is not worth a
    // load.
    if (!context_.nodes || id <= 0) co_return nullptr;
    const std::optional<AccountRecord> record = co_await context_.nodes->LoadAccount(id);
    co_return record ? &Adopt(*record) : nullptr;
}

// The address is taken by value so that the coroutine owns it across the co_await.
asio::awaitable<std::optional<int32_t>> Accounts::IdByEmailOrLoad(std::string normalisedEmail) {
    if (const auto id = IdByEmail(normalisedEmail)) co_return id;
    if (!context_.nodes) co_return std::nullopt;
    const std::optional<AccountRecord> record = co_await context_.nodes->LoadAccountByEmail(normalisedEmail);
    if (!record) co_return std::nullopt;
    co_return Adopt(*record).id;
}

bool Accounts::SendTo(int32_t accountId, std::vector<uint8_t> frame) {
    if (const SessionPtr session = SessionOf(accountId)) {
        session->Send(std::move(frame));
        return true;
    }
    return context_.nodes && context_.nodes->Deliver(accountId, std::move(frame));
}

void Accounts::Refresh(const AccountRecord& record) {
    Account* account = Find(record.id);
    if (!account) return;
    Account fresh = AccountFromRecord(record);
    // The index has to follow the address: the old key goes and the new one comes, while an
    // account that gains its first address needs the second step alone.
    if (account->email != fresh.email) {
        if (account->email) accountByEmail_.erase(*account->email);
        if (fresh.email) accountByEmail_[*fresh.email] = record.id;
    }
    fresh.session = account->session;
    *account = std::move(fresh);
    // Forgets the cached picture, which may have changed with the record; Picture then reads the
    // store again.
    pictures_.erase(record.id);
}

SessionPtr Accounts::SessionOf(int32_t accountId) const {
    const auto found = accounts_.find(accountId);
    if (found == accounts_.end()) return nullptr;
    auto session = found->second.session.lock();
    // A session object can outlive its connection, so a closed one counts as none.
    return session && session->IsOpen() ? session : nullptr;
}

// Binds the session to the account, and the account to this one session. False means that the
// session closed or changed accounts during the wait for the nodes, and the callers here then send
// nothing more. Signing in to the same account again returns true at once.
asio::awaitable<bool> Accounts::SignIn(SessionPtr session, Account& account) {
    if (session->AccountId() == account.id) co_return true;
    // A connection that switches accounts first leaves the old one, giving up its queue place and
    // its count in the gauge.
    if (session->IsSignedIn()) LeaveAccount(session);
    if (const SessionPtr older = SessionOf(account.id); older && older != session) {
        // The second sign-in wins; the first device is told and let go.
        LogInfo("account {}: signed in on another connection; session {} is closed", account.id, older->Id());
        // The notice is queued before the close, and CloseAfterFlush lets it go out; LeaveAccount
        // in between frees the account for the new session.
        older->Send(LettrixGame::ConnectFromOtherDeviceMessage{});
        LeaveAccount(older);
        older->CloseAfterFlush();
    }
    session->SetAccount(account.id);
    // Keeps the gauge at one per held account. LeaveAccount above cleared the pointer and took 1
    // off, so 1 is added; a closed session object that still exists was counted already, so
    // replacing it adds nothing.
    if (!account.session.lock()) metrics_.signedInSessions.Add(1);
    account.session = session;
    store_.Submit([id = account.id, now = ServerContext::UnixNow()](Store& s) { s.TouchAccount(id, now); }, nullptr);
    if (context_.nodes) co_await context_.nodes->OnSignedIn(session, account.id);
    co_return session->IsOpen() && session->AccountId() == account.id;
}

// Undoes SignIn. It ends by setting the session's account to 0, so a second call returns at the
// zero test.
void Accounts::LeaveAccount(const SessionPtr& session) {
    const int32_t accountId = session->AccountId();
    if (accountId == 0) return;
    context_.matchmaking->RemoveFromQueue(accountId);
    // Only the session that holds the account may clear it: one already replaced must not sign out
    // its successor.
    if (Account* account = Find(accountId); account && account->session.lock() == session) {
        account->session.reset();
        metrics_.signedInSessions.Add(-1);
    }
    if (context_.nodes) context_.nodes->OnSignedOut(accountId, session);
    context_.matchmaking->SessionLeft(accountId, session);
    session->SetAccount(0);
    session->SetOnGameScreen(false);
}

LettrixGame::UserInfoMessage Accounts::UserInfo(const Account& account) const {
    return {account.id, account.exp, account.name, account.likes, account.avatarStatus, account.exp};
}

// Jobs count from before RunOn until it resumes, running and waiting alike: with a passwordQueue
// of 4 the fifth is refused.
bool Accounts::IsPasswordPoolFull() const {
    return passwordJobs_.load() >= config_.passwordQueue;
}

void Accounts::Prune(SteadyTime now) {
    // The same 10 minutes as in TakeUploadToken, so what is removed here would be refused anyway.
    std::erase_if(uploadTokens_, [now](const auto& entry) { return now - entry.second.issuedAt >= 10min; });
    autoregsByAddress_.Prune(now);
    signInFailuresByAddress_.Prune(now);
    mailFailuresByAccount_.Prune(now);
    uploadTokensIssued_.Prune(now);
    uploadsStored_.Prune(now);
    suggestionsByAccount_.Prune(now);
}

bool Accounts::TakeUploadToken(int32_t accountId, int64_t token) {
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
    const bool isValid = owner == accountId && ServerContext::Now() - issued.issuedAt < 10min;
    // The mark waits for StorePicture, which turns down one upload for it.
    if (isValid && issued.isOverLimit) uploadsOverLimit_.insert(accountId);
    return isValid;
}

asio::awaitable<UploadVerdict> Accounts::StorePicture(int32_t accountId, std::vector<uint8_t> jpeg) {
    const bool wasOverLimit = uploadsOverLimit_.erase(accountId) > 0;
    // TryAdd stands last so that a refusal for the first two reasons takes none of the 10 hourly
    // places. A store failure further down has used its place already.
    if (wasOverLimit || !accounts_.contains(accountId) || !uploadsStored_.TryAdd(accountId, ServerContext::Now()))
        co_return UploadVerdict::TooMany;
    const int64_t version =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Shared by the store's job and the cache, so the job needs no copy of the image bytes.
    auto stored = std::make_shared<ServedPicture>(ServedPicture{std::move(jpeg), version});
    StoreWorker::Work save = [stored, accountId](Store& s) {
        s.SetAvatar(accountId, stored->jpeg, stored->version, 2);
    };
    // Cache and status change only after the store has reported success, so a failed save leaves
    // the old picture in use.
    if (!co_await store_.Run(std::move(save))) co_return UploadVerdict::Failed;
    pictures_[accountId] = stored;
    if (Account* account = Find(accountId)) account->avatarStatus = 2;
    co_return UploadVerdict::Stored;
}

asio::awaitable<std::shared_ptr<const ServedPicture>> Accounts::Picture(int32_t accountId) {
    // A cached picture is served without a look at avatarStatus, which is why Refresh must drop
    // the entry.
    if (const auto found = pictures_.find(accountId); found != pictures_.end()) co_return found->second;
    // Hidden pictures (state 3) are not served: everybody but the owner is told there is none.
    const Account* account = Find(accountId);
    if (account == nullptr || account->avatarStatus != 2) co_return nullptr;
    // The store's worker fills this while the coroutine waits; the shared pointer keeps it alive
    // for both.
    auto record = std::make_shared<std::optional<PictureRecord>>();
    StoreWorker::Work load = [record, accountId](Store& s) { *record = s.Picture(accountId); };
    if (!co_await store_.Run(std::move(load)) || !*record) co_return nullptr;
    auto picture = std::make_shared<const ServedPicture>(ServedPicture{std::move((*record)->jpeg), (*record)->version});
    // At 20001 entries the whole cache goes and starts again with this one; callers that still
    // hold a picture keep it through the shared pointer.
    if (pictures_.size() > 20000) pictures_.clear();  // a cache, not a copy of the store
    pictures_[accountId] = picture;
    co_return picture;
}

void Accounts::CountReport(const ReportKey& key) {
    store_.Submit([key](Store& s) { s.CountReport(key); }, nullptr);
}

asio::awaitable<void> Accounts::On(SessionPtr session, const AutoregRequest& request) {
    if (request.clientKind != 3)
        LogInfo("session {}: autoregistration with kind {}", session->Id(), request.clientKind);
    const bool isLimited = config_.limitLoopback || !session->IsLoopback();
    if (isLimited && !autoregsByAddress_.TryAdd(session->RemoteAddress(), ServerContext::Now())) {
        LogWarning("session {}: too many automatic registrations from {}", session->Id(), session->RemoteAddress());
        metrics_.autoregsRefused.Add();
        session->Send(Rejected());
        co_return;
    }
    // This token is what the device later signs in with. The record gets only its hash; the token
    // itself leaves in the AutoregMessage below.
    const Token token = NewToken();
    AccountRecord record;
    record.name = "Гость";
    record.tokenHash = HashToken(token);
    record.lang = Utf16ToUtf8(std::u16string_view(request.lang).substr(0, longestLang));
    record.createdAt = record.lastSeenAt = ServerContext::UnixNow();
    auto id = std::make_shared<int32_t>(0);
    // The record is captured by value for the store's thread, and the new number comes back
    // through the shared id.
    StoreWorker::Work create = [record, id](Store& s) { s.CreateNumberedAccount(record, id.get()); };
    const bool committed = co_await store_.Run(std::move(create));
    if (!committed) {
        metrics_.autoregsFailed.Add();
        co_return;  // logged by the store; no answer, so the app tries again
    }
    metrics_.autoregsAccepted.Add();
    record.id = *id;
    // The number completes the name: id 57 gives Гость57.
    record.name += std::to_string(*id);
    auto [placed, isNew] = accounts_.emplace(*id, AccountFromRecord(record));
    if (!session->IsOpen()) co_return;
    LogInfo("account {}: registered automatically", *id);
    if (!co_await SignIn(session, placed->second)) co_return;
    session->Send(AutoregMessage{*id, std::vector<uint8_t>(token.begin(), token.end()), placed->second.name});
    session->Send(UserInfo(placed->second));
}

asio::awaitable<void> Accounts::On(SessionPtr session, const AuthByHashRequest& request) {
    const SteadyTime now = ServerContext::Now();
    // Tested before any hashing or loading. Only failed attempts are added, so successful sign-ins
    // do not use up the limit.
    if (!signInFailuresByAddress_.IsBelowLimit(session->RemoteAddress(), now)) {
        LogWarning("session {}: sign-in from {} not checked: too many failures", session->Id(),
                   session->RemoteAddress());
        metrics_.signInsLimited.Add();
        co_return;  // no answer at all: the app keeps its credentials and tries again later
    }
    const std::optional<Token> token = ParseHexToken(request.passwordHash);
    Account* account = request.userID > 0 ? Find(request.userID) : nullptr;
    // The token must have parsed first: a malformed one cannot succeed, so it costs no load.
    if (!account && token && request.userID > 0 && context_.nodes) {
        // Perhaps registered on another node since this one loaded its accounts.
        const std::optional<AccountRecord> record = co_await context_.nodes->LoadAccount(request.userID);
        account = record ? &Adopt(*record) : nullptr;
        if (!session->IsOpen()) co_return;
    }
    // The same work whether or not the account exists.
    const TokenHash presented = token ? HashToken(*token) : DummyTokenHash();
    const bool matches = SameHash(account ? account->tokenHash : DummyTokenHash(), presented);
    // All three tests are needed: with neither account nor token the dummy hash is compared with
    // itself and matches is true.
    if (!account || !token || !matches) {
        signInFailuresByAddress_.Add(session->RemoteAddress(), now);
        LogInfo("session {}: token sign-in to account {} failed", session->Id(), request.userID);
        metrics_.signInsRejected.Add();
        session->Send(Rejected());
        co_return;
    }
    metrics_.signInsAccepted.Add();
    if (!co_await SignIn(session, *account)) co_return;
    session->Send(UserInfo(*account));
}

asio::awaitable<void> Accounts::On(SessionPtr session, const AuthByMailRequest& request) {
    if (request.profileType != 1)
        LogInfo("session {}: e-mail sign-in with profile type {}", session->Id(), request.profileType);
    const std::string mail = NormaliseEmail(Utf16ToUtf8(request.mail));
    const std::string password = PasswordBytes(request.password);
    // Checked in bytes, before the limits and the pool; such a request is refused without counting
    // as a failure.
    if (mail.size() < 3 || mail.size() > 254 || password.empty() || password.size() > longestPassword) {
        session->Send(Rejected());
        co_return;
    }
    const SteadyTime now = ServerContext::Now();
    if (!accountByEmail_.contains(mail) && context_.nodes) {
        // Perhaps registered on another node since this one loaded its accounts.
        if (const std::optional<AccountRecord> record = co_await context_.nodes->LoadAccountByEmail(mail))
            Adopt(*record);
        if (!session->IsOpen()) co_return;
    }
    const auto found = accountByEmail_.find(mail);
    const int32_t accountId = found == accountByEmail_.end() ? 0 : found->second;
    // One limit holds a network address that tries many accounts, the other an account tried from
    // many addresses; the second is skipped for an unknown mail, which has id 0.
    if (!signInFailuresByAddress_.IsBelowLimit(session->RemoteAddress(), now) ||
        (accountId != 0 && !mailFailuresByAccount_.IsBelowLimit(accountId, now))) {
        LogWarning("session {}: e-mail sign-in for {} not checked: too many failures", session->Id(), MaskEmail(mail));
        metrics_.signInsLimited.Add();
        co_return;
    }
    if (IsPasswordPoolFull()) {
        LogWarning("session {}: e-mail sign-in not queued: the password pool is full", session->Id());
        metrics_.signInsLimited.Add();
        co_return;
    }
    const Account* account = accountId ? Find(accountId) : nullptr;
    const PasswordCost cost{config_.pwhashOpsLimit, config_.pwhashMemLimitBytes};
    const bool isKnown = account && account->passwordHash;
    // Unknown addresses are verified against a dummy hash, made on the pool too: the network thread never hashes.
    const std::optional<std::string> known = isKnown ? account->passwordHash : std::nullopt;
    // Raised before the wait and lowered right after it. A return between the two would leave the
    // pool looking fuller for good.
    ++passwordJobs_;
    struct Outcome {
        bool matches = false;
        std::optional<std::string> rehash;
    };
    // Runs on a pool thread, so it works on copies alone and does not touch accounts_.
    std::function<Outcome()> verify = [known, password, cost, isKnown]() {
        const std::string stored = known ? *known : DummyPasswordHash(cost);
        Outcome result;
        // VerifyPassword stands before isKnown: the other way round, an unknown address would skip
        // the slow check and be answered sooner.
        result.matches = VerifyPassword(stored, password) && isKnown;
        // The plain password is at hand only during a sign-in, so a hash that no longer fits the
        // configured cost is replaced at this point.
        if (result.matches && PasswordNeedsRehash(stored, cost)) result.rehash = HashPassword(password, cost);
        return result;
    };
    const Outcome outcome = co_await RunOn(passwordPool_.get_executor(), std::move(verify));
    --passwordJobs_;
    // Looked up again by id: the pointer from before the wait is not relied on.
    Account* signedIn = accountId ? Find(accountId) : nullptr;
    if (!outcome.matches || !signedIn) {
        signInFailuresByAddress_.Add(session->RemoteAddress(), ServerContext::Now());
        // An unknown mail has no account to count against, so only the network address is charged.
        if (accountId) mailFailuresByAccount_.Add(accountId, ServerContext::Now());
        LogInfo("session {}: e-mail sign-in for {} failed", session->Id(), MaskEmail(mail));
        metrics_.signInsRejected.Add();
        session->Send(Rejected());
        co_return;
    }
    if (outcome.rehash) {
        signedIn->passwordHash = *outcome.rehash;
        store_.Submit([id = accountId, hash = *outcome.rehash](Store& s) { s.SetPasswordHash(id, hash); }, nullptr);
    }
    metrics_.signInsAccepted.Add();
    if (!session->IsOpen()) co_return;
    if (!co_await SignIn(session, *signedIn)) co_return;
    session->Send(UserInfo(*signedIn));
}

asio::awaitable<void> Accounts::On(SessionPtr session, const RegByMailRequest& request) {
    // Registration extends the account signed in on this connection; a session without one is
    // refused.
    Account* account = Find(session->AccountId());
    if (!account) {
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected());
        co_return;
    }
    const std::optional<Token> token = ParseHexToken(request.oldPass);
    if (!token || !SameHash(account->tokenHash, HashToken(*token))) {
        LogInfo("account {}: e-mail registration refused: not this device's token", account->id);
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected());
        co_return;
    }
    if (account->email) {
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected());
        co_return;
    }
    const std::optional<std::u16string> name = CheckDisplayName(request.name);
    const std::string mail = NormaliseEmail(Utf16ToUtf8(request.mail));
    const std::string password = PasswordBytes(request.newPass);
    // These are faults of the input, told to the app as 3 before any hashing is done.
    if (!name || !IsAcceptableEmail(mail) || password.size() < shortestPassword || password.size() > longestPassword) {
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected(3));
        co_return;
    }
    if (accountByEmail_.contains(mail)) {
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected(2));
        co_return;
    }
    if (IsPasswordPoolFull()) {
        LogWarning("account {}: e-mail registration refused: the password pool is full", account->id);
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected());
        co_return;
    }
    // Copied because account is not used past the first co_await; it is found again by id
    // afterwards.
    const int32_t accountId = account->id;
    const PasswordCost cost{config_.pwhashOpsLimit, config_.pwhashMemLimitBytes};
    ++passwordJobs_;
    std::function<std::optional<std::string>()> makeHash = [password, cost]() { return HashPassword(password, cost); };
    const std::optional<std::string> hash = co_await RunOn(passwordPool_.get_executor(), std::move(makeHash));
    --passwordJobs_;
    // The address may have been taken while the hash was being made.
    if (!hash || accountByEmail_.contains(mail)) {
        metrics_.mailRegistrationsRefused.Add();
        // 2 when the hash was made but the address is taken by now, 0 when hashing itself failed.
        session->Send(Rejected(hash ? 2 : 0));
        co_return;
    }
    accountByEmail_[mail] = accountId;  // reserved now, so a second registration sees it taken
    const std::string nameText = Utf16ToUtf8(*name);
    StoreWorker::Work save = [accountId, nameText, mail, hash](Store& s) {
        s.SetEmailAccount(accountId, nameText, mail, *hash);
    };
    const bool committed = co_await store_.Run(std::move(save));
    Account* registered = Find(accountId);
    if (!committed || !registered) {
        // Undoes the reservation; otherwise the address would stay taken with no registration
        // behind it.
        accountByEmail_.erase(mail);
        metrics_.mailRegistrationsRefused.Add();
        session->Send(Rejected());
        co_return;
    }
    registered->name = *name;
    registered->email = mail;
    registered->passwordHash = *hash;
    LogInfo("account {}: registered e-mail {}", accountId, MaskEmail(mail));
    metrics_.mailRegistrationsAccepted.Add();
    session->Send(UserInfo(*registered));
}

asio::awaitable<void> Accounts::On(SessionPtr session, const ChangePlayerNameRequest& request) {
    Account* account = Find(session->AccountId());
    if (!account) co_return;
    const std::optional<std::u16string> name = CheckDisplayName(request.login);
    if (request.userID != account->id || !name) {
        // Only a foreign id counts against the session, not an unacceptable name. Either way the
        // answer is 0, 0, followed by the user info with the name unchanged.
        if (request.userID != account->id) session->CountRefused("name change for another account");
        session->Send(ChangePlayerNameMessage{0, 0});
        session->Send(UserInfo(*account));
        co_return;
    }
    const int32_t accountId = account->id;
    StoreWorker::Work rename = [accountId, text = Utf16ToUtf8(*name)](Store& s) { s.SetName(accountId, text); };
    const bool committed = co_await store_.Run(std::move(rename));
    Account* renamed = Find(accountId);
    if (!renamed) co_return;
    if (!committed) {
        session->Send(ChangePlayerNameMessage{0, 0});
        session->Send(UserInfo(*renamed));
        co_return;
    }
    renamed->name = *name;
    session->Send(ChangePlayerNameMessage{1, accountId});
}

asio::awaitable<void> Accounts::On(SessionPtr session, const GetAvatarHashRequest&) {
    const int64_t token = NewUploadToken();
    // A session that is not signed in also gets a token, but it is not stored, so TakeUploadToken
    // has no entry for it.
    if (session->IsSignedIn()) {
        // Beyond the hourly count the token still goes out (the app waits for one) but uploads are refused.
        const bool isOverLimit = !uploadTokensIssued_.TryAdd(session->AccountId(), ServerContext::Now());
        // One token per account: a new one replaces the last. The eleventh in an hour is stored
        // with the mark that leads StorePicture to refuse the upload.
        uploadTokens_[session->AccountId()] = UploadToken{token, ServerContext::Now(), isOverLimit};
    }
    session->Send(GetAvatarHashMessage{token});
    co_return;
}

asio::awaitable<void> Accounts::On(SessionPtr session, const AddNewWordRequest& request) {
    // The word is tested first so that an unsuitable one takes none of the 20 places.
    if (!IsSuggestableWord(request.word) || !suggestionsByAccount_.TryAdd(session->AccountId(), ServerContext::Now()))
        co_return;
    store_.Submit([word = Utf16ToUtf8(request.word), id = session->AccountId(),
                   now = ServerContext::UnixNow()](Store& s) { s.AddWordSuggestion(word, id, now); },
                  nullptr);
    co_return;
}

}  // namespace LettrixServer
