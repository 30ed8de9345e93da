// The generator's level meters against the reference figures of the
// loudness standard, and its limiter against the ceiling it is given.
#include <gtest/gtest.h>

// The meters are part of the content tools; builds without them have none.
#if defined(TAPBAND_ASSETS_BUILT)

#include <cmath>

#include "loudness.h"

namespace {

using namespace soundgen;

Buffer sine(double hz, double amplitude, double seconds, double phase = 0) {
    Buffer b(secondsToSamples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / SAMPLE_RATE + phase));
    }
    return b;
}

TEST(LoudnessMeter, ReadsTheReferenceToneAndGatesSilence) {
    // A 997 Hz tone at -20 dBFS reads -23.0 LUFS (K-weighting is 0 dB there).
    Buffer tone = sine(997, 0.1, 5);
    EXPECT_NEAR(integratedLoudness(tone), -23.0, 0.1);
    // Silence around it does not pull it down (absolute gate), a much
    // quieter passage does not either (relative gate); only the few blocks
    // that straddle the tone's edges count at part level.
    Buffer padded(secondsToSamples(20), 0.0f);
    Buffer quiet = sine(997, 0.001, 20);
    for (size_t i = 0; i < tone.size(); ++i) {
        padded[secondsToSamples(5) + i] = tone[i];
        quiet[secondsToSamples(5) + i] += tone[i];
    }
    EXPECT_NEAR(integratedLoudness(padded), -23.0, 0.3);
    EXPECT_NEAR(integratedLoudness(quiet), -23.0, 0.3);
    // Low rumble weighs far less than the same level mid-range.
    EXPECT_LT(integratedLoudness(sine(20, 0.1, 5)), -30.0);
    EXPECT_EQ(integratedLoudness(Buffer(1000, 0.0f)), SILENCE_LUFS);
}

TEST(LoudnessMeter, TruePeakSeesBetweenTheSamples) {
    // A quarter-rate tone sampled 45 degrees off its crests: every sample is
    // at -3 dB, the wave itself reaches 0 dB.
    Buffer b = sine(SAMPLE_RATE / 4.0, 1.0, 1, M_PI / 4);
    EXPECT_NEAR(toDb(truePeak(b)), 0.0, 0.2);
    Buffer low = sine(440, 0.5, 1);
    EXPECT_NEAR(toDb(truePeak(low)), toDb(0.5), 0.05);
}

TEST(LoudnessMeter, LimiterHoldsTheCeilingAndLeavesQuietPartsAlone) {
    // A loud burst between quiet stretches, in a loop and in a one-shot.
    for (bool circular : {false, true}) {
        Buffer b = sine(300, 0.2, 2);
        for (size_t i = secondsToSamples(0.9); i < secondsToSamples(1.1); ++i) {
            b[i] *= 8.0f;
        }
        Buffer before = b;
        limitTruePeak(b, fromDb(-3.0), circular);
        EXPECT_LE(toDb(truePeak(b)), -3.0 + 0.1) << circular;
        EXPECT_FLOAT_EQ(b[secondsToSamples(0.3)], before[secondsToSamples(0.3)]);
    }
    Buffer song = sine(300, 0.05, 3);
    masterToLevel(song, {-16.0, -1.5});
    EXPECT_NEAR(integratedLoudness(song), -16.0, 0.1);
    EXPECT_LE(toDb(truePeak(song)), -1.5 + 1e-6);
}

}  // namespace

#else

TEST(LoudnessMeter, NeedsTheContentTools) {
    GTEST_SKIP() << "built without the content tools";
}

#endif
