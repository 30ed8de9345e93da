#include "loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace soundgen {

namespace {

constexpr double PI = 3.14159265358979323846;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages (a high shelf for the head, then a high pass)
// designed for our sample rate from their analogue prototypes; at 48 kHz
// they give the published coefficients.
Biquad headShelf() {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(PI * f0 / SAMPLE_RATE);
    double vh = std::pow(10.0, gainDb / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad lowCut() {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(PI * f0 / SAMPLE_RATE);
    double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double blockLufs(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : SILENCE_LUFS;
}

// Interpolation filters for the three points between two samples: a
// Hann-windowed sinc, 48 taps each.
constexpr int OVERSAMPLE = 4;
constexpr int HALF_TAPS = 24;
using Phase = std::array<double, 2 * HALF_TAPS>;

const std::array<Phase, OVERSAMPLE - 1>& interpolators() {
    static const std::array<Phase, OVERSAMPLE - 1> table = [] {
        std::array<Phase, OVERSAMPLE - 1> t{};
        for (int p = 1; p < OVERSAMPLE; ++p) {
            double frac = double(p) / OVERSAMPLE;
            for (int k = 0; k < 2 * HALF_TAPS; ++k) {
                // Tap k weighs sample (i - HALF_TAPS + 1 + k) for the point i + frac.
                double x = double(k - HALF_TAPS + 1) - frac;
                double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(PI * x) / (PI * x);
                double w = 0.5 + 0.5 * std::cos(PI * x / HALF_TAPS);
                t[size_t(p - 1)][size_t(k)] = sinc * w;
            }
        }
        return t;
    }();
    return table;
}

// Peak magnitude of the stretch from sample i up to (not including) i + 1,
// reading the buffer through `at` so loops can wrap.
template <typename At>
double peakAfter(long i, const At& at) {
    double peak = std::fabs(at(i));
    for (const auto& h : interpolators()) {
        double v = 0;
        for (int k = 0; k < 2 * HALF_TAPS; ++k) {
            v += h[size_t(k)] * at(i - HALF_TAPS + 1 + k);
        }
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// The signal's true peak per sample stretch. Stretches far below `floor`
// cannot reach it (the interpolators' gain is bounded) and are left at
// their sample magnitude, which keeps long quiet passages cheap.
template <typename At>
std::vector<double> stretchPeaks(size_t n, const At& at, double floor) {
    std::vector<double> local(n);
    // Bound of how far interpolation can rise above the largest sample near it.
    double gain = 0;
    for (const auto& h : interpolators()) {
        double s = 0;
        for (double v : h) {
            s += std::fabs(v);
        }
        gain = std::max(gain, s);
    }
    // Largest magnitude within the filter's reach, by a sliding maximum.
    std::deque<long> window;
    long reach = HALF_TAPS;
    long next = -reach;
    for (long i = 0; i < long(n); ++i) {
        for (; next <= i + reach; ++next) {
            while (!window.empty() && std::fabs(at(window.back())) <= std::fabs(at(next))) {
                window.pop_back();
            }
            window.push_back(next);
        }
        while (window.front() < i - reach + 1) {
            window.pop_front();
        }
        double near = std::fabs(at(window.front()));
        local[size_t(i)] = near * gain < floor ? std::fabs(at(i)) : peakAfter(i, at);
    }
    return local;
}

}  // namespace

double toDb(double linear) {
    return linear > 0 ? 20.0 * std::log10(linear) : SILENCE_LUFS;
}

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

double integratedLoudness(const Buffer& pcm) {
    const size_t block = secondsToSamples(0.4), step = secondsToSamples(0.1);
    std::vector<double> squares(std::max(pcm.size(), block), 0.0);
    Biquad shelf = headShelf(), cut = lowCut();
    for (size_t i = 0; i < pcm.size(); ++i) {
        double y = cut.run(shelf.run(pcm[i]));
        squares[i] = y * y;
    }
    // Block energies from a running sum.
    std::vector<double> prefix(squares.size() + 1, 0.0);
    for (size_t i = 0; i < squares.size(); ++i) {
        prefix[i + 1] = prefix[i] + squares[i];
    }
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= squares.size(); start += step) {
        blocks.push_back((prefix[start + block] - prefix[start]) / double(block));
    }
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (double z : blocks) {
            if (blockLufs(z) > gate) {
                sum += z;
                ++count;
            }
        }
        return count ? sum / double(count) : 0.0;
    };
    double absolute = gatedMean(-70.0);
    if (absolute <= 0) {
        return SILENCE_LUFS;
    }
    return blockLufs(gatedMean(blockLufs(absolute) - 10.0));
}

double truePeak(const Buffer& pcm) {
    auto at = [&](long i) { return i < 0 || i >= long(pcm.size()) ? 0.0 : double(pcm[size_t(i)]); };
    double peak = 0;
    for (float v : pcm) {
        peak = std::max(peak, double(std::fabs(v)));
    }
    // Only stretches that could pass the highest sample need interpolating.
    for (double v : stretchPeaks(pcm.size(), at, peak)) {
        peak = std::max(peak, v);
    }
    return peak;
}

void limitTruePeak(Buffer& pcm, double ceiling, bool circular) {
    const long n = long(pcm.size());
    if (n == 0) {
        return;
    }
    auto at = [&](long i) {
        if (circular) {
            return double(pcm[size_t(((i % n) + n) % n)]);
        }
        return i < 0 || i >= n ? 0.0 : double(pcm[size_t(i)]);
    };
    std::vector<double> local = stretchPeaks(size_t(n), at, ceiling);
    // Gain each stretch needs, widened by the look-ahead so the averaged
    // envelope below is never above it.
    const long ahead = long(secondsToSamples(0.002));
    const double release = 1.0 / double(secondsToSamples(0.06));
    auto need = [&](long i) {
        long j = circular ? ((i % n) + n) % n : i;
        if (j < 0 || j >= n) {
            return 1.0;
        }
        double p = local[size_t(j)];
        return p > ceiling ? ceiling / p : 1.0;
    };
    // A loop is run twice so its envelope has settled when it comes round.
    const long laps = circular ? 2 : 1;
    const long total = laps * n;
    std::vector<double> lowest(static_cast<size_t>(total + 2 * ahead + 1));
    std::deque<long> window;
    long next = -2 * ahead;
    for (long i = -ahead; i < total + ahead + 1; ++i) {
        for (; next <= i + ahead; ++next) {
            while (!window.empty() && need(window.back()) >= need(next)) {
                window.pop_back();
            }
            window.push_back(next);
        }
        while (window.front() < i - ahead) {
            window.pop_front();
        }
        lowest[size_t(i + ahead)] = need(window.front());
    }
    // Average over the look-ahead (the attack), then recover slowly (the
    // release) without ever rising above the averaged envelope.
    double sum = 0;
    for (long k = 0; k < 2 * ahead + 1; ++k) {
        sum += lowest[size_t(k)];
    }
    std::vector<double> gain(static_cast<size_t>(total));
    double g = 1.0;
    for (long i = 0; i < total; ++i) {
        if (i > 0) {
            sum += lowest[size_t(i + 2 * ahead)] - lowest[size_t(i - 1)];
        }
        double average = sum / double(2 * ahead + 1);
        g = std::min(average, g + (1.0 - g) * release);
        gain[size_t(i)] = g;
    }
    for (long i = 0; i < n; ++i) {
        pcm[size_t(i)] = float(pcm[size_t(i)] * gain[size_t(total - n + i)]);
    }
}

void masterToLevel(Buffer& pcm, const LevelTarget& target) {
    const double ceiling = fromDb(target.ceilingDbtp);
    // Limiting takes a little loudness away; a second round makes it up.
    for (int round = 0; round < 6; ++round) {
        double lufs = integratedLoudness(pcm);
        if (lufs <= SILENCE_LUFS) {
            return;
        }
        double gain = fromDb(target.lufs - lufs);
        if (round > 0 && std::fabs(target.lufs - lufs) < 0.2) {
            break;
        }
        for (float& v : pcm) {
            v = float(v * gain);
        }
        if (target.limit) {
            limitTruePeak(pcm, ceiling, target.circular);
        } else {
            break;
        }
    }
    // Whatever is left above the ceiling (limiting is not exact between
    // samples, and unlimited sounds are only scaled) is turned down whole.
    double peak = truePeak(pcm);
    if (peak > ceiling) {
        float k = float(ceiling / peak);
        for (float& v : pcm) {
            v *= k;
        }
    }
}

}  // namespace soundgen
