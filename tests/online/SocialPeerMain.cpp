// The second person of the social flows, in a process of its own (the shared game record is one
// per process), driven line by line on its standard input. Each command is answered by one line
// "#N ok ..." or "#N fail ..." on standard output; between commands the app keeps running.
#include "tests/online/SocialDriver.h"

#include "engine/Utf.h"

#include "platform/ImageCodecs.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

using namespace std::chrono_literals;
using LettrixGame::Lettrix;
using LettrixGame::Utf16ToUtf8;
using LettrixGame::Utf8ToUtf16;

namespace {

// The wait is an optional last argument: with nothing left on the line the read leaves the default
// of 20 s, while "0.25" gives 250 ms. A word that is no number is stored as 0, so the wait gets no
// time at all.
std::chrono::milliseconds Seconds(std::istringstream& in) {
    double seconds = 20;
    in >> seconds;
    return std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

// Takes what is left of the line with its inner spaces, so a text of several words needs no
// quotes; with nothing left it is empty.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

// Read from the shared game record, so it shows the values at the moment of the call; a name not
// yet known prints as empty.
std::string State() {
    return "id=" + std::to_string(Lettrix::userID) + " name=" + Utf16ToUtf8(Lettrix::userName.value_or(u"")) +
           " opponent=" + std::to_string(Lettrix::opponentID) +
           " opponentName=" + Utf16ToUtf8(Lettrix::opponentName.value_or(u"")) +
           " likes=" + std::to_string(Lettrix::playerLikes);
}

// One command; the answer's text after "ok" or "fail".
bool Run(OnlineTests::SocialDriver& driver, const std::string& line, std::string& answer) {
    // The stream keeps its place between reads, so each branch must take its arguments in the
    // order they stand on the line.
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "signin") {
        const bool isIn = driver.Player().StartAndSignIn();
        answer = State();
        return isIn;
    }
    if (command == "state") {
        answer = State() + " scene=" + driver.App().ActiveScene();
        return true;
    }
    if (command == "tap") return driver.Tap(Rest(in));
    if (command == "fill") {
        std::string field;
        in >> field;
        // The field's name is one word and the text is all that follows. Text that can't be
        // converted becomes empty, which clears the field.
        return driver.Fill(field, Utf8ToUtf16(Rest(in)).value_or(u""));
    }
    if (command == "waitshow") {
        std::string name;
        in >> name;
        return driver.WaitShowing(name, Seconds(in));
    }
    // The text takes the whole rest of the line, so no time can be given and the default of 20 s
    // holds. Messages recorded before the command count too, since nothing here forgets them.
    if (command == "waitmsg") return driver.WaitMessage(Utf8ToUtf16(Rest(in)).value_or(u""));
    if (command == "waitboard") {
        const bool isOn = driver.Player().WaitForBoard(Seconds(in));
        answer = "table=" + std::to_string(driver.Player().Client()->tableID);
        return isOn;
    }
    if (command == "findgame") return driver.Tap("PlayOnline") && driver.Tap("FindGame");
    if (command == "friends") {
        const bool isOpen = driver.OpenFriends();
        if (!isOpen)
            answer = "main=" + std::to_string(driver.Player().Harness().IsShowing("MainMenu")) +
                     " online=" + std::to_string(driver.Player().Harness().IsShowing("PlayOnlineMenu")) +
                     " panel=" + std::to_string(driver.Player().Harness().IsShowing("FriendsPanel")) +
                     " answer=" + std::to_string(Lettrix::friendsInfo.has_value()) + " " + State();
        // This runs after a success as well, so an "ok" answer can also name windows that are
        // showing.
        for (const char* name :
             {"LogMenu", "LogOut", "RegByMailMenu", "LogInMenu", "BlockRect", "NoConnect", "FriendActionsWindow",
              "FriendInviteWindow", "OpponentActions", "PlayInviteWindow", "LoadingScreen"})
            if (driver.Player().Harness().IsShowing(name)) answer += std::string(" showing:") + name;
        return isOpen;
    }
    if (command == "leavefriends") return driver.LeaveFriends();
    if (command == "rowstatus") {
        std::int32_t account = 0;
        in >> account;
        answer = Utf16ToUtf8(driver.RowStatus(account));
        // Without a row the answer reads "(no row)" and the command fails.
        return driver.RowIndexOf(account) >= 0;
    }
    if (command == "rows") {
        // The number is -1 when no friends list is active, and the command still succeeds.
        answer = std::to_string(driver.ShownRows());
        return true;
    }
    if (command == "taprow") {
        std::int32_t account = 0;
        in >> account;
        // With the account in row 2, a part "X" taps "FriendsList/2/X"; with no part the row
        // itself is tapped.
        return driver.TapRow(account, Rest(in));
    }
    if (command == "tomenu") {
        // From the game-over window back to the main menu, signed in again there.
        if (driver.Player().IsGameOver()) driver.Tap("OKToMenu");
        return driver.Until([&] {
            return driver.App().ActiveScene() == "NewMenu" && driver.Player().Harness().IsShowing("MainMenu") &&
                   !driver.Player().Harness().IsShowing("LoadingScreen") && driver.Player().IsSignedIn();
        });
    }
    if (command == "upload") {
        // A picture of stripes; the menu signs in again under a new controller.
        Platform::PixelImage image(200, 200);
        // The parity of the two quotients alternates the colours in squares of 25 pixels: (0,0)
        // gives 0, (25,0) gives 1, (25,25) gives 2.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.Set(x, y,
                          (x / 25 + y / 25) % 2 == 0 ? Platform::Color::Hex(0x3A6EA5) : Platform::Color::Hex(0xF6BD60));
        // Kept only for comparison. Without it the old controller, still signed in and perhaps
        // with an earlier picture available, could end the wait at once.
        LettrixClient::ClientLogic* before = driver.Player().Client();
        driver.App().Find("Client")->SendMessage("UploadAvatar", std::any(Platform::EncodeJpeg(image).value()));
        return driver.Until(
            [&] {
                return driver.Player().Client() != before && driver.Player().IsSignedIn() &&
                       Lettrix::playerAvatarStatus == LettrixGame::AvatarStatus::Available;
            },
            30s);
    }
    if (command == "shot") {
        const char* folder = std::getenv("LETTRIX_TEST_SCREENSHOTS");
        // With no folder set the command succeeds without a picture.
        if (folder == nullptr) return true;
        driver.For(400ms);
        return driver.App().SaveScreenshot(std::filesystem::path(folder) / (Rest(in) + ".png"));
    }
    if (command == "pump") {
        driver.For(Seconds(in));
        return true;
    }
    answer = "unknown command " + command;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lettrix-social-peer HTTP_PORT\n");
        return 2;
    }
    OnlineTests::OnlinePlayer player(static_cast<std::uint16_t>(std::atoi(argv[1])));
    OnlineTests::SocialDriver driver(player);
    std::string pending;
    int sequence = 0;
    while (true) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Waits at most 1 ms for input, so that the app's frames go on between commands.
        if (poll(&input, 1, 1) > 0) {
            char bytes[512];
            const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
            if (count <= 0) return 0;  // the test has gone
            pending.append(bytes, static_cast<std::size_t>(count));
        }
        // One read may bring several lines or half of one: "state\nrows\npu" runs two commands and
        // keeps "pu" until its end arrives.
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") return 0;
            std::string answer;
            const bool isOk = Run(driver, line, answer);
            // Counts the answered lines from 1, unknown commands included, so the reader can match
            // answers to commands; "quit" gets none.
            std::printf("#%d %s %s\n", ++sequence, isOk ? "ok" : "fail", answer.c_str());
            // Output to a pipe is buffered in blocks, so without the flush the reader would wait
            // for an answer still held here.
            std::fflush(stdout);
        }
        // Running frames through the driver also records messages that appear between commands,
        // for a later "waitmsg". Before the first sign-in there may be no controller, and then
        // nothing runs.
        if (player.Client() != nullptr) driver.For(1ms);
    }
}
