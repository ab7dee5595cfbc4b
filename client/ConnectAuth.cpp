// The connection and sign-in task: it finds the server's port, connects on the connector's
// worker, signs in (an e-mail account, else the stored credential digest, else a new account),
// has the version checked, rejoins a table left by a lost connection, then proves the
// connection with pings and rebuilds it when they go unanswered. Also the sign-in,
// registration and sign-out operations of the account menus.
//
// The two credentials ("Password", "PasswordHash") live only in the platform's credential
// store (a 0600 file) and never reach a log line.
#include "client/ClientLogic.h"
#include "client/ValidMail.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include "connector/PacketAuthByHashOutput.h"
#include "connector/PacketAuthByMailOutput.h"
#include "connector/PacketAutoregOutput.h"
#include "connector/PacketCheckClientVersionOutput.h"
#include "connector/PacketFriendsGetOutput.h"
#include "connector/PacketGetMoveTimeOutput.h"
#include "connector/PacketPingOutput.h"
#include "connector/PacketRegByMailOutput.h"
#include "connector/PacketTableReconnectOutput.h"
#include "connector/SocketConnector.h"

#include "platform/DataFolder.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

#include <array>
#include <charconv>
#include <cmath>

namespace LettrixClient {
namespace {

namespace TableID = LettrixGame::TableID;
namespace VersionInfo = LettrixGame::VersionInfo;
using LettrixGame::Lettrix;
using Platform::NextFrame;
using Platform::WaitForSeconds;
using Platform::WaitUntil;

constexpr double connectWait = 3;
constexpr double signInWait = 5;
constexpr double pingWait = 5;
constexpr double pingInterval = 3;
constexpr double connectionAge = 300;
// The server's verdict on the version, never timed in the described flow: without one the
// task would hang for good, so it then counts as a lost connection.
constexpr double versionWait = 15;
constexpr std::int32_t testPort = 7272;

// The messages that end the wait for each request's answer.
constexpr std::array signInAnswers = {LettrixGame::PACKET_USER_INFO, LettrixGame::PACKET_CHECK_PROFILE_DATA};
constexpr std::array pingAnswer = {LettrixGame::PACKET_PING};
constexpr std::array versionAnswer = {LettrixGame::PACKET_CHECK_CLIENT_VERSION};
// The rejoin of the last run's table: the table itself, or its end (END_GAME, then DELETE_TABLE).
constexpr std::array storedTableAnswers = {LettrixGame::PACKET_FULL_TABLE_INFO, LettrixGame::PACKET_END_GAME,
                                           LettrixGame::PACKET_DELETE_TABLE, LettrixGame::PACKET_TABLE_NOT_FOUND};
constexpr double storedTableWait = 15;

constexpr bool IsCredential(std::string_view key) {
    return key == "Password" || key == "PasswordHash";
}

}  // namespace

// The version text read as a 32-bit float, times 100 in 32-bit float, truncated: "1.17" gives 116.
std::int32_t VersionNumber(std::string_view text) {
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    const float scaled = value * 100.0f;
    return std::isfinite(scaled) ? static_cast<std::int32_t>(scaled) : 0;
}

// An older app kept the credentials among the ordinary settings: they move to the credential
// store (unless it already holds newer ones) and leave the settings file.
void MigrateCredentials(Platform::SettingsStore* settings, Platform::CredentialStore* credentials) {
    if (settings == nullptr) return;
    for (const char* key : {"Password", "PasswordHash"}) {
        if (!settings->HasKey(key)) continue;
        if (credentials != nullptr && !credentials->Has(key)) credentials->Set(key, settings->GetString(key, u""));
        settings->DeleteKey(key);
        Platform::Log::Info(std::string("a credential was moved out of the settings file: ") + key);
    }
}

bool ClientLogic::IsConnected() const {
    return sConnector && sConnector->IsConnected();
}

bool ClientLogic::HasStored(std::string_view key) const {
    const Platform::Services& services = GetWorld().GetServices();
    if (IsCredential(key)) return services.credentials != nullptr && services.credentials->Has(key);
    return services.settings != nullptr && services.settings->HasKey(key);
}

std::u16string ClientLogic::StoredCredential(std::string_view key) const {
    const Platform::CredentialStore* credentials = GetWorld().GetServices().credentials;
    return credentials != nullptr && credentials->Has(key) ? credentials->Get(key) : std::u16string();
}

void ClientLogic::DeleteLocalAvatar() {
    Platform::DataFolder* folder = GetWorld().GetServices().dataFolder;
    if (folder != nullptr && folder->Exists("/UserAvatar.jpg") && !folder->Delete("/UserAvatar.jpg"))
        Platform::Log::Debug("Exception");
}

void ClientLogic::StoreSignedInUser() {
    Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    if (settings == nullptr) return;
    settings->SetInt("UserID", Lettrix::userID);
    settings->SetString("UserName", Lettrix::userName.value_or(u""));
    settings->SetInt("UserLikes", Lettrix::playerLikes);
    settings->SetInt("UserExp", Lettrix::userExp);
    settings->SetString("UserRank", Lettrix::playerRank.value_or(u""));
}

void ClientLogic::GoOnline() {
    // One connection task at a time: a second one would fight the first over the connector.
    if (isConnectTaskRunning_) return;
    const Platform::Services& services = GetWorld().GetServices();
    MigrateCredentials(services.settings, services.credentials);
    serverAddress_ = ReadServerAddress(services.configFolder != nullptr ? services.configFolder : services.dataFolder);
    StartTask(ConnectAuth());
}

Platform::Task ClientLogic::RefreshPort() {
    Platform::HttpClient* http = GetWorld().GetServices().http;
    if (http == nullptr) co_return;
    const Platform::HttpResponse list = co_await http->Get(serverAddress_.webAddress + "/slist.txt");
    if (!list.IsOk()) co_return;
    if (const std::optional<std::int32_t> port = ParsePortList(list.body)) {
        Lettrix::port = *port;
        Platform::Log::Debug("Received port = " + std::to_string(*port));
    }
}

Platform::Task ClientLogic::RejoinTable() {
    Platform::Log::Error("TABLE_RECONNECT");
    Platform::Log::Error("TableID = " + std::to_string(tableID));
    if (tableID <= TableID::None || !sConnector) co_return;
    std::int32_t user = 0;
    user = Lettrix::userID;
    sConnector->Send(LettrixGame::PacketTableReconnectOutput(user, tableID));
    co_await WaitForSeconds{2};
    if (sConnector) sConnector->Send(LettrixGame::PacketGetMoveTimeOutput(tableID));
    co_await WaitForSeconds{1};
}

// The table this app played at when it was closed (the stored "TableID"), asked for once per
// controller after its sign-in: the server gives it back, and the frame loop takes the app to
// the board; the move clock is asked for once the board is up (its start resets the clock). A
// table that is over or unknown is forgotten without a word (the decoders of the answers reset
// the numbers; the frame loop drops the stored one).
Platform::Task ClientLogic::ResumeStoredTable() {
    Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    const std::int32_t stored = settings != nullptr ? settings->GetInt("TableID", 0) : 0;
    if (stored <= TableID::None) {
        hasAskedForStoredTable_ = true;
        co_return;
    }
    Platform::Log::Info("rejoining the table of the last run: " + std::to_string(stored));
    tableID = stored;  // the table this client plays at, as far as the server knows
    std::shared_ptr<ServerAnswers::Wait> answer;
    co_await Ask(LettrixGame::PacketTableReconnectOutput(Lettrix::userID, stored), storedTableAnswers, storedTableWait,
                 answer);
    if (!answer->IsAnswered()) co_return;  // asked again after the next sign-in
    hasAskedForStoredTable_ = true;
    if (answer->Answer() != LettrixGame::PACKET_FULL_TABLE_INFO) {
        tableID = TableID::None;
        ForgetStoredTable();
        co_return;
    }
    const double start = GetWorld().Time().gameSeconds;
    co_await WaitUntil{[this, start] {
        const bool isBoardUp = IsOnScreen(gameScene) && !(op && !op->isDone) && FindGameScreen() != nullptr;
        return isBoardUp || GetWorld().Time().gameSeconds - start > storedTableWait;
    }};
    if (sConnector && IsOnScreen(gameScene)) sConnector->Send(LettrixGame::PacketGetMoveTimeOutput(tableID));
}

Platform::Task ClientLogic::ConnectAuth() {
    isConnectTaskRunning_ = true;
    struct EndMark {
        bool& isRunning;
        ~EndMark() { isRunning = false; }
    } endMark{isConnectTaskRunning_};
    const auto now = [this] { return GetWorld().Time().gameSeconds; };

    noConnection = true;
    co_await NextFrame{};
    double stime = now();
    for (;;) {
        // LOOP
        bool isOtherDevice = false, isRejected = false;
        isOtherDevice = std::exchange(Lettrix::connectFromOtherDevice, false);
        isRejected = std::exchange(Lettrix::inCorrectProfile, false);
        if (isOtherDevice) {
            DeactivateAllWindows();
            connectOtherDevice.SetActive(true);
            if (sConnector) sConnector->Kill();
            noConnection = true;
            co_return;
        }
        if (isRejected) {
            if (mainMenu.IsShowing()) {
                DeleteLocalAvatar();
                Lettrix::userAvatar.reset();
                if (Platform::SettingsStore* settings = GetWorld().GetServices().settings) {
                    settings->DeleteKey("UserID");
                    settings->DeleteKey("Mail");
                }
                if (sConnector) sConnector->Kill();
            } else {
                ShowMessage(u"Неверный логин или пароль");
            }
        }
        if (!IsConnected() || now() - stime > connectionAge) {
            if (serverAddress_.useTls && serverAddress_.tlsPort) {
                // The port list names the plain ports only; the TLS port is a setting.
                Lettrix::port = *serverAddress_.tlsPort;
            } else if (testOnLocalServer) {
                Lettrix::port = testPort;
            } else {
                co_await RefreshPort();
            }
            // CONNECT
            stime = now();
            Lettrix::isLoggedIn = false;
            if (!sConnector) {
                LettrixGame::ConnectorSettings settings;
                settings.host = serverAddress_.host;
                settings.pauseAfterFrame = std::chrono::milliseconds(serverAddress_.receivePauseMs);
                settings.webAddress = LettrixGame::Utf8ToUtf16(serverAddress_.webAddress).value_or(settings.webAddress);
                settings.useTls = serverAddress_.useTls;
                settings.tlsCaFile = serverAddress_.tlsCaFile;
                settings.onMessage = GetWorld().GetServices().wakeFrameLoop;  // a resting app wakes at once
                sConnector = std::make_unique<LettrixGame::SocketConnector>(settings);
            }
            sConnector->Start();  // ends the previous worker first
            co_await NextFrame{};
            const double startTime = now();
            co_await WaitUntil{[&] { return IsConnected() || now() - startTime > connectWait; }};
            Platform::Log::Debug(std::string("Connected = ") + (IsConnected() ? "True" : "False") + " (MT)");
            if (!IsConnected() && !hasToldOffline_ && IsOnScreen(menuScene)) {
                hasToldOffline_ = true;
                ShowMessage(u"Сервер не отвечает: игра без сети");
            }
        }
        // CONNECTED
        if (IsConnected() && !Lettrix::isLoggedIn) {
            Platform::Log::Debug("TryToAuth");
            DeleteLocalAvatar();
            if (HasStored("Mail") && HasStored("Password")) {
                co_await AuthByMail();
            } else if (HasStored("UserID") && HasStored("PasswordHash")) {
                co_await AuthByHash();
            } else {
                co_await AutoReg();
            }
            if (Lettrix::isLoggedIn) {
                co_await CheckVersion();
                const std::int32_t verdict = Lettrix::versionInfo;
                if (verdict == VersionInfo::UpdateRequired) {
                    Platform::Log::Error("NeedUnpdate");
                    DeactivateAllWindows();
                    oldVersion.SetActive(true);
                    blockRect.SetActive(true);
                    if (sConnector) sConnector->Kill();
                    noConnection = true;
                    co_return;
                }
                if (verdict == VersionInfo::Unknown) {
                    Platform::Log::Error("NoVersionVerdict");
                    noConnection = true;
                    if (sConnector) sConnector->Kill();
                    continue;
                }
                Platform::Log::Debug("UserName " + LettrixGame::Utf16ToUtf8(Lettrix::userName.value_or(u"")));
                if (IsOnScreen(gameScene)) co_await RejoinTable();
                else if (!hasAskedForStoredTable_) co_await ResumeStoredTable();
            }
        }
        // FORM SIGN-IN
        if (logInByMail) {
            co_await LogInMail();
            logInByMail = false;
        }
        // PING
        Lettrix::pingIsDone = false;
        if (IsConnected()) {
            Platform::Log::Warning("WaitForPing");
            std::shared_ptr<ServerAnswers::Wait> pong;
            co_await Ask(LettrixGame::PacketPingOutput(), pingAnswer, pingWait, pong);
        }
        // EVALUATE
        if ((Lettrix::pingIsDone || regByMailMenu.IsShowing()) && Lettrix::isLoggedIn && IsConnected()) {
            noConnection = false;
            stime = now();
            co_await WaitForSeconds{pingInterval};
        } else {
            Platform::Log::Error("NoPingFromServer");
            noConnection = true;
            if (sConnector) sConnector->Kill();
        }
    }
}

Platform::Task ClientLogic::Ask(const LettrixGame::PacketBaseOutput& request,
                                std::span<const LettrixGame::PacketTypeID> answers, double seconds,
                                std::shared_ptr<ServerAnswers::Wait>& wait) {
    // Opened before the request goes out: the answer is applied in a later frame at the earliest.
    wait = answers_.Open(answers);
    if (sConnector) sConnector->Send(request);
    const double start = GetWorld().Time().gameSeconds;
    // Named, not a temporary of the co_await: GCC 12 destroys a lambda made inside a co_await
    // expression twice, and the captured wait would be released once too often (freed while the
    // caller still holds it).
    WaitUntil answered{
        [this, wait, start, seconds] { return wait->IsAnswered() || GetWorld().Time().gameSeconds - start > seconds; }};
    co_await answered;
}

Platform::Task ClientLogic::SignIn(const LettrixGame::PacketBaseOutput& request, bool& isSignedIn) {
    Lettrix::isLoggedIn = false;
    Lettrix::newUserInfo = false;
    std::shared_ptr<ServerAnswers::Wait> answer;
    co_await Ask(request, signInAnswers, signInWait, answer);
    isSignedIn = std::exchange(Lettrix::newUserInfo, false);
}

Platform::Task ClientLogic::AuthByHash() {
    Platform::Log::Debug("ByHash");
    const Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    const std::int32_t user = settings != nullptr ? settings->GetInt("UserID", 0) : 0;
    const std::u16string name = settings != nullptr ? settings->GetString("UserName", u"") : u"";
    bool isSignedIn = false;
    co_await SignIn(LettrixGame::PacketAuthByHashOutput(user, name, StoredCredential("PasswordHash")), isSignedIn);
    waitWindow.SetActive(false);
    if (!isSignedIn) co_return;
    StoreSignedInUser();
    if (sConnector) sConnector->Send(LettrixGame::PacketFriendsGetOutput());
}

Platform::Task ClientLogic::AuthByMail() {
    Platform::Log::Debug("ByMail");
    const Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    const std::u16string mail = settings != nullptr ? settings->GetString("Mail", u"") : u"";
    bool isSignedIn = false;
    co_await SignIn(LettrixGame::PacketAuthByMailOutput(mail, StoredCredential("Password"), 1), isSignedIn);
    waitWindow.SetActive(false);
    if (!isSignedIn) co_return;
    Platform::Log::Debug(LettrixGame::Utf16ToUtf8(Lettrix::userName.value_or(u"")));
    StoreSignedInUser();
    if (sConnector) sConnector->Send(LettrixGame::PacketFriendsGetOutput());
}

Platform::Task ClientLogic::AutoReg() {
    const Platform::Services& services = GetWorld().GetServices();
    if (services.settings != nullptr) services.settings->DeleteAll();
    if (services.credentials != nullptr) services.credentials->DeleteAll();
    DeleteLocalAvatar();
    Platform::Log::Debug("AutoReg");
    // The new account's number and digest come first, then its data signs it in.
    bool isRegistered = false;
    co_await SignIn(LettrixGame::PacketAutoregOutput(u"ru", 0), isRegistered);
    if (!isRegistered) {
        ShowMessage(u"Авторизация не удалась");
        co_return;
    }
    StoreSignedInUser();
    if (services.credentials != nullptr && Lettrix::passwordHash)
        services.credentials->Set("PasswordHash", *Lettrix::passwordHash);
}

Platform::Task ClientLogic::CheckVersion() {
    const std::int32_t version = VersionNumber(bundleVersion);
    Platform::Log::Debug("VersionToSend = " + std::to_string(version));
    // A verdict from an earlier connection says nothing about this one.
    Lettrix::versionInfo = VersionInfo::Unknown;
    std::shared_ptr<ServerAnswers::Wait> verdict;
    co_await Ask(LettrixGame::PacketCheckClientVersionOutput(version), versionAnswer, versionWait, verdict);
}

void ClientLogic::LogIn() {
    logInByMail = true;
}

Platform::Task ClientLogic::LogInMail() {
    ShowMessage(u"Идет авторизация...");
    Platform::Log::Debug("ByMail");
    const std::u16string mail = Lettrix::regMail.value_or(u"");
    const std::u16string password = Lettrix::regPass.value_or(u"");
    const bool wasSignedIn = Lettrix::isLoggedIn;
    bool isSignedIn = false;
    co_await SignIn(LettrixGame::PacketAuthByMailOutput(mail, password, 1), isSignedIn);
    waitWindow.SetActive(false);
    if (isSignedIn) {
        Lettrix::userAvatar.reset();
        const Platform::Services& services = GetWorld().GetServices();
        if (services.settings != nullptr) services.settings->SetString("Mail", mail);
        if (services.credentials != nullptr) services.credentials->Set("Password", password);
        StoreSignedInUser();
        if (sConnector) sConnector->Send(LettrixGame::PacketFriendsGetOutput());
        logInMenu.SetActive(false);
        mainMenu.SetActive(true);
        ShowMessage(u"Авторизация успешна");
    } else {
        // The account in use stays: neither a rebuilt connection nor a discarded account.
        Lettrix::isLoggedIn = wasSignedIn;
        Lettrix::inCorrectProfile = false;
        ShowMessage(u"Авторизация не удалась");
    }
    co_await NextFrame{};
}

void ClientLogic::RegByMail() {
    StartTask(RegMail());
}

Platform::Task ClientLogic::RegMail() {
    const std::optional<std::u16string> name = Lettrix::regName, mail = Lettrix::regMail, password = Lettrix::regPass,
                                        confirmation = Lettrix::regConfPass;
    const bool isFilled = name && !name->empty() && mail && !mail->empty() && password && !password->empty();
    if (password != confirmation || !isFilled || !ValidMail::IsValidEmail(mail)) {
        ShowMessage(u"Введенные данные не допустимы");
        co_await NextFrame{};
        co_return;
    }
    Lettrix::regFail = false;
    Lettrix::newUserInfo = false;
    const bool wasSignedIn = Lettrix::isLoggedIn;
    ShowMessage(u"Форма регистрации отправлена");
    std::shared_ptr<ServerAnswers::Wait> answer;
    co_await Ask(LettrixGame::PacketRegByMailOutput(*name, *mail, StoredCredential("PasswordHash"), *password),
                 signInAnswers, signInWait, answer);
    const bool isRegistered = Lettrix::isLoggedIn && Lettrix::newUserInfo && !Lettrix::regFail;
    const std::string outcome = std::string("Loged ") + (Lettrix::isLoggedIn ? "True" : "False") + " NewInfo " +
                                (Lettrix::newUserInfo ? "True" : "False") + " Fail " +
                                (Lettrix::regFail ? "True" : "False");
    if (isRegistered) {
        Lettrix::userAvatar.reset();
        Lettrix::newUserInfo = false;
    } else {
        // A refusal comes as "sign-in data rejected"; the account in use is still good, and
        // the connection loop must not throw it away.
        Lettrix::inCorrectProfile = false;
        Lettrix::isLoggedIn = wasSignedIn;
    }
    if (isRegistered) {
        ShowMessage(u"Регистрация успешна");
        Platform::Log::Debug("Saving");
        const Platform::Services& services = GetWorld().GetServices();
        if (services.settings != nullptr) services.settings->SetString("Mail", *mail);
        if (services.credentials != nullptr) services.credentials->Set("Password", *password);
        StoreSignedInUser();
        regByMailMenu.SetActive(false);
        mainMenu.SetActive(true);
    } else {
        ShowMessage(u"Ошибка регистрации");
        Platform::Log::Debug(outcome);
        Platform::Log::Debug("RegError");
    }
    co_await NextFrame{};
}

void ClientLogic::LogOut() {
    if (sConnector) sConnector->Kill();
    sConnector.reset();
    noConnection = true;
    Lettrix::isLoggedIn = false;
    Lettrix::inCorrectProfile = true;
    Lettrix::userName = u"";
    Lettrix::friendsCount = 0;
    Lettrix::userAvatar.reset();
    if (Platform::SettingsStore* settings = GetWorld().GetServices().settings) {
        settings->DeleteKey("UserID");
        settings->DeleteKey("UserName");
    }
    logOut.SetActive(false);
    mainMenu.SetActive(true);
}

void ClientLogic::SetUserName(const std::u16string& text) {
    Lettrix::regName = text;
}
void ClientLogic::SetMail(const std::u16string& text) {
    Lettrix::regMail = text;
}
void ClientLogic::SetPassword(const std::u16string& text) {
    Lettrix::regPass = text;
}
void ClientLogic::ConfirmPassword(const std::u16string& text) {
    Lettrix::regConfPass = text;
}

}  // namespace LettrixClient
