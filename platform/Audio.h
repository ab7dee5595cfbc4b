// Sound with SDL2_mixer: clips loaded from files (WAV, OGG) or made from samples, played on free
// channels, all under one master volume. Without an audio device it stays silent and counts
// what it would have played, which is what tests look at.
#pragma once
#include "platform/Component.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace Platform {

class SoundClip {
public:
    SoundClip(std::string name, Mix_Chunk* chunk) : name_(std::move(name)), chunk_(chunk) {}
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;
    ~SoundClip();
    const std::string& Name() const { return name_; }
    Mix_Chunk* Chunk() const { return chunk_; }  // null when there is no audio device

private:
    std::string name_;
    Mix_Chunk* chunk_;
};

class Audio {
public:
    // `isSilent` skips the device altogether (headless runs).
    explicit Audio(bool isSilent);
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();

    bool HasDevice() const { return isOpen_; }
    // Null (with a log line) when the file cannot be read; a clip without sound without a device.
    std::shared_ptr<SoundClip> Load(const std::filesystem::path& path);
    // Mono 16-bit samples at `sampleRate`, as the sound tool synthesises them.
    std::shared_ptr<SoundClip> FromSamples(std::string name, std::span<const std::int16_t> samples, int sampleRate);

    // 0 mutes everything; 1 is full volume.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return masterVolume_; }

    // Plays once (or looping) at `volume` times the master volume; returns the channel, -1 if none.
    int Play(const SoundClip& clip, float volume = 1.0f, bool loops = false);
    void Stop(int channel);
    bool IsPlaying(int channel) const;

    std::size_t PlayCount() const { return playCount_; }
    const std::string& LastPlayed() const { return lastPlayed_; }

private:
    bool isOpen_ = false;
    float masterVolume_ = 1.0f;
    std::size_t playCount_ = 0;
    std::string lastPlayed_;
};

// A sound on a scene object, played through the world's Audio service.
class AudioSource : public Component {
public:
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<AudioSource>(*this);
        copy->channel_ = -1;  // the original's sound is not the copy's
        return copy;
    }
    std::shared_ptr<SoundClip> clip;
    float volume = 1.0f;
    bool loops = false;
    bool playsOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const;

    void Awake() override;
    void OnDisable() override { Stop(); }

private:
    int channel_ = -1;
};

}  // namespace Platform
