// The seeded random source of the app; tests fix the seed so a run repeats exactly.
#pragma once
#include <cstdint>
#include <random>

namespace Platform {

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    void Reseed(std::uint32_t seed) { engine_.seed(seed); }
    // A whole number in [first, last) (last excluded, as the game's callers count); first when empty.
    int Range(int first, int last);
    // A number from first up to (in practice never reaching) last.
    float Range(float first, float last);

private:
    std::mt19937 engine_;
};

}  // namespace Platform
