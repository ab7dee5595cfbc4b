// The small components of the friend and opponent windows and of the friends list's rows: they
// copy a chosen friend into the opponent fields, send a row's requests, fill labels and fields,
// and make buttons usable or not each time they are shown.
#pragma once
#include "platform/Component.h"

#include <cstdint>
#include <memory>

namespace Platform {
class Button;
class GameObject;
class TextField;
class TextLabel;
}  // namespace Platform

namespace LettrixClient {

// On a row of the friends list: the row's friend becomes the current opponent, and the window
// for that friend opens (accept or refuse an offer, else the friend's actions).
class ShowFriendActions : public Platform::Component {
public:
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<ShowFriendActions>(*this); }
    void ShowActions();
};

// A button inside a row: removes the row's friend.
class RemoveFriendScript : public Platform::Component {
public:
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<RemoveFriendScript>(*this); }
    void RemoveFriend();
};

class SendPlayInvite : public Platform::Component {
public:
    void PlayWithFriend();
};

// The invitation window keeps the controller for its buttons.
class PlayInviteWindow : public Platform::Component {
public:
    Platform::GameObject* client = nullptr;
    void Start() override;
};

// The inviter's name, each time the label is shown.
class SetUserName : public Platform::Component {
public:
    void OnEnable() override;
};

// The field for the user's display name: filled when shown; SetNewName renames the user.
class SetName : public Platform::Component {
public:
    void OnEnable() override;
    void SetNewName();
};

// The base of the components below that make a button usable or not each time it is shown.
class ButtonCondition : public Platform::Component {
public:
    Platform::Button* button = nullptr;  // its own object's button when not set
    void OnEnable() override;

protected:
    virtual bool IsUsable() const = 0;
    Platform::Button* Target();
};

// Usable only while the opponent (or the chosen friend) is online.
class DeactivateButton : public ButtonCondition {
protected:
    bool IsUsable() const override;
};

// The like button: not usable on the game screen once this game's like was given.
class DisableIfHasLike : public ButtonCondition {
protected:
    bool IsUsable() const override;
};

// The friendship-offer button: not usable once the offer was made in this game.
class DisableIfOppHasInvite : public ButtonCondition {
protected:
    bool IsUsable() const override;
};

// Usable only in an online game.
class EnableIfOnlineGame : public ButtonCondition {
protected:
    bool IsUsable() const override;
};

// Hides its object once the user has an e-mail account (e-mail and password stored).
class DisableIfHasPass : public Platform::Component {
public:
    Platform::GameObject* obj = nullptr;
    void OnEnable() override { Enable(); }
    void Enable();
};

// A button usable exactly while its text field is not empty; changed only when that differs.
class DisableIfInputFieldIsEmpty : public Platform::Component {
public:
    Platform::Button* button = nullptr;
    Platform::TextField* inputField = nullptr;
    void Start() override;
    void Update() override;

private:
    bool isSet_ = false;
};

}  // namespace LettrixClient
