// The app's log file is capped: rotated at its size limit, a fixed number of old files kept,
// and no line lost or split among the files kept.
#include "platform/Log.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(LogFile, RotatesAtItsLimitAndKeepsTheNewestLinesWhole) {
    TemporaryFolder folder;
    const auto path = folder / "lettrix.log";
    constexpr std::uintmax_t limit = 400;
    constexpr int kept = 2;
    Platform::Log::SetFileLimit(limit, kept);
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    ASSERT_TRUE(Platform::Log::OpenFile(path));
    constexpr int lines = 60;  // about 50 bytes each: several rotations
    for (int k = 0; k < lines; ++k) Platform::Log::Info("line " + std::to_string(k) + " of the rotation test");
    Platform::Log::CloseFile();
    Platform::Log::SetFileLimit(1024 * 1024, 3);
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Info);

    EXPECT_FALSE(std::filesystem::exists(folder / "lettrix.log.3")) << "only two old files are kept";
    std::string keptText;
    for (const char* name : {"lettrix.log.2", "lettrix.log.1", "lettrix.log"}) {
        ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
        const std::string text = ReadAll(folder / name);
        EXPECT_LT(text.size(), limit + 100) << name << " stays near the limit";
        if (!text.empty()) {
            EXPECT_EQ(text.back(), '\n') << name << " holds whole lines";
        }
        keptText += text;
    }
    // The kept files, oldest first, are one run of consecutive lines ending with the last one.
    std::istringstream stream(keptText);
    std::string line;
    int expected = -1;
    int count = 0;
    while (std::getline(stream, line)) {
        const auto at = line.find("line ");
        ASSERT_NE(at, std::string::npos) << line;
        const int number = std::stoi(line.substr(at + 5));
        if (expected >= 0) {
            EXPECT_EQ(number, expected) << "a line went missing between the files";
        }
        expected = number + 1;
        ++count;
    }
    EXPECT_EQ(expected, lines) << "the newest line is in the current file";
    EXPECT_GT(count, 10);
}

}  // namespace
