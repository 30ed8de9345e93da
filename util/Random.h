#pragma once
// The one source of random choices in the game: tap-mode colours and
// judgements, free pads, voices, the result paper, the fever dance. Seeded
// once at launch (fresh entropy, or a seed given for a reproducible run), so
// every launch plays differently while a test or script can replay one.
// Main thread only.

#include <cstdint>
#include <random>

namespace util {

class Random {
public:
    static Random* getInstance();

    void seed(uint64_t value);
    // A seed no earlier launch is likely to have used.
    static uint64_t freshSeed();
    uint64_t getSeed() const { return seed_; }

    // Uniform in [0, n); 0 when n <= 0.
    int nextInt(int n);
    // Uniform in [0, 1).
    double nextDouble();
    float nextFloat() { return static_cast<float>(nextDouble()); }

private:
    Random();
    std::mt19937_64 engine_;
    uint64_t seed_ = 0;
};

}  // namespace util
