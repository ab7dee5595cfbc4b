// The online client's small pieces on their own: the e-mail check, the port list, the version
// number, the server settings file and the move of old credentials out of the settings file.
#include "client/ClientLogic.h"
#include "client/ServerAddress.h"
#include "client/ValidMail.h"

#include "tests/server/TempDir.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace OnlineTests {
namespace {

using LettrixClient::ValidMail;

// One row of the table below. `why` is streamed into the failure message, so a wrong verdict is
// reported by its reason and not by the address.
struct MailCase {
    std::u16string address;
    bool isValid;
    const char* why;
};

// What the check is described to accept: a quoted local part, or letters, digits and the listed
// symbols without two dots in a row that starts and ends with a letter or digit; "@"; an IPv4
// address in brackets or dot-separated labels ending in 2 to 24 letters; letter case ignored;
// an international domain through its ASCII form.
const MailCase mailCases[] = {
    {u"ivan.petrov@example.ru", true, "plain"},
    {u"IVAN@EXAMPLE.RU", true, "letter case is ignored"},
    {u"a@b.cd", true, "shortest top-level label"},
    {u"a@b.abcdefghijklmnopqrstuvwx", true, "top-level label of 24 letters"},
    {u"a@b.abcdefghijklmnopqrstuvwxy", false, "top-level label of 25 letters"},
    {u"a@b.c", false, "top-level label of one letter"},
    {u"a@b.c1", false, "top-level label with a digit"},
    {u"d.j@server1.mail.example.com", true, "several labels"},
    {u"j.@server1.example.com", false, "local part ends with a dot"},
    {u".j@example.com", false, "local part starts with a dot"},
    {u"j..s@example.com", false, "two dots in a row before the @"},
    {u"js@example..com", false, "two dots in a row in the domain"},
    {u"js#internal@example.com", true, "a listed symbol inside"},
    {u"j!#$%&'*+/=?^`{}|~-_s@example.com", true, "every listed symbol inside"},
    {u"js*@example.com", false, "local part ends with a symbol"},
    {u"j s@example.com", false, "a space"},
    {u"j_9@[129.126.118.1]", true, "IPv4 address in brackets"},
    {u"j@[1.2.3]", false, "three parts of an address"},
    {u"j@[1234.1.1.1]", false, "four digits in a part"},
    {u"\"j s\"@example.com", true, "quoted local part"},
    {u"\"j\\\"s\"@example.com", false, "no quote inside the quotes, escaped or not"},
    {u"\"js\"@[10.0.0.1]", true, "quoted local part and an address"},
    {u"\"\"@example.com", false, "empty quotes"},
    {u"иван@пример.рф", false, "a local part starts with a Latin letter or digit"},
    {u"aиванz@пример.com", true, "other letters inside the local part, an international domain"},
    {u"js@пример.com", true, "an international label through its ASCII form"},
    {u"js@пример.рф", false, "the ASCII form of the top-level label (xn--p1ai) is not letters only"},
    {u"js@-пример.com", false, "a label that has no ASCII form (a leading hyphen)"},
    {u"js@example", false, "no top-level label"},
    {u"js.example.com", false, "no @"},
    {u"js@", false, "nothing after the @"},
    {u"@example.com", false, "nothing before the @"},
    {u"js@@example.com", false, "two @"},
    {u"", false, "empty"},
};

TEST(ValidMail, AcceptsAndRejectsTheDescribedAddresses) {
    // EXPECT and not ASSERT: one wrong row does not hide the verdicts on the rows after it.
    for (const MailCase& mailCase : mailCases)
        EXPECT_EQ(ValidMail::IsValidEmail(mailCase.address), mailCase.isValid) << mailCase.why;
    // No address at all is a different input from the empty string in the table, and it is refused
    // too.
    EXPECT_FALSE(ValidMail::IsValidEmail(std::nullopt));
    // The hex escape ends at "s" because that is not a hex digit; a letter from a to f in its
    // place would be read into the number. 0xD800 opens a surrogate pair that "s" cannot complete,
    // so the text is not valid UTF-16.
    EXPECT_FALSE(ValidMail::IsValidEmail(std::u16string(u"j\xD800s@example.com"))) << "a lone surrogate";
}

// An entry is a port, a space and a flag. Entries flagged 0 are passed over wherever they stand,
// and a list without a usable entry gives nullopt, not a port of 0.
TEST(PortList, TakesTheFirstEntryFlaggedOne) {
    EXPECT_EQ(LettrixClient::ParsePortList("7001 0\n7284 1\n"), 7284);
    // Two entries are flagged: the order in the list decides, not the higher number.
    EXPECT_EQ(LettrixClient::ParsePortList("7001 0\n7002 1\n7284 1\n"), 7002);
    EXPECT_EQ(LettrixClient::ParsePortList("7001 0\r7284 1\r"), 7284) << "any one separator";
    EXPECT_EQ(LettrixClient::ParsePortList("7284 1"), 7284) << "the last separator missing";
    EXPECT_EQ(LettrixClient::ParsePortList("7001 0\n7002 0\n"), std::nullopt);
    EXPECT_EQ(LettrixClient::ParsePortList(""), std::nullopt);
    // A web page in place of the list, as an HTTP server may send, holds no entry.
    EXPECT_EQ(LettrixClient::ParsePortList("<html>"), std::nullopt);
    // Ports end at 65535. Cut to 16 bits, 99999 would become 34463 and pass for a real port, so
    // the range has to be checked before any narrowing.
    EXPECT_EQ(LettrixClient::ParsePortList("99999 1\n"), std::nullopt) << "not a port";
}

TEST(VersionNumber, IsTheTextTimesAHundredInSinglePrecisionTruncated) {
    EXPECT_EQ(LettrixClient::VersionNumber("1.23"), 123);
    EXPECT_EQ(LettrixClient::VersionNumber("1.1"), 110);
    // The nearest float to 1.17 lies just below it, so the product is about 116.99999 and
    // truncation gives 116. Rounding would give 117 and a different version number from the same
    // text.
    EXPECT_EQ(LettrixClient::VersionNumber("1.17"), 116);
    EXPECT_EQ(LettrixClient::VersionNumber("1.0"), 100);
    // Text that is not a number counts as version 0; no error is raised.
    EXPECT_EQ(LettrixClient::VersionNumber("abc"), 0);
}

TEST(ServerAddress, DefaultsToLoopbackAndReadsTheSettingsFile) {
    const LettrixClient::ServerAddress defaults = LettrixClient::ParseServerAddress("");
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.webAddress, "http://127.0.0.1:8284");
    // One text with a comment line, spaces around "=", a comment after a value and a key the
    // parser does not know.
    const LettrixClient::ServerAddress read = LettrixClient::ParseServerAddress(
        "# ours\nhost = games.example.org\nweb_address = https://games.example.org/ # web\nother = 1\n");
    EXPECT_EQ(read.host, "games.example.org");
    // The closing slash goes along with the comment after it, while the "//" of the scheme stays.
    EXPECT_EQ(read.webAddress, "https://games.example.org");
}

TEST(ServerAddress, PassesOverWhatItCannotUse) {
    struct Case {
        const char* text;
        const char* host;
        int receivePauseMs;
    };
    // In the row with d.example the last line does not win, because it is commented out; that row
    // also has a tab before "=" and a CR LF line end.
    const Case cases[] = {
        {"just words\nhost = a.example\n", "a.example", 200},                   // a line without "=" is skipped
        {"host =\n", "127.0.0.1", 200},                                         // an empty value keeps the default
        {"host = a.example\nhost = b.example\n", "b.example", 200},             // the last line wins
        {"receive_pause_ms = 50\nreceive_pause_ms = 9999\n", "127.0.0.1", 50},  // a bad value keeps the earlier one
        {"  host\t= c.example\r\n# host = d.example\n", "c.example", 200},
        {"colour = blue\n[section]\n", "127.0.0.1", 200},  // unknown keys are ignored
    };
    for (const Case& c : cases) {
        // Adds the row's text to a failure of either check below; it lasts until the end of this
        // pass of the loop.
        SCOPED_TRACE(c.text);
        const LettrixClient::ServerAddress read = LettrixClient::ParseServerAddress(c.text);
        EXPECT_EQ(read.host, c.host);
        EXPECT_EQ(read.receivePauseMs, c.receivePauseMs);
    }
}

TEST(Credentials, AnOldSettingsFileIsMigratedAndCleaned) {
    LettrixServer::TempDir dir;
    Platform::SettingsStore settings(dir.Path() / "settings.txt");
    Platform::CredentialStore credentials(dir.Path() / "credentials");
    settings.SetString("PasswordHash", u"ABCDEF0123");
    settings.SetString("Password", u"secret");
    // Not a credential: the migration has to leave this key where it is.
    settings.SetInt("UserID", 42);
    LettrixClient::MigrateCredentials(&settings, &credentials);
    EXPECT_FALSE(settings.HasKey("PasswordHash"));
    EXPECT_FALSE(settings.HasKey("Password"));
    EXPECT_EQ(settings.GetInt("UserID", 0), 42);
    EXPECT_EQ(credentials.Get("PasswordHash"), u"ABCDEF0123");
    EXPECT_EQ(credentials.Get("Password"), u"secret");
    // The checks above ask the store object. What matters as well is the file on disk, so it is
    // written out and read back as plain text.
    settings.Save();
    std::ifstream file(dir.Path() / "settings.txt");
    std::stringstream text;
    text << file.rdbuf();
    // Searches for the values and not the key names, so a copy left under another key would be
    // found too.
    EXPECT_EQ(text.str().find("secret"), std::string::npos);
    EXPECT_EQ(text.str().find("ABCDEF"), std::string::npos);
}

TEST(Credentials, NewerStoredCredentialsWinOverOldSettings) {
    LettrixServer::TempDir dir;
    Platform::SettingsStore settings(dir.Path() / "settings.txt");
    Platform::CredentialStore credentials(dir.Path() / "credentials");
    // Both stores now hold the same key with different values, so the migration has to choose.
    credentials.Set("PasswordHash", u"NEW");
    settings.SetString("PasswordHash", u"OLD");
    LettrixClient::MigrateCredentials(&settings, &credentials);
    EXPECT_EQ(credentials.Get("PasswordHash"), u"NEW");
    // The old value is removed even though it was not used, so a later migration cannot pick it
    // up.
    EXPECT_FALSE(settings.HasKey("PasswordHash"));
}

}  // namespace
}  // namespace OnlineTests
