// Named animation clips of keyframed tracks and the player that runs them on an object tree.
// A track animates one property of the player's object or of a child found by path.
#pragma once
#include "platform/Component.h"

#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

enum class AnimatedProperty { PositionX, PositionY, PositionZ, ScaleX, ScaleY, Scale, Rotation, Alpha, Active };
enum class Ease { Linear, EaseOut, EaseInOut, Step };

struct Keyframe {
    float timeSeconds = 0;
    float value = 0;
    Ease ease = Ease::Linear;  // how the value moves from this key to the next
};

struct AnimationTrack {
    std::string path;  // child path from the player's object, "" for the object itself
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::vector<Keyframe> keys;  // in rising time

    // The value at `timeSeconds`: held before the first and after the last key.
    float Sample(float timeSeconds) const;
};

// A message sent to the player's object when the clip passes `timeSeconds`.
struct AnimationEvent {
    float timeSeconds = 0;
    std::string operation;
    std::any argument;
};

struct AnimationClip {
    std::string name;
    float lengthSeconds = 0;
    bool loops = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

// Multiplies the alpha of everything drawn in its subtree: fading a window with its content.
class Fade : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Fade>(*this); }
    float alpha = 1.0f;
};

class Animator : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Animator>(*this); }
    void AddClip(AnimationClip clip);
    bool HasClip(const std::string& clipName) const { return clips_.count(clipName) != 0; }
    // Played from the start whenever the object becomes active; empty for none.
    std::string defaultClip;
    // A trigger plays its clip: SetTrigger("Show") after MapTrigger("Show", "WindowShow").
    void MapTrigger(std::string trigger, std::string clipName) { triggers_[std::move(trigger)] = std::move(clipName); }
    void SetTrigger(const std::string& trigger);
    float speed = 1.0f;
    bool usesRealTime = false;  // menus that animate while the game is paused

    // Starts the clip from its beginning; false for an unknown clip.
    bool Play(const std::string& clipName);
    // Stops where it is; the animated values stay as they are.
    void Stop() { playing_.reset(); }
    bool IsPlaying() const { return playing_.has_value(); }
    bool IsMoving() const override { return IsPlaying(); }
    bool IsPlaying(const std::string& clipName) const { return playing_ && *playing_ == clipName; }
    const std::string* CurrentClip() const { return playing_ ? &*playing_ : nullptr; }
    // Puts the clip's values of that moment on the objects without playing (a first frame).
    void Sample(const std::string& clipName, float timeSeconds);

    void Awake() override;
    void OnEnable() override;
    void Animate(double deltaSeconds) override;

private:
    void Apply(const AnimationClip& clip, float timeSeconds);
    void FireEvents(const AnimationClip& clip, float fromSeconds, float toSeconds);

    std::map<std::string, AnimationClip> clips_;
    std::map<std::string, std::string> triggers_;
    std::optional<std::string> playing_;
    float timeSeconds_ = 0;
    bool hasPlayedThisFrame_ = false;
};

}  // namespace Platform
