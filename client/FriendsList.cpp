// Building the rows from the held friends answer, one picture download at a time, and taking
// rows away when a friend is removed.
#include "client/FriendsList.h"

#include "client/ProfilePictures.h"

#include "engine/Lettrix.h"

#include "platform/Log.h"
#include "platform/TextField.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <algorithm>
#include <charconv>

namespace LettrixClient {
namespace {

using LettrixGame::FriendInfo;
using LettrixGame::Lettrix;

// A missing child or a child without a text label is skipped silently, so a row template may leave
// parts out.
void SetText(Platform::GameObject& row, std::size_t child, std::u16string text) {
    if (Platform::GameObject* object = row.Child(child))
        if (auto* label = object->GetComponent<Platform::TextLabel>()) label->text = std::move(text);
}

// Walks from the row to its frame and on to the frame's first child, and gives null as soon as one
// of them is missing; callers must check.
ProfilePicture* PictureOf(Platform::GameObject& row) {
    Platform::GameObject* frame = row.Child(FriendsListScript::pictureChild);
    Platform::GameObject* picture = frame != nullptr ? frame->Child(0) : nullptr;
    return picture != nullptr ? picture->GetComponent<ProfilePicture>() : nullptr;
}

}  // namespace

void FriendsListScript::Awake() {
    RegisterTaskOperation("CreateList", [this](const std::any&) { return CreateList(); });
    // The pointer form of any_cast yields null for another type, so an id sent as anything but
    // int32_t is ignored rather than thrown on.
    RegisterOperation("DeleteFriend", [this](const std::any& id) {
        if (const auto* value = std::any_cast<int32_t>(&id)) DeleteFriend(*value);
    });
    RegisterOperation("DeleteFriendByNum", [this](const std::any& index) {
        if (const auto* value = std::any_cast<int32_t>(&index)) DeleteFriendByNum(*value);
    });
    RegisterOperation("InviteByMail", [this](const std::any&) { InviteByMail(); });
    RegisterOperation("ClearRows", [this](const std::any&) { ClearRows(); });
    RegisterOperation("ScrollBy", [this](const std::any& rows) {
        if (const auto* value = std::any_cast<int32_t>(&rows)) ScrollBy(*value);
    });
}

void FriendsListScript::OnEnable() {
    StartTask(CreateList());
}

void FriendsListScript::OnDisable() {
    ClearRows();
}

// Also stops a build still running: its rows are gone with the others.
void FriendsListScript::ClearRows() {
    // The build must stop before the rows go: CreateList keeps a reference to its current row
    // while it waits for a picture, and would otherwise add more rows afterwards.
    StopAllTasks();
    for (Platform::GameObject* row : madeOrder_) GetWorld().Destroy(*row);
    madeOrder_.clear();
    userNames.clear();
    layoutHeight_ = 0;
    firstShown_ = 0;
    Place();
}

Platform::Task FriendsListScript::CreateList() {
    co_await Platform::NextFrame{};
    Platform::WaitUntil hasAnswer{[] { return Lettrix::friendsInfo.has_value(); }};
    co_await hasAnswer;
    // CreateList can also be asked for by message while rows stand; without this the old rows
    // would remain beside the new ones.
    for (Platform::GameObject* row : madeOrder_) GetWorld().Destroy(*row);
    madeOrder_.clear();
    // A copy: a newer answer replaces the record while a picture is still coming.
    const std::vector<FriendInfo> friends = *Lettrix::friendsInfo;
    // Every entry gets a slot, also those that get no row, so that a position here is the same
    // position in the answer.
    userNames.assign(friends.size(), nullptr);
    layoutHeight_ = 0;
    // Counts down without an unsigned wrap: three entries give k = 2, 1, 0, and an empty answer
    // gives no pass at all.
    for (std::size_t k = friends.size(); k-- > 0;) {
        Platform::Log::Debug("nuber" + std::to_string(k));
        const FriendInfo& info = friends[k];
        const bool isFriend = info.status == FriendInfo::Status::YouAreFriends;
        if (!isFriend && info.status != FriendInfo::Status::YouInvitedByThisPerson) continue;
        if (!userName) break;
        // Grows by one row's height only when a row is really made; DestroyRow takes the same
        // amount off again.
        layoutHeight_ += height;
        Platform::GameObject& row = GetWorld().Instantiate(userName, &Owner());
        row.transform.localScale = {1, 1};
        // The name is the entry's position as text, the number that DeleteFriendByNum expects.
        row.name = std::to_string(k);
        row.SetActive(true);
        SetText(row, nameChild, info.userName);
        if (isFriend) {
            SetText(row, statusChild, info.isOnline ? u"В сети" : u"");
        } else {
            SetText(row, statusChild, u"Хочет дружить");
            if (Platform::GameObject* mark = row.Child(offerMarkChild)) mark->SetActive(true);
        }
        // Entered in both lists before the download starts, so that a delete arriving during the
        // wait can find this row.
        userNames[k] = &row;
        madeOrder_.push_back(&row);
        // Done for each new row, so rows appear one by one while pictures are still loading, and a
        // row beyond the page is hidden at once.
        Place();
        ProfilePicture* picture = PictureOf(row);
        if (picture != nullptr) picture->userId = info.userID;
        if (info.avatarStatus != LettrixGame::AvatarStatus::Available) continue;
        Platform::Log::Debug(std::to_string(info.userID));
        auto fetched = std::make_shared<ProfilePictures::Fetched>();
        co_await ProfilePictures::Fetch(GetWorld(), info.userID, fetched);
        if (!fetched->texture) {
            Platform::Log::Error("Friend avatar " + fetched->error);
            continue;
        }
        // The row may have gone while the picture came (removed by its own button).
        if (userNames.size() == friends.size() && userNames[k] == &row)
            if (ProfilePicture* shown = PictureOf(row)) shown->avatarStatus = LettrixGame::AvatarStatus::Available;
    }
}

void FriendsListScript::Place() {
    const int32_t count = static_cast<int32_t>(madeOrder_.size());
    const int32_t page = visibleRows > 0 ? visibleRows : count;
    // With 10 rows and a page of 4 the first shown row is held within 0 to 6. When all rows fit,
    // the upper bound is 0, which also covers an empty list.
    firstShown_ = std::clamp(firstShown_, 0, std::max(0, count - page));
    for (int32_t k = 0; k < count; ++k) {
        Platform::GameObject* row = madeOrder_[static_cast<std::size_t>(k)];
        const bool isShown = k >= firstShown_ && k < firstShown_ + page;
        row->SetActive(isShown);
        // Positions count from the first shown row: with height 100 and firstShown_ 2, row 3 lies
        // at -1.0. Rows above the page get positive values but are hidden.
        row->transform.localPosition.y = -static_cast<float>((k - firstShown_) * height) / 100.0f;
    }
    if (upButton != nullptr) upButton->SetActive(firstShown_ > 0);
    if (downButton != nullptr) downButton->SetActive(firstShown_ + page < count);
}

void FriendsListScript::ScrollBy(int32_t rows) {
    // May leave the valid range for a moment; Place clamps it before using it.
    firstShown_ += rows;
    Place();
}

// An index out of range or an empty slot does nothing, so removing the same row twice takes its
// height off only once.
void FriendsListScript::DestroyRow(std::size_t index) {
    Platform::GameObject* row = index < userNames.size() ? userNames[index] : nullptr;
    if (row == nullptr) return;
    // Must precede Place, which touches every row in madeOrder_ and must not meet a destroyed one.
    std::erase(madeOrder_, row);
    // The slot is emptied, not erased; erasing would shift the later rows away from their entries.
    userNames[index] = nullptr;
    GetWorld().Destroy(*row);
    layoutHeight_ -= height;
    Place();
}

void FriendsListScript::DeleteFriend(int32_t id) {
    if (!Lettrix::friendsInfo) return;
    const std::vector<FriendInfo>& friends = *Lettrix::friendsInfo;
    const auto found =
        std::find_if(friends.begin(), friends.end(), [id](const FriendInfo& f) { return f.userID == id; });
    if (found == friends.end()) return;
    // The entry's position in the answer serves as the row index, and an entry that got no row is
    // passed over there.
    DestroyRow(static_cast<std::size_t>(found - friends.begin()));
    Lettrix::friendsCount -= 1;
}

void FriendsListScript::DeleteFriendByNum(int32_t index) {
    // Checked before the cast, which would turn -1 into the largest size_t.
    if (index < 0) return;
    DestroyRow(static_cast<std::size_t>(index));
}

void FriendsListScript::InviteByMail() {
    if (mailInput == nullptr) return;
    GetWorld().SendMessage("Client", "InviteByMail", std::any(mailInput->Text()));
}

}  // namespace LettrixClient
