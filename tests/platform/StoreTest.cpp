// The settings store, the credential file and the data folder on a real temporary folder.
#include "TemporaryFolder.h"

#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

using namespace Platform;

namespace {

// Runs the settings store, the credential store and the data folder against real files, with a
// fresh temporary folder for each test or case. Many tests change a store, then open a second one
// on the same path, so that what they check has passed through the disk and not just through
// memory. WriteRaw plants bytes behind a store's back, and ModeOf reads a path's permission bits,
// leaving out the file type that stat packs into the same number.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Binary mode keeps the bytes exactly as given, and the unnamed stream closes at the end of the
// statement, so a store opened next sees the whole file.
void WriteRaw(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsStore, KeepsEachTypeAcrossASaveAndALoad) {
    TemporaryFolder folder;
    {
        SettingsStore settings(folder / "settings.txt");
        settings.SetInt("Lounches", 3);
        // Written as a subtraction because 2147483648 does not fit an int, so a plain -2147483648
        // would be a negated wider number.
        settings.SetInt("UserID", -2147483647 - 1);
        settings.SetFloat("TurnTime", 0.1f);
        // The line break and the percent sign would upset a file of one entry per line with %
        // escapes if they were written as they are.
        settings.SetString("UserName", u"Ёжик 100% \"в\nтумане\"");
        settings.SetString("Empty", u"");
        settings.SetString("key with spaces", u"x");
        ASSERT_TRUE(settings.Save());
    }
    const SettingsStore settings(folder / "settings.txt");
    EXPECT_EQ(settings.GetInt("Lounches"), 3);
    EXPECT_EQ(settings.GetInt("UserID"), -2147483647 - 1);
    // The comparison is exact on purpose: the saved text must carry enough digits to give back the
    // very same float.
    EXPECT_EQ(settings.GetFloat("TurnTime"), 0.1f);
    EXPECT_EQ(settings.GetString("UserName"), u"Ёжик 100% \"в\nтумане\"");
    // A key holding an empty string must still count as present; GetString alone could not tell it
    // from a missing one.
    EXPECT_TRUE(settings.HasKey("Empty"));
    EXPECT_EQ(settings.GetString("key with spaces"), u"x");
}

TEST(SettingsStore, AnswersDefaultsForMissingKeysAndOtherTypes) {
    TemporaryFolder folder;
    SettingsStore settings(folder / "settings.txt");
    settings.SetInt("Volume", 1);
    EXPECT_EQ(settings.GetInt("Missing", 7), 7);
    // A value of another type is not converted: the stored int 1 does not come back as 1.0f, the
    // caller's default does.
    EXPECT_EQ(settings.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(settings.GetString("Volume", u"on"), u"on");
}

TEST(SettingsStore, DeletesKeysAndEverythingDurably) {
    TemporaryFolder folder;
    {
        SettingsStore settings(folder / "settings.txt");
        settings.SetInt("A", 1);
        settings.SetInt("B", 2);
        settings.Save();
        // This change comes after the explicit Save, so only the destructor can write it; the next
        // store reads the file to prove it did.
        settings.DeleteKey("A");
    }  // saved on the way out
    {
        SettingsStore settings(folder / "settings.txt");
        EXPECT_FALSE(settings.HasKey("A"));
        EXPECT_TRUE(settings.HasKey("B"));
        settings.DeleteAll();
    }
    EXPECT_FALSE(SettingsStore(folder / "settings.txt").HasKey("B"));
}

TEST(SettingsStore, CrashBetweenWriteAndRenameLosesNothing) {
    TemporaryFolder folder;
    const auto path = folder / "settings.txt";
    {
        SettingsStore settings(path);
        settings.SetInt("UserExp", 100);
        settings.SetString("UserName", u"Первый");
        ASSERT_TRUE(settings.Save());
        settings.SetInt("UserExp", 250);
        settings.SetString("UserName", u"Второй");
        bool isTemporaryComplete = false;
        // The hook runs when the temporary file is written but has not yet replaced the real one.
        // Returning false stops there, so Save fails and the old file keeps 100 while the
        // temporary one already holds 250.
        settings.beforeRenameForTests = [&](const std::filesystem::path& temporary) {
            isTemporaryComplete = ReadWholeFile(temporary).value_or("").find("250") != std::string::npos;
            return false;  // the process dies here
        };
        EXPECT_FALSE(settings.Save());
        EXPECT_TRUE(isTemporaryComplete);
        // The destructor may save again, and by then isTemporaryComplete is gone, as it was
        // declared after settings. This hook captures nothing and still keeps the rename from
        // happening.
        settings.beforeRenameForTests = [](const std::filesystem::path&) { return false; };
    }
    const SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("UserExp"), 100);
    EXPECT_EQ(reopened.GetString("UserName"), u"Первый");
    // The crash's temporary file is cleared away on the next start.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++files;
    // Only settings.txt may be left, so opening the store above must have removed the temporary
    // file.
    EXPECT_EQ(files, 1u);
}

TEST(SettingsStore, SetsADamagedFileAsideAndStartsWithDefaults) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", "\x01\x02not a settings file"},
        {"cut off mid-line", "lettrix-key-values 1\ni UserExp 10\ns UserName Ив"},
        {"bad number", "lettrix-key-values 1\ni UserExp ten\n"},
        {"bad escape", "lettrix-key-values 1\ns UserName a%G1\n"},
        {"bad UTF-8", "lettrix-key-values 1\ns UserName %C3\n"},
        {"unknown type", "lettrix-key-values 1\nx UserExp 1\n"},
        {"empty file", ""},
    };
    // One bad line condemns the whole file: the cut-off case has a good UserExp line before the
    // break, yet the key must be missing afterwards.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const auto path = folder / "settings.txt";
        WriteRaw(path, bytes);
        SettingsStore settings(path);
        EXPECT_FALSE(settings.HasKey("UserExp"));
        // The damaged bytes are kept unchanged under a new name, which also frees the old path for
        // the save below.
        EXPECT_EQ(ReadWholeFile(folder / "settings.txt.damaged"), bytes);
        settings.SetInt("UserExp", 1);
        EXPECT_TRUE(settings.Save());
    }
}

TEST(CredentialStore, FileIsReadableByTheUserOnly) {
    TemporaryFolder folder;
    // The umask belongs to the whole process, so the old one is put back once the store is closed,
    // before later tests create files.
    const mode_t previousMask = ::umask(0);  // even a permissive umask must not widen it
    {
        CredentialStore credentials(folder / "credentials");
        ASSERT_TRUE(credentials.Set("PasswordHash", u"0123abcd"));
    }
    ::umask(previousMask);
    EXPECT_EQ(ModeOf(folder / "credentials"), 0600u);
    EXPECT_EQ(CredentialStore(folder / "credentials").Get("PasswordHash"), u"0123abcd");
}

TEST(CredentialStore, NarrowsAFileThatOthersCouldRead) {
    TemporaryFolder folder;
    const auto path = folder / "credentials";
    WriteRaw(path, "lettrix-key-values 1\ns Password secret\n");
    ::chmod(path.c_str(), 0644);
    CredentialStore credentials(path);
    // Nothing has been written through the store yet, so opening it is enough to narrow 0644 to
    // 0600.
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(credentials.Get("Password"), u"secret");
    EXPECT_TRUE(credentials.Delete("Password"));
    // The first store is still open here, so Delete itself must have reached the disk without
    // waiting for a destructor.
    EXPECT_FALSE(CredentialStore(path).Has("Password"));
}

TEST(DataFolder, ReadsWritesAndDeletesInsideItselfOnly) {
    TemporaryFolder folder;
    const DataFolder data(folder / "lettrix");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "lettrix"));
    EXPECT_EQ(ModeOf(folder / "lettrix"), 0700u);
    EXPECT_FALSE(data.Exists("/UserAvatar.jpg"));
    // The length is passed because the data has a zero byte in third place, where a plain C string
    // would end after two bytes. The leading slash is dropped, so both spellings below name one
    // file.
    ASSERT_TRUE(data.Write("/UserAvatar.jpg", std::string("\xFF\xD8\x00jpeg", 7)));
    EXPECT_TRUE(data.Exists("UserAvatar.jpg"));
    EXPECT_EQ(data.Read("/UserAvatar.jpg"), std::string("\xFF\xD8\x00jpeg", 7));
    EXPECT_TRUE(data.Delete("/UserAvatar.jpg"));
    EXPECT_FALSE(data.Exists("/UserAvatar.jpg"));
    EXPECT_FALSE(data.Delete("/UserAvatar.jpg"));
    // Two of these climb out of the folder, and two name no file in it. The last would stay
    // inside, but a "." part is refused as well.
    for (const char* outside : {"../escape", "a/../../escape", "", "/", "./x"}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(data.PathOf(outside).has_value());
        EXPECT_FALSE(data.Write(outside, "x"));
    }
    // The root is a subfolder of the temporary folder, so "../escape" would have landed here,
    // where it can be seen.
    EXPECT_FALSE(std::filesystem::exists(folder / "escape"));
}

TEST(DataFolder, DefaultsToTheXdgDataHome) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_DATA_HOME", "/var/tmp/xdg-test", 1);
    EXPECT_EQ(DataFolder::DefaultRoot(), std::filesystem::path("/var/tmp/xdg-test/lettrix"));
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    // The XDG rules accept absolute paths only, so a relative value must not be used as the root.
    EXPECT_NE(DataFolder::DefaultRoot(), std::filesystem::path("relative/is/ignored/lettrix"));
    // Unset and empty are different states, so the pointer, not the saved text, decides whether to
    // set the variable back or remove it.
    if (previous != nullptr) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
