// A player of the social flows on top of OnlinePlayer: taps through menus and windows, keeps
// every text the message strip has shown, and finds the friends list's rows by account number.
#pragma once
#include "tests/online/OnlinePlayer.h"

#include "client/ClientLogic.h"
#include "client/FriendsList.h"

#include "platform/TextField.h"
#include "platform/TextLabel.h"

#include <string>
#include <vector>

namespace OnlineTests {

class SocialDriver {
public:
    explicit SocialDriver(OnlinePlayer& player) : player_(player) {}

    OnlinePlayer& Player() { return player_; }
    Platform::HeadlessApp& App() { return player_.App(); }

    // Frames until `done` holds, recording the message strip after each.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds realTime = 20s) {
        return player_.Pump(
            [&] {
                Record();
                return done();
            },
            realTime);
    }
    void For(std::chrono::milliseconds realTime) {
        Until([] { return false; }, realTime);
    }

    // A tap, then a few frames for the press to take effect.
    bool Tap(std::string_view name) {
        if (!App().Tap(name)) return false;
        Until([] { return false; }, 60ms);
        return true;
    }
    bool WaitShowing(std::string_view name, std::chrono::milliseconds realTime = 20s) {
        return Until([&] { return player_.Harness().IsShowing(name); }, realTime);
    }
    bool WaitMessage(const std::u16string& text, std::chrono::milliseconds realTime = 20s) {
        return Until([&] { return HasSeen(text); }, realTime);
    }
    bool HasSeen(const std::u16string& text) const {
        return std::find(messages_.begin(), messages_.end(), text) != messages_.end();
    }
    const std::vector<std::u16string>& Messages() const { return messages_; }
    void ForgetMessages() { messages_.clear(); }

    // Types into the field (tapped first), replacing what it held.
    bool Fill(std::string_view field, std::u16string_view text) {
        Platform::GameObject* object = App().Find(field);
        auto* input = object != nullptr ? object->GetComponent<Platform::TextField>() : nullptr;
        if (input == nullptr || !Tap(field)) return false;
        for (std::size_t k = input->Text().size(); k > 0; --k) App().PressKey(Platform::Key::Backspace);
        App().Type(text);
        App().PressKey(Platform::Key::Enter);
        return input->Text() == text;
    }

    // The friends screen from the main menu, until the server's answer has built it.
    bool OpenFriends() {
        if (!Until([this] { return player_.IsSignedIn(); })) return false;
        if (!Tap("PlayOnline") || !Tap("Friends")) return false;
        return Until([this] {
            auto* list = List();
            return list != nullptr && Lettrix::friendsInfo && list->userNames.size() == Lettrix::friendsInfo->size();
        });
    }
    LettrixClient::FriendsListScript* List() {
        Platform::GameObject* object = App().Find("FriendsList");
        return object != nullptr && object->ActiveInHierarchy()
                   ? object->GetComponent<LettrixClient::FriendsListScript>()
                   : nullptr;
    }
    // The index of the account's row, or -1.
    int RowIndexOf(std::int32_t account) {
        LettrixClient::FriendsListScript* list = List();
        if (list == nullptr || !Lettrix::friendsInfo) return -1;
        for (std::size_t k = 0; k < Lettrix::friendsInfo->size() && k < list->userNames.size(); ++k)
            if ((*Lettrix::friendsInfo)[k].userID == account && list->userNames[k] != nullptr)
                return static_cast<int>(k);
        return -1;
    }
    std::u16string RowStatus(std::int32_t account) {
        const int index = RowIndexOf(account);
        if (index < 0) return u"(no row)";
        Platform::GameObject* status = List()->userNames[static_cast<std::size_t>(index)]->Child(4);
        auto* label = status != nullptr ? status->GetComponent<Platform::TextLabel>() : nullptr;
        return label != nullptr ? label->text : u"";
    }
    int ShownRows() {
        LettrixClient::FriendsListScript* list = List();
        if (list == nullptr) return -1;
        return static_cast<int>(std::count_if(list->userNames.begin(), list->userNames.end(),
                                              [](const Platform::GameObject* row) { return row != nullptr; }));
    }
    bool TapRow(std::int32_t account, std::string_view part = "") {
        const int index = RowIndexOf(account);
        if (index < 0) return false;
        std::string path = "FriendsList/" + std::to_string(index);
        if (!part.empty()) path += "/" + std::string(part);
        return Tap(path);
    }
    // Back from the friends screen to the main menu.
    bool LeaveFriends() { return Tap("FriendsPanelBack") && Tap("OnlineBack"); }

private:
    void Record() {
        LettrixClient::ClientLogic* client = player_.Client();
        if (client == nullptr || client->showString == nullptr) return;
        Platform::GameObject* strip = App().Find("Message");
        if (strip == nullptr || !strip->ActiveSelf()) return;
        const std::u16string& text = client->showString->text;
        if (text.empty() || text == last_) return;
        last_ = text;
        messages_.push_back(text);
    }

    OnlinePlayer& player_;
    std::vector<std::u16string> messages_;
    std::u16string last_;
};

}  // namespace OnlineTests
