// The app's three folders from the environment, and the files of earlier versions (all in the
// data folder) moved once to their new folders, byte for byte, with nothing lost.
#include "platform/AppFolders.h"

#include "platform/AtomicFile.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

using Platform::AppFolders;

// Sets or clears environment variables for one test and puts them back afterwards.
class Environment {
public:
    // A variable that was unset before is unset again, not left as an empty string, because the
    // two are different states to code that reads the environment.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const char* value) {
        // Only the first call for a name saves its value. A test that clears XDG_CONFIG_HOME and
        // then sets it to "/x/config" still gets back the value from before the test, not the
        // cleared state in between.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            // The old value is copied into a string before setenv runs, since the pointer from
            // getenv may not outlive a change to the variable.
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value != nullptr) ::setenv(name.c_str(), value, 1);
        else ::unsetenv(name.c_str());
    }

    // HOME at home, no XDG base directory set: the folders' defaults.
    void UseHomeWithoutXdg(const std::filesystem::path& home) {
        Set("HOME", home.c_str());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) Set(name, nullptr);
    }

private:
    // An empty optional means the variable was not set when the test first touched it.
    std::map<std::string, std::optional<std::string>> saved_;
};

// An output stream does not create folders, so the parents are made first. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of the statement, so the file is
// complete when the function returns.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The marker keeps a missing file apart from an empty one and shows up readably in a failed
// comparison.
std::string Contents(const std::filesystem::path& path) {
    return Platform::ReadWholeFile(path).value_or("<missing>");
}

TEST(AppFolders, FollowTheXdgVariablesAndTheirDefaults) {
    TemporaryFolder home;
    // Declared after the folder, so it is destroyed first: HOME is put back before the temporary
    // folder object goes away.
    Environment environment;
    environment.UseHomeWithoutXdg(home.Path());
    AppFolders folders = AppFolders::Default();
    EXPECT_EQ(folders.config, home / ".config/lettrix");
    EXPECT_EQ(folders.state, home / ".local/state/lettrix");
    EXPECT_EQ(folders.data, home / ".local/share/lettrix");

    environment.Set("XDG_CONFIG_HOME", "/x/config");
    environment.Set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
    environment.Set("XDG_DATA_HOME", "/x/data");
    // The folders are a snapshot of the environment, so they have to be asked for again after the
    // variables change.
    folders = AppFolders::Default();
    EXPECT_EQ(folders.config, std::filesystem::path("/x/config/lettrix"));
    EXPECT_EQ(folders.state, home / ".local/state/lettrix");
    EXPECT_EQ(folders.data, std::filesystem::path("/x/data/lettrix"));

    const AppFolders one = AppFolders::InOne("/some/dir");
    EXPECT_EQ(one.config, one.data);
    EXPECT_EQ(one.state, one.data);
}

TEST(AppFolders, FilesInTheOldPlaceAreMovedOnceAndIntact) {
    TemporaryFolder home;
    Environment environment;
    environment.UseHomeWithoutXdg(home.Path());
    const AppFolders folders = AppFolders::Default();
    // File name to the folder it must end up in; before the move all four lie in the data folder.
    const std::map<std::string, std::filesystem::path> moved = {
        {"settings.txt", folders.config},
        {"server.conf", folders.config},
        {"lettrix.log", folders.state},
        {"lettrix.log.1", folders.state},
    };
    // These belong in the data folder and must stay there unchanged. The credentials need the
    // explicit length of 17 because they hold a zero byte: built from the literal alone, the
    // string would end after 10 bytes.
    const std::map<std::string, std::string> staying = {
        {"credentials", std::string("\x01\x02 digest \0 bytes", 17)},
        {"UserAvatar.jpg", "\xff\xd8 picture"},
        {"savedgame.txt", "board"},
    };
    // Binary bytes and a long file, so a copy that stops short or changes bytes shows.
    const auto bytesOf = [](const std::string& name) { return name + std::string(70000, '\0') + "\r\nend"; };
    // The name is part of the bytes, so two files swapped during the move would show as well.
    for (const auto& [name, folder] : moved) WriteFile(folders.data / name, bytesOf(name));
    for (const auto& [name, bytes] : staying) WriteFile(folders.data / name, bytes);

    Platform::MoveFilesOfEarlierVersions(folders);

    for (const auto& [name, folder] : moved) {
        EXPECT_EQ(Contents(folder / name), bytesOf(name)) << name;
        EXPECT_FALSE(std::filesystem::exists(folders.data / name)) << name << " left in the old place";
    }
    for (const auto& [name, bytes] : staying) EXPECT_EQ(Contents(folders.data / name), bytes) << name;
    // The config folder did not exist before, so this checks the mode it was created with: 0700,
    // open to the owner alone.
    EXPECT_EQ(std::filesystem::status(folders.config).permissions(), std::filesystem::perms::owner_all);

    // Once only: a second start changes nothing.
    Platform::MoveFilesOfEarlierVersions(folders);
    for (const auto& [name, folder] : moved) EXPECT_EQ(Contents(folder / name), bytesOf(name)) << name;
}

TEST(AppFolders, AFileAlreadyInItsNewPlaceIsNeitherOverwrittenNorLost) {
    TemporaryFolder home;
    const AppFolders folders{home / "config", home / "state", home / "data"};
    WriteFile(folders.data / "settings.txt", "old settings");
    WriteFile(folders.config / "settings.txt", "new settings");
    WriteFile(folders.data / "server.conf", "host = example");

    // Both cases go through one call: the settings file, whose new place is taken, must not stop
    // server.conf from being moved.
    Platform::MoveFilesOfEarlierVersions(folders);

    EXPECT_EQ(Contents(folders.config / "settings.txt"), "new settings");
    EXPECT_EQ(Contents(folders.data / "settings.txt"), "old settings") << "the old copy stays";
    EXPECT_EQ(Contents(folders.config / "server.conf"), "host = example");
    EXPECT_FALSE(std::filesystem::exists(folders.data / "server.conf"));
}

TEST(AppFolders, OneFolderForEverythingMovesNothing) {
    TemporaryFolder dir;
    WriteFile(dir / "settings.txt", "kept");
    WriteFile(dir / "lettrix.log", "log");
    // Old and new place are the same path here, so a move that copied and then deleted the source
    // would lose the file.
    Platform::MoveFilesOfEarlierVersions(AppFolders::InOne(dir.Path()));
    EXPECT_EQ(Contents(dir / "settings.txt"), "kept");
    EXPECT_EQ(Contents(dir / "lettrix.log"), "log");
}

}  // namespace
