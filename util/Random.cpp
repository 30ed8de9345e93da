#include "util/Random.h"

#include "engine/base/clock.h"

namespace util {

Random::Random() {
    seed(freshSeed());
}

Random* Random::getInstance() {
    static Random instance;
    return &instance;
}

void Random::seed(uint64_t value) {
    seed_ = value;
    engine_.seed(value);
}

uint64_t Random::freshSeed() {
    // The wall clock alone repeats for launches within the same second.
    std::random_device device;
    const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
    return entropy ^ static_cast<uint64_t>(engine::wallClockSeconds());
}

int Random::nextInt(int n) {
    if (n <= 0) {
        return 0;
    }
    // The engine's output is fully specified; mapping it by hand (rather than
    // through the library's distributions) keeps a seed's choices the same
    // with every standard library. The modulo bias is below 2^-32.
    return static_cast<int>(engine_() % static_cast<uint64_t>(n));
}

double Random::nextDouble() {
    // 53 random bits: exactly representable, and never 1.0.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace util
