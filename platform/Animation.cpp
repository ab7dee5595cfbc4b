// The player samples every track each frame rather than adding deltas, so values land exactly
// on the keys whatever the frame times were.
#include "platform/Animation.h"

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

float Eased(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::EaseOut: return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::EaseInOut: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::Step: return 0;
    }
    return t;
}

// Clamped before the conversion, because a value above 1 would not fit the byte; 0.5 becomes 128.
std::uint8_t AlphaByte(float alpha) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

void SetProperty(GameObject& object, AnimatedProperty property, float value) {
    Transform& transform = object.transform;
    switch (property) {
        case AnimatedProperty::PositionX: transform.localPosition.x = value; break;
        case AnimatedProperty::PositionY: transform.localPosition.y = value; break;
        case AnimatedProperty::PositionZ: transform.localPosition.z = value; break;
        case AnimatedProperty::ScaleX: transform.localScale.x = value; break;
        case AnimatedProperty::ScaleY: transform.localScale.y = value; break;
        case AnimatedProperty::Scale: transform.localScale = {value, value}; break;
        case AnimatedProperty::Rotation: transform.localRotationDegrees = value; break;
        // A track between 0 and 1 switches the object where its eased value crosses one half.
        case AnimatedProperty::Active: object.SetActive(value >= 0.5f); break;
        case AnimatedProperty::Alpha:
            // A Fade covers the whole subtree, this object included, so the colours stay untouched
            // here; setting both would apply the alpha twice.
            if (Fade* fade = object.GetComponent<Fade>()) {
                fade->alpha = std::clamp(value, 0.0f, 1.0f);
                break;
            }
            if (auto* sprite = object.GetComponent<SpriteRenderer>()) sprite->color.a = AlphaByte(value);
            if (auto* image = object.GetComponent<Image>()) image->color.a = AlphaByte(value);
            if (auto* label = object.GetComponent<TextLabel>()) label->color.a = AlphaByte(value);
            break;
    }
}

}  // namespace

// For keys of 10 at 0 s and 20 at 2 s with EaseOut, the sample at 1 s has t = 0.5, eased to 0.875,
// and gives 18.75. A track without keys gives 0.
float AnimationTrack::Sample(float timeSeconds) const {
    if (keys.empty()) return 0;
    if (timeSeconds <= keys.front().timeSeconds) return keys.front().value;
    if (timeSeconds >= keys.back().timeSeconds) return keys.back().value;
    // Finds the first key strictly later than the time. The two checks above ensure that it exists
    // and has a key before it. Where keys share a time, the last of them is the one left from,
    // which allows a sudden jump.
    const auto next = std::upper_bound(keys.begin(), keys.end(), timeSeconds,
                                       [](float t, const Keyframe& key) { return t < key.timeSeconds; });
    const Keyframe& from = *(next - 1);
    const float span = next->timeSeconds - from.timeSeconds;
    const float t = span > 0 ? (timeSeconds - from.timeSeconds) / span : 1.0f;
    return from.value + (next->value - from.value) * Eased(from.ease, t);
}

void Animator::AddClip(AnimationClip clip) {
    // The name is copied for the key so that the stored clip keeps its own. A clip of the same
    // name is replaced.
    std::string clipName = clip.name;
    clips_[std::move(clipName)] = std::move(clip);
}

void Animator::SetTrigger(const std::string& trigger) {
    const auto found = triggers_.find(trigger);
    if (found == triggers_.end()) {
        Log::Debug("no clip for trigger \"" + trigger + "\" on \"" + Owner().name + "\"");
        return;
    }
    Play(found->second);
}

bool Animator::Play(const std::string& clipName) {
    const auto found = clips_.find(clipName);
    if (found == clips_.end()) {
        Log::Warning("no animation clip \"" + clipName + "\" on \"" + Owner().name + "\"");
        return false;
    }
    // The state is set before the events fire, so an event at time 0 can stop this clip or start
    // another and have the last word.
    playing_ = clipName;
    timeSeconds_ = 0;
    hasPlayedThisFrame_ = true;
    Apply(found->second, 0);
    // The lower bound is exclusive, so -1 is what lets events at exactly 0 fire.
    FireEvents(found->second, -1, 0);
    return true;
}

// Leaves the playing clip and its time alone and fires no events; an unknown name is ignored.
void Animator::Sample(const std::string& clipName, float timeSeconds) {
    if (const auto found = clips_.find(clipName); found != clips_.end()) Apply(found->second, timeSeconds);
}

void Animator::Awake() {
    // The argument must hold a std::string; any other type, a string literal's pointer included,
    // gives null here and is ignored.
    RegisterOperation("Play", [this](const std::any& clipName) {
        if (const auto* text = std::any_cast<std::string>(&clipName)) Play(*text);
    });
    RegisterOperation("SetTrigger", [this](const std::any& trigger) {
        if (const auto* text = std::any_cast<std::string>(&trigger)) SetTrigger(*text);
    });
}

void Animator::OnEnable() {
    if (!defaultClip.empty()) Play(defaultClip);
}

void Animator::Animate(double deltaSeconds) {
    if (!playing_) return;
    // A clip started during this frame shows its first values before it moves.
    if (std::exchange(hasPlayedThisFrame_, false)) return;
    const auto found = clips_.find(*playing_);
    if (found == clips_.end()) {
        playing_.reset();
        return;
    }
    const AnimationClip& clip = found->second;
    const double delta = usesRealTime ? GetWorld().Time().realDeltaSeconds : deltaSeconds;
    const float previous = timeSeconds_;
    timeSeconds_ += static_cast<float>(delta * speed);
    // Copied because an event may change playing_ before the check below.
    const std::string clipName = *playing_;
    if (clip.loops && clip.lengthSeconds > 0) {
        if (timeSeconds_ >= clip.lengthSeconds) {
            // The lap is finished before the new one begins. With a length of 1 s, going from 0.9
            // to 1.2 fires the events after 0.9 up to 1, wraps to 0.2, then fires those from 0 to
            // 0.2.
            FireEvents(clip, previous, clip.lengthSeconds);
            timeSeconds_ = std::fmod(timeSeconds_, clip.lengthSeconds);
            FireEvents(clip, -1, timeSeconds_);
        } else {
            FireEvents(clip, previous, timeSeconds_);
        }
        // An event may have stopped this clip or started another, whose values would be
        // overwritten here.
        if (IsPlaying(clipName)) Apply(clip, timeSeconds_);
        return;
    }
    // Held to the clip's length, so a late frame still lands on the final values.
    const float end = std::min(timeSeconds_, clip.lengthSeconds);
    Apply(clip, end);
    // Cleared before the events fire; clearing afterwards would also stop a clip that one of them
    // had started.
    if (timeSeconds_ >= clip.lengthSeconds) playing_.reset();
    FireEvents(clip, previous, end);  // last, so an event may start another clip
}

void Animator::Apply(const AnimationClip& clip, float timeSeconds) {
    for (const AnimationTrack& track : clip.tracks) {
        // Children are looked up on each call, and a missing one skips only its own track.
        GameObject* target = track.path.empty() ? &Owner() : Owner().FindChild(track.path);
        if (target == nullptr) continue;
        SetProperty(*target, track.property, track.Sample(timeSeconds));
    }
}

// The range leaves out its start and includes its end, so an event on the border of two frames
// fires once. Events fire in list order, not sorted by time.
void Animator::FireEvents(const AnimationClip& clip, float fromSeconds, float toSeconds) {
    for (const AnimationEvent& event : clip.events)
        if (event.timeSeconds > fromSeconds && event.timeSeconds <= toSeconds)
            Owner().SendMessage(event.operation, event.argument);
}

}  // namespace Platform
