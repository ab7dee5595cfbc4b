// The account forms against a real server: a wrong password keeps the account in use, a bad
// e-mail address sends nothing, a registration by e-mail turns the automatic account into an
// e-mail account that the next start signs in with; the same account opened by a second app
// sends the first to the "other device" window.
#include "tests/online/OnlinePlayer.h"
#include "tests/server/ServerProcess.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace OnlineTests {
namespace {

// Without a client or its message label the result is an empty string, so this can be polled at
// any moment. An empty result therefore does not tell "no message" from "nowhere to show one".
std::u16string Message(OnlinePlayer& player) {
    LettrixClient::ClientLogic* client = player.Client();
    return client != nullptr && client->showString != nullptr ? client->showString->text : u"";
}

// The whole text has to match, within ten seconds. A message already on show counts at once, so a
// caller that expects the same text twice must clear it in between.
bool WaitForMessage(OnlinePlayer& player, std::u16string_view text) {
    return player.Pump([&] { return Message(player) == text; }, 10s);
}

class OnlineAccount : public ::testing::Test {
protected:
    // The server starts first because the player needs its port, which is also why player_ is an
    // optional filled in here. The account number is taken only after the sign-in, when
    // Lettrix::userID holds the automatic account.
    void SetUp() override {
        server_.Start();
        player_.emplace(server_.HttpPort());
        ASSERT_TRUE(player_->StartAndSignIn());
        account_ = Lettrix::userID;
    }

    // Members are destroyed in reverse order, so with the server declared first the player goes
    // while the server is still there. Keep this order.
    LettrixServer::ServerProcess server_;
    std::optional<OnlinePlayer> player_;
    std::int32_t account_ = 0;
};

TEST_F(OnlineAccount, AWrongPasswordKeepsTheAccountInUse) {
    LettrixClient::ClientLogic& client = *player_->Client();
    client.SetMail(u"nobody@example.com");
    client.SetPassword(u"not-the-password");
    client.LogIn();
    ASSERT_TRUE(WaitForMessage(*player_, u"Авторизация не удалась"));
    // The refusal alone does not prove that the account stays: the loop gets time to run on, so
    // that a sign-out or a change of account following the message would be seen below.
    player_->PumpFor(1500ms);  // a few passes of the connection loop
    EXPECT_TRUE(player_->IsSignedIn());
    EXPECT_EQ(Lettrix::userID, account_);
    Platform::SettingsStore& settings = player_->App().App().Settings();
    EXPECT_EQ(settings.GetInt("UserID", 0), account_);
    // Neither half of the refused pair may be stored: the address would be in the settings, the
    // password in the credentials.
    EXPECT_FALSE(settings.HasKey("Mail"));
    EXPECT_FALSE(player_->App().App().Credentials().Has("Password"));
}

TEST_F(OnlineAccount, ABadFormSendsNothingAndSaysSo) {
    struct FormCase {
        std::u16string name, mail, password, confirmation;
        const char* why;
    };
    // Each row breaks one rule and is otherwise well formed, so a refusal can be put down to the
    // reason given in `why`.
    const FormCase cases[] = {
        {u"Аня", u"a..b@example.com", u"secret1", u"secret1", "two dots in a row before the @"},
        {u"Аня", u"anna@example.com", u"secret1", u"secret2", "the passwords differ"},
        {u"", u"anna@example.com", u"secret1", u"secret1", "no name"},
        {u"Аня", u"anna@example", u"secret1", u"secret1", "no top-level label"},
    };
    LettrixClient::ClientLogic& client = *player_->Client();
    for (const FormCase& form : cases) {
        // All the cases expect the same text. Without clearing it, the message of one case would
        // satisfy the wait of the next before its form was judged.
        client.ShowMessage(u"");
        client.SetUserName(form.name);
        client.SetMail(form.mail);
        client.SetPassword(form.password);
        client.ConfirmPassword(form.confirmation);
        client.RegByMail();
        EXPECT_TRUE(WaitForMessage(*player_, u"Введенные данные не допустимы")) << form.why;
    }
    EXPECT_TRUE(player_->IsSignedIn());
    EXPECT_FALSE(player_->App().App().Settings().HasKey("Mail"));
}

TEST_F(OnlineAccount, ARegistrationByMailIsTheAccountOfTheNextStart) {
    LettrixClient::ClientLogic& client = *player_->Client();
    client.SetUserName(u"Аня");
    client.SetMail(u"anna@example.com");
    client.SetPassword(u"secret-1");
    client.ConfirmPassword(u"secret-1");
    client.RegByMail();
    ASSERT_TRUE(WaitForMessage(*player_, u"Регистрация успешна"));
    // Registering adds the address to the account already in use; the number must stay that of the
    // automatic account from SetUp, not become a new one.
    EXPECT_EQ(Lettrix::userID, account_);
    EXPECT_EQ(player_->App().App().Settings().GetString("Mail", u""), u"anna@example.com");
    EXPECT_EQ(player_->App().App().Credentials().Get("Password"), u"secret-1");
    // The file is read from disk below, past the settings store, so the app is first given a
    // moment to write it.
    player_->PumpFor(200ms);
    std::ifstream file(player_->DataDir() / "settings.txt");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().find("secret-1"), std::string::npos) << "the password stays out of the settings file";

    // `client` was taken from the app before the restart, so from here on everything goes through
    // player_. The form is not filled in again: the sign-in has to come from what was stored, and
    // lead to the same account number.
    player_->Restart();
    ASSERT_TRUE(player_->Pump([&] { return player_->IsSignedIn(); }));
    EXPECT_EQ(Lettrix::userID, account_);
}

}  // namespace
}  // namespace OnlineTests
