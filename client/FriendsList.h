// The friends list of the menu's friends screen, on the scene object "FriendsList": one row per
// friend and per friendship offer of the server's last answer, built from the last entry to the
// first, each row's picture downloaded before the next row is made. The rows go when the list
// is hidden and come again, from the held answer, when it is shown.
#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"

#include <cstdint>
#include <vector>

namespace Platform {
class TextField;
}

namespace LettrixClient {

class FriendsListScript : public Platform::Component {
public:
    // Set up with the screen.
    int32_t height = 100;                          // one row's height, in hundredths of a world unit
    Platform::Template userName;                   // the row template (children: see below)
    Platform::TextField* mailInput = nullptr;      // the address of an offer by e-mail
    std::vector<Platform::GameObject*> userNames;  // the rows, indexed like friendsInfo; null where none
    int32_t visibleRows = 0;                       // rows shown at once (0: all); the others by ScrollBy
    Platform::GameObject* upButton = nullptr;      // shown while rows lie above the page
    Platform::GameObject* downButton = nullptr;    // shown while rows lie below it

    // A row's children by position: 0 the name, 2 the picture frame (its child 0 the picture),
    // 4 the status, 5 the marker of a pending offer.
    static constexpr std::size_t nameChild = 0, pictureChild = 2, statusChild = 4, offerMarkChild = 5;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    Platform::Task CreateList();
    void DeleteFriend(int32_t id);
    void DeleteFriendByNum(int32_t index);
    void InviteByMail();
    void ClearRows();
    // Moves the shown page of rows by `rows` (down for positive), within the list.
    void ScrollBy(int32_t rows);

    // The sum of the shown rows' heights, in the same units as `height`.
    int32_t LayoutHeight() const { return layoutHeight_; }

private:
    void Place();  // the shown rows from the top, in the order they were made
    void DestroyRow(std::size_t index);

    int32_t layoutHeight_ = 0;
    int32_t firstShown_ = 0;
    std::vector<Platform::GameObject*> madeOrder_;
};

}  // namespace LettrixClient
