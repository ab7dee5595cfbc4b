// Distributions are built per call: cheap, and they keep no state between draws.
#include "platform/Random.h"

namespace Platform {

int Random::Range(int first, int last) {
    if (last <= first) return first;
    return std::uniform_int_distribution<int>(first, last - 1)(engine_);
}

float Random::Range(float first, float last) {
    if (last <= first) return first;
    return std::uniform_real_distribution<float>(first, last)(engine_);
}

}  // namespace Platform
