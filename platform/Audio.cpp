// Clips made from samples are wrapped in a WAV header in memory, so one loader serves both.
#include "platform/Audio.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// Loads or builds sound clips and plays them on SDL_mixer channels. When sound is off or the
// device does not open, isOpen_ stays false: clips are then made without a chunk and playing gives
// channel -1, so callers need no separate path. An AudioSource reaches the Audio through its world
// and remembers the one channel it started, which it needs to stop or query its sound.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Two bytes per sample follow a 44-byte header. Three samples give 6 data bytes, a RIFF size of 36
// + 6 = 42, which leaves out the first 8 bytes, and 50 bytes in all.
std::vector<std::uint8_t> WavFile(std::span<const std::int16_t> samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    for (const char c : std::string_view("RIFF")) bytes.push_back(static_cast<std::uint8_t>(c));
    PutLittleEndian(bytes, 36 + dataBytes, 4);
    for (const char c : std::string_view("WAVEfmt ")) bytes.push_back(static_cast<std::uint8_t>(c));
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, 1, 2);  // mono
    PutLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second: one channel of 2-byte samples, so 44100 samples give 88200.
    PutLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate * 2), 4);
    PutLittleEndian(bytes, 2, 2);
    PutLittleEndian(bytes, 16, 2);
    for (const char c : std::string_view("data")) bytes.push_back(static_cast<std::uint8_t>(c));
    PutLittleEndian(bytes, dataBytes, 4);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE and is stored as FE
    // FF.
    for (const std::int16_t sample : samples) PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

// Maps 0 to 1 onto the mixer's whole steps, where the maximum is 128: 0.5 gives 64, and 1.7 is
// clamped to 128.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SoundClip::~SoundClip() {
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

// Failing to open the device is only a warning; the program goes on without sound.
Audio::Audio(bool isSilent) {
    if (isSilent) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: ") + Mix_GetError());
        // Balances the start above, because the destructor does nothing unless isOpen_ is set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    isOpen_ = true;
}

Audio::~Audio() {
    if (!isOpen_) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<SoundClip> Audio::Load(const std::filesystem::path& path) {
    std::error_code error;
    // Checked in silent runs as well, so a missing file gives null there too and does not show up
    // only on a machine with sound.
    if (!std::filesystem::is_regular_file(path, error)) {
        Log::Warning("no sound file " + path.string());
        return nullptr;
    }
    Mix_Chunk* chunk = nullptr;
    if (isOpen_) {
        chunk = Mix_LoadWAV(path.c_str());
        if (chunk == nullptr) {
            Log::Warning("cannot load the sound " + path.string() + ": " + Mix_GetError());
            return nullptr;
        }
    }
    return std::make_shared<SoundClip>(path.stem().string(), chunk);
}

// Unlike Load, it returns a clip in any case; with no samples or after a failure the clip simply
// has no chunk.
std::shared_ptr<SoundClip> Audio::FromSamples(std::string name, std::span<const std::int16_t> samples, int sampleRate) {
    Mix_Chunk* chunk = nullptr;
    if (isOpen_ && !samples.empty()) {
        const std::vector<std::uint8_t> wav = WavFile(samples, sampleRate);
        // The mixer decodes into a chunk of its own, so the local buffer may go when this block
        // ends. The final 1 makes it free the SDL reader too.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (chunk == nullptr) Log::Warning("cannot make the sound " + name + ": " + Mix_GetError());
    }
    return std::make_shared<SoundClip>(std::move(name), chunk);
}

void Audio::SetMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (isOpen_) Mix_MasterVolume(MixVolume(masterVolume_));
}

// Counts and names the clip before asking whether it can sound, so silent runs can still tell what
// was played.
int Audio::Play(const SoundClip& clip, float volume, bool loops) {
    ++playCount_;
    lastPlayed_ = clip.Name();
    if (!isOpen_ || clip.Chunk() == nullptr || masterVolume_ <= 0) return -1;
    // -1 asks for any free channel, and the result is -1 when all 16 are busy. As the loop count,
    // -1 repeats without end and 0 plays once.
    const int channel = Mix_PlayChannel(-1, clip.Chunk(), loops ? -1 : 0);
    // The volume belongs to the channel and outlasts a clip, so it is set at each start or the
    // previous clip's would remain.
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
    return channel;
}

void Audio::Stop(int channel) {
    // The check for a negative channel matters: the mixer takes -1 as all channels, so stopping a
    // sound that never started would silence everything.
    if (isOpen_ && channel >= 0) Mix_HaltChannel(channel);
}

bool Audio::IsPlaying(int channel) const {
    return isOpen_ && channel >= 0 && Mix_Playing(channel) != 0;
}

void AudioSource::Awake() {
    if (playsOnAwake) Play();
}

// Starting again first stops this source's earlier sound, so a source holds at most one channel.
// Without a world, an Audio or a clip the call does nothing, and an earlier sound goes on.
void AudioSource::Play() {
    World* world = GetWorldOrNull();
    Audio* audio = world != nullptr ? world->GetServices().audio : nullptr;
    if (audio == nullptr || !clip) return;
    Stop();
    channel_ = audio->Play(*clip, volume, loops);
}

void AudioSource::Stop() {
    World* world = GetWorldOrNull();
    if (Audio* audio = world != nullptr ? world->GetServices().audio : nullptr; audio != nullptr && channel_ >= 0)
        audio->Stop(channel_);
    // Cleared even when there is no Audio, so IsPlaying gives false afterwards and a second Stop
    // does nothing.
    channel_ = -1;
}

bool AudioSource::IsPlaying() const {
    World* world = GetWorldOrNull();
    Audio* audio = world != nullptr ? world->GetServices().audio : nullptr;
    return audio != nullptr && audio->IsPlaying(channel_);
}

}  // namespace Platform
