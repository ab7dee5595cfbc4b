// The server's own pages in a real headless browser (Debian's chromium) at a phone's and a
// desktop's window size, and the checks of the house-ad file. Without chromium the browser
// test is skipped. LETTRIX_PAGE_SHOTS names a folder to keep the screenshots in.
#include "tests/promo/PromoServer.h"

#include "platform/HttpClient.h"
#include "platform/ImageCodecs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

// POSIX leaves it to the program to declare this; RunProgram passes it on so that the child gets
// the test's own environment.
extern char** environ;

namespace {

using namespace PromoTests;

// The first of the two paths that may be executed, or nothing, in which case the browser test is
// skipped.
std::optional<std::string> Chromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return std::nullopt;
}

// Runs a program without a shell; its exit status, or -1.
int RunProgram(const std::vector<std::string>& arguments) {
    // posix_spawn wants an array of char pointers closed by a null one. The pointers lead into
    // `arguments`, which stays alive through the call, so nothing is copied.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams of the child go to /dev/null, which leaves its exit status as the only
    // thing a caller learns.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument has to be a path to the program. It
    // returns the error number itself, with 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal also gives -1, so a crash can't be mistaken for an exit status of
    // 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How many distinct colours a picture has (a page with text and cards has many).
std::size_t Colours(const Platform::PixelImage& image) {
    std::set<std::uint32_t> seen;
    // Every third pixel in both directions is enough: a 390 x 844 picture gives 130 x 282 = 36660
    // samples.
    for (int y = 0; y < image.height; y += 3) {
        for (int x = 0; x < image.width; x += 3) {
            const Platform::Color c = image.At(x, y);
            // Packs the channels into one number, so 2A, 9D, 8F becomes 0x2A9D8F; alpha is left
            // out.
            seen.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
        }
    }
    return seen.size();
}

// Two games whose order and texts the tests rely on. The first has "&", "<" and ">" in its texts:
// FeedFile escapes them for the XML, so the server has to read them back and escape them again for
// its HTML page.
std::map<std::string, std::string> GamesFiles() {
    return {{"crosslinks.xml", FeedFile("CrossLinks", {{{"AppName", "Слова & буквы"},
                                                        {"BundleName", "com.maker.words"},
                                                        {"PromoText", "Составляйте слова <быстрее> соперника"},
                                                        {"ButtonText", "Открыть"},
                                                        {"ButtonURL", "https://games.test/words"},
                                                        {"ImageURL", "{web}/promo/img/words.png"}},
                                                       {{"AppName", "Числа"},
                                                        {"BundleName", "com.maker.numbers"},
                                                        {"PromoText", "Головоломка на сложение"},
                                                        {"ButtonText", "Играть"},
                                                        {"ButtonURL", "https://games.test/numbers"},
                                                        {"ImageURL", "{web}/promo/img/numbers.png"}}})},
            {"img/words.png", PngPicture(96, 96, Platform::Color::Hex(0x2A9D8F))},
            {"img/numbers.png", PngPicture(96, 96, Platform::Color::Hex(0xE76F51))}};
}

// Three pages at two window sizes make six screenshots, taken one after another since RunProgram
// waits for the browser to end. The check for chromium comes before the server is started.
TEST(ServerPages, ThePagesAreReadableOnAPhoneAndADesktop) {
    const auto chromium = Chromium();
    if (!chromium) GTEST_SKIP() << "chromium is not installed";
    PromoServer server(GamesFiles());
    const char* keep = std::getenv("LETTRIX_PAGE_SHOTS");
    const std::filesystem::path folder = keep != nullptr ? std::filesystem::path(keep) : server.Process().DataDir();
    // `size` is the text for the browser's command line and `width` the same width as a number, to
    // compare with the picture; the two have to agree.
    struct Window {
        const char* name;
        const char* size;
        int width;
    };
    const Window windows[] = {{"phone", "390,844", 390}, {"desktop", "1280,800", 1280}};
    const std::pair<const char*, const char*> pages[] = {
        {"privacypolicy.php", "privacy"}, {"rate.html", "rate"}, {"games.html", "games"}};
    for (const auto& [page, name] : pages) {
        for (const Window& window : windows) {
            SCOPED_TRACE(std::string(page) + " " + window.name);
            const std::filesystem::path shot = folder / ("server-" + std::string(name) + "-" + window.name + ".png");
            // A picture kept from an earlier run would pass the checks even if the browser wrote
            // nothing this time.
            std::filesystem::remove(shot);
            // A profile of its own in the server's data folder keeps the browser away from the
            // user's profile.
            const std::filesystem::path profile = server.Process().DataDir() / "chromium-profile";
            // timeout ends a browser that hangs for 60 seconds and exits with 124, so a hang fails
            // here as a wrong status instead of blocking the run.
            ASSERT_EQ(RunProgram({"/usr/bin/timeout", "60", *chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                  "--hide-scrollbars", "--no-first-run", "--user-data-dir=" + profile.string(),
                                  std::string("--window-size=") + window.size, "--screenshot=" + shot.string(),
                                  server.WebAddress() + "/" + page}),
                      0);
            std::ifstream file(shot, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), {});
            const auto image =
                Platform::DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            ASSERT_TRUE(image.has_value());
            // Holds only when one page pixel becomes one picture pixel, with no scaling of the
            // display.
            EXPECT_EQ(image->width, window.width);
            // The page's own background, give or take the browser's colour handling.
            const Platform::Color corner = image->At(2, 2);
            const Platform::Color paper = Platform::Color::Hex(0xF4EBDD);
            // The differences of the three channels are added up. Paper is 244, 235, 221: a corner
            // of 242, 234, 224 gives 2 + 1 + 3 = 6 and passes, while an unstyled white page gives
            // 11 + 20 + 34 = 65 and fails.
            EXPECT_LE(std::abs(corner.r - paper.r) + std::abs(corner.g - paper.g) + std::abs(corner.b - paper.b), 9);
            EXPECT_GT(Colours(*image), 20u);  // text was drawn
        }
    }
}

// The pages over plain HTTP: the games page lists the cross-links with their texts escaped.
TEST(ServerPages, TheGamesPageListsTheMakersGamesEscaped) {
    PromoServer server(GamesFiles());
    Platform::HttpClient http;
    // The client makes progress only when polled, so the loop drives it for up to 20 seconds.
    // After that the response is returned as it stands, and the checks on it decide.
    const auto get = [&](const std::string& path) {
        Platform::HttpRequest request = http.Get(server.WebAddress() + path);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
            http.Poll();
            std::this_thread::sleep_for(2ms);
        }
        return request.Response();
    };
    const Platform::HttpResponse games = get("/games.html");
    ASSERT_EQ(games.status, 200);
    EXPECT_EQ(games.contentType, "text/html; charset=utf-8");
    EXPECT_NE(games.body.find("Слова &amp; буквы"), std::string::npos);
    EXPECT_NE(games.body.find("&lt;быстрее&gt;"), std::string::npos);
    // The escaped form being present does not rule out a raw copy elsewhere on the page, so its
    // absence is checked separately.
    EXPECT_EQ(games.body.find("<быстрее>"), std::string::npos);
    // Compares the first places of the two names: the page keeps the order of the feed.
    EXPECT_LT(games.body.find("Слова"), games.body.find("Числа"));
    EXPECT_NE(games.body.find("href=\"https://games.test/numbers\""), std::string::npos);
    const Platform::HttpResponse privacy = get("/privacypolicy.php");
    ASSERT_EQ(privacy.status, 200);
    EXPECT_NE(privacy.body.find("Как удалить учётную запись"), std::string::npos);
    EXPECT_EQ(get("/rate.html").status, 200);
    EXPECT_EQ(get("/ads/feed.xml?platform=Android").body, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Items/>");
}

// check-promo refuses a house-ad file with a format the app does not know or a field missing.
TEST(ServerPages, CheckPromoChecksTheHouseAds) {
    // `what` names the case in a failure, and `exitCode` is what check-promo must return: 0 for an
    // accepted file, 1 for a refused one.
    struct Case {
        const char* what;
        std::string file;
        int exitCode;
    };
    // The order of the fields matters to the variants below: the first is Format, which oddFormat
    // overwrites, and the last is BundleName, which pop_back removes.
    const Item sound = {{"Format", "Interstitial"},
                        {"AppName", "Числа"},
                        {"Text", "Головоломка"},
                        {"ButtonURL", "https://g.test/n"},
                        {"ImageURL", "https://g.test/n.png"},
                        {"BundleName", "n"}};
    Item oddFormat = sound;
    oddFormat[0].second = "Popup";
    Item missing = sound;
    missing.pop_back();
    // The second case puts a sound item before the odd one, so a single bad item must be enough to
    // refuse the file.
    const Case cases[] = {{"sound", FeedFile("HouseAds", {sound}), 0},
                          {"unknown format", FeedFile("HouseAds", {sound, oddFormat}), 1},
                          {"missing field", FeedFile("HouseAds", {missing}), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no file is left over from the one before. No server
        // runs here; the command reads the folder by itself.
        LettrixServer::TempDir dir;
        WriteFile(dir.Path() / "promo" / "houseads.xml", c.file);
        EXPECT_EQ(RunProgram({LETTRIX_SERVER_BINARY, "check-promo", "--data-dir", dir.Path().string()}), c.exitCode);
    }
}

}  // namespace
