#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace soundgen {

namespace {

constexpr double PI = 3.14159265358979323846;

// RBJ biquad; enough for shaping noise into drums and hisses.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad make(bool highPass, double hz, double q) {
        Biquad f;
        double w = 2.0 * PI * std::clamp(hz, 10.0, SAMPLE_RATE * 0.45) / SAMPLE_RATE;
        double alpha = std::sin(w) / (2.0 * q);
        double c = std::cos(w);
        double a0 = 1.0 + alpha;
        if (highPass) {
            f.b0 = (1.0 + c) / 2.0 / a0;
            f.b1 = -(1.0 + c) / a0;
            f.b2 = f.b0;
        } else {
            f.b0 = (1.0 - c) / 2.0 / a0;
            f.b1 = (1.0 - c) / a0;
            f.b2 = f.b0;
        }
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

double attackDecay(double t, double attack, double decay) {
    if (t < 0) {
        return 0;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

// Release ramp after the written length so sustained voices stop cleanly.
double releaseGate(double t, double length, double release) {
    if (t <= length) {
        return 1.0;
    }
    double r = 1.0 - (t - length) / release;
    return r > 0 ? r : 0;
}

struct Partial {
    double ratio;
    double amp;
    double decay;  // seconds to 1/e
};

void addPartials(Buffer& out, size_t start, double hz, double seconds, float gain, double attack,
                 const std::vector<Partial>& partials, double release, bool sustained) {
    double tail = sustained ? release : 0.0;
    double maxDecay = 0;
    for (const auto& p : partials) {
        maxDecay = std::max(maxDecay, p.decay);
    }
    double total = sustained ? seconds + release : std::max(seconds + release, maxDecay * 5.0);
    size_t n = secondsToSamples(total);
    ensureSize(out, start + n);
    for (const auto& p : partials) {
        double f = hz * p.ratio;
        if (f >= SAMPLE_RATE * 0.45) {
            continue;
        }
        double step = 2.0 * PI * f / SAMPLE_RATE;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / SAMPLE_RATE;
            double env = sustained ? (t < attack ? t / attack : 1.0) * std::exp(-t / p.decay)
                                   : attackDecay(t, attack, p.decay);
            env *= sustained ? releaseGate(t, seconds, tail) : releaseGate(t, total - 0.02, 0.02);
            out[start + i] += float(gain * p.amp * env * std::sin(step * double(i)));
        }
    }
}

void addKarplusStrong(Buffer& out, size_t start, double hz, double seconds, float gain,
                      double damping, uint32_t seed, double brightness, bool evenPluck) {
    double period = double(SAMPLE_RATE) / hz;
    // Above C5 a string would die away within a few periods, as the loop's
    // smoothing and damping act once per period: the smoothing is weighted
    // towards the newer sample and the damping spread over more periods, so
    // high notes ring about as long as C5 does.
    const double ringHz = 523.25;
    double weight = hz > ringHz ? 0.5 * std::pow(ringHz / hz, 1.5) : 0.5;
    if (hz > ringHz) {
        damping = std::pow(damping, ringHz / hz);
    }
    // The smoothing filter delays by `weight` samples; an allpass takes the
    // fractional rest so high notes stay in tune.
    int len = int(std::floor(period - weight));
    double frac = period - weight - len;
    if (len < 2) {
        len = 2;
        frac = 0;
    }
    double c = (1.0 - frac) / (1.0 + frac);
    std::vector<double> line(static_cast<size_t>(len));
    Rng rng(seed);
    // High notes keep a few harmonics of bright noise, not a hiss that is
    // gone within a few periods.
    const double topHz = std::min(hz * brightness, 6000.0);
    double energy = 0;
    if (evenPluck) {
        // A burst of noise this short leaves each harmonic's strength to
        // chance: a high note whose fundamental came out weak is a thin click
        // gone in a few tens of milliseconds, all attack and no ring. Every
        // harmonic up to the top gets a set strength falling as 1/k, only its
        // phase drawn, so each note rings alike and the pick is soft.
        int harmonics = std::max(1, int(topHz / hz));
        for (int k = 1; k <= harmonics; ++k) {
            double phase = PI * (1.0 + rng.uniform());
            double step = 2.0 * PI * k / double(len);
            for (size_t i = 0; i < line.size(); ++i) {
                line[i] += std::sin(step * double(i) + phase) / k;
            }
        }
    } else {
        Biquad shape = Biquad::make(false, topHz, 0.7);
        for (auto& v : line) {
            v = shape.run(rng.uniform());
        }
    }
    for (double v : line) {
        energy += v * v;
    }
    // A stray spike in the noise would make the attack's peak, not the
    // string, set the note's level: round the burst off at twice its RMS.
    double knee = 2.0 * std::sqrt(energy / double(line.size()));
    if (knee > 0) {
        for (auto& v : line) {
            v = knee * std::tanh(v / knee);
        }
    }
    // The loop keeps whatever offset the burst has for the whole note: a
    // short burst's mean can be most of its RMS, an offset nobody hears that
    // lifts every peak, so a note sounds no louder than its peak allows.
    double mean = 0;
    for (double v : line) {
        mean += v;
    }
    mean /= double(line.size());
    for (auto& v : line) {
        v -= mean;
    }
    double total = seconds + 0.3;
    size_t n = secondsToSamples(total);
    ensureSize(out, start + n);
    size_t pos = 0;
    double prev = 0, apX = 0, apY = 0;
    for (size_t i = 0; i < n; ++i) {
        double cur = line[pos];
        double avg = damping * ((1.0 - weight) * cur + weight * prev);
        prev = cur;
        double ap = c * avg + apX - c * apY;
        apX = avg;
        apY = ap;
        line[pos] = ap;
        pos = (pos + 1) % line.size();
        double t = double(i) / SAMPLE_RATE;
        double env = (t < 0.002 ? t / 0.002 : 1.0) * releaseGate(t, seconds, 0.3);
        out[start + i] += float(gain * cur * env);
    }
}

}  // namespace

uint32_t Rng::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Rng::uniform() {
    return float(next() >> 8) / float(1u << 23) - 1.0f;
}

bool timbreFromName(const std::string& name, Timbre& out) {
    static const std::map<std::string, Timbre> names = {
        {"piano", Timbre::Piano}, {"marimba", Timbre::Marimba}, {"musicbox", Timbre::MusicBox},
        {"flute", Timbre::Flute}, {"guitar", Timbre::Guitar},   {"bell", Timbre::Bell},
        {"organ", Timbre::Organ}, {"pad", Timbre::Pad},         {"bass", Timbre::Bass},
        {"pluck", Timbre::Pluck}};
    auto it = names.find(name);
    if (it == names.end()) {
        return false;
    }
    out = it->second;
    return true;
}

double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

size_t secondsToSamples(double s) {
    return s <= 0 ? 0 : size_t(std::lround(s * SAMPLE_RATE));
}

void ensureSize(Buffer& b, size_t n) {
    if (b.size() < n) {
        b.resize(n, 0.0f);
    }
}

void addNote(Buffer& out, Timbre timbre, double midi, size_t start, double seconds, float gain,
             uint32_t seed) {
    double hz = midiToHz(midi);
    // Higher notes ring shorter, as real struck and plucked strings do.
    double shorten = std::pow(2.0, -(midi - 60.0) / 24.0);
    switch (timbre) {
        case Timbre::Piano: {
            std::vector<Partial> p;
            for (int k = 1; k <= 8; ++k) {
                double ratio = k * std::sqrt(1.0 + 0.0004 * k * k);
                p.push_back({ratio, 0.6 / std::pow(k, 1.3), 1.2 * shorten / (0.6 + 0.4 * k)});
            }
            addPartials(out, start, hz, seconds, gain, 0.003, p, 0.12, true);
            break;
        }
        case Timbre::Marimba:
            addPartials(out, start, hz, seconds, gain, 0.001,
                        {{1.0, 0.8, 0.45 * shorten}, {3.93, 0.25, 0.08}, {9.2, 0.08, 0.02}}, 0.05,
                        false);
            break;
        case Timbre::MusicBox:
            addPartials(
                out, start, hz, seconds, gain, 0.001,
                {{1.0, 0.7, 0.9 * shorten}, {2.0, 0.3, 0.35}, {3.01, 0.12, 0.15}, {5.4, 0.1, 0.05}},
                0.05, false);
            break;
        case Timbre::Bell:
            addPartials(out, start, hz, seconds, gain, 0.001,
                        {{1.0, 0.6, 0.6},
                         {2.76, 0.3, 0.35},
                         {5.4, 0.15, 0.2},
                         {8.93, 0.08, 0.1},
                         {0.5, 0.15, 0.7}},
                        0.05, false);
            break;
        case Timbre::Flute: {
            size_t n = secondsToSamples(seconds + 0.08);
            ensureSize(out, start + n);
            Rng rng(seed);
            Biquad breath = Biquad::make(false, hz * 2.0, 2.0);
            double phase = 0;
            for (size_t i = 0; i < n; ++i) {
                double t = double(i) / SAMPLE_RATE;
                double vib = t > 0.15 ? 0.004 * std::sin(2.0 * PI * 5.0 * t) : 0.0;
                phase += 2.0 * PI * hz * (1.0 + vib) / SAMPLE_RATE;
                double env = std::min(1.0, t / 0.015) * releaseGate(t, seconds, 0.08) *
                             (0.85 + 0.15 * std::exp(-t / 0.1));
                double tone =
                    std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase);
                double air = breath.run(rng.uniform()) * (0.05 + 0.15 * std::exp(-t / 0.04));
                out[start + i] += float(gain * 0.6 * env * (tone + air));
            }
            break;
        }
        case Timbre::Guitar:
            addKarplusStrong(out, start, hz, seconds, gain * 1.2f, 0.996, seed, 6.0, true);
            break;
        case Timbre::Pluck:
            addKarplusStrong(out, start, hz, seconds, gain * 1.2f, 0.985, seed, 3.0, false);
            break;
        case Timbre::Organ:
            addPartials(out, start, hz, seconds, gain, 0.01,
                        {{1.0, 0.5, 8.0}, {2.0, 0.3, 8.0}, {3.0, 0.15, 8.0}, {4.0, 0.1, 8.0}}, 0.06,
                        true);
            break;
        case Timbre::Pad: {
            // Soft, slowly rising chord voice: it must not compete with the
            // melody's attacks.
            size_t n = secondsToSamples(seconds + 0.15);
            ensureSize(out, start + n);
            // Dark and barely detuned: a wide chorus would beat, and the
            // beating reads as a stream of false note onsets.
            Biquad lp = Biquad::make(false, std::min(900.0, hz * 2.5), 0.7);
            double ph1 = 0, ph2 = 0;
            for (size_t i = 0; i < n; ++i) {
                double t = double(i) / SAMPLE_RATE;
                ph1 += hz * 1.001 / SAMPLE_RATE;
                ph2 += hz * 0.999 / SAMPLE_RATE;
                double saw = (ph1 - std::floor(ph1)) * 2 - 1 + (ph2 - std::floor(ph2)) * 2 - 1;
                double env = std::min(1.0, t / 0.06) * releaseGate(t, seconds, 0.15);
                out[start + i] += float(gain * 0.45 * env * lp.run(saw));
            }
            break;
        }
        case Timbre::Bass: {
            size_t n = secondsToSamples(seconds + 0.06);
            ensureSize(out, start + n);
            double phase = 0;
            for (size_t i = 0; i < n; ++i) {
                double t = double(i) / SAMPLE_RATE;
                phase += hz / SAMPLE_RATE;
                double fr = phase - std::floor(phase);
                double tri = fr < 0.5 ? 4 * fr - 1 : 3 - 4 * fr;
                double env = std::min(1.0, t / 0.008) * (0.6 + 0.4 * std::exp(-t / 0.15)) *
                             releaseGate(t, seconds, 0.06);
                out[start + i] += float(gain * env * (0.6 * tri + 0.5 * std::sin(2 * PI * fr)));
            }
            break;
        }
    }
}

void addTone(Buffer& out, size_t start, double seconds, double hzFrom, double hzTo, float gain,
             double attack, double decay, int harmonics) {
    size_t n = secondsToSamples(seconds);
    ensureSize(out, start + n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / SAMPLE_RATE;
        double u = seconds > 0 ? t / seconds : 0;
        // Exponential glide sounds even to the ear, linear does not.
        double hz = hzFrom * std::pow(hzTo / hzFrom, u);
        phase += 2.0 * PI * hz / SAMPLE_RATE;
        double v = 0;
        for (int k = 1; k <= harmonics; ++k) {
            if (hz * k < SAMPLE_RATE * 0.45) {
                v += std::sin(phase * k) / k;
            }
        }
        double env = attackDecay(t, attack, decay) * releaseGate(t, seconds - 0.01, 0.01);
        out[start + i] += float(gain * env * v);
    }
}

void addNoise(Buffer& out, size_t start, double seconds, double lowHz, double highHz, float gain,
              double attack, double decay, uint32_t seed) {
    size_t n = secondsToSamples(seconds);
    ensureSize(out, start + n);
    Rng rng(seed);
    Biquad hp = Biquad::make(true, lowHz, 0.7);
    Biquad lp = Biquad::make(false, highHz, 0.7);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / SAMPLE_RATE;
        double env = attackDecay(t, attack, decay) * releaseGate(t, seconds - 0.01, 0.01);
        out[start + i] += float(gain * env * lp.run(hp.run(rng.uniform())));
    }
}

void addDrum(Buffer& out, Drum drum, size_t start, float gain, uint32_t seed) {
    switch (drum) {
        case Drum::Kick:
            addTone(out, start, 0.3, 110, 45, gain, 0.003, 0.12);
            break;
        case Drum::Snare:
            addNoise(out, start, 0.2, 1500, 6000, gain * 0.7f, 0.001, 0.05, seed);
            addTone(out, start, 0.12, 200, 160, gain * 0.4f, 0.001, 0.04);
            break;
        case Drum::HiHat:
            addNoise(out, start, 0.06, 8000, 16000, gain, 0.001, 0.015, seed);
            break;
        case Drum::Shaker:
            addNoise(out, start, 0.1, 6000, 14000, gain, 0.012, 0.025, seed);
            break;
        case Drum::Clap:
            for (int k = 0; k < 3; ++k) {
                addNoise(out, start + secondsToSamples(0.011 * k), 0.12, 900, 4000, gain * 0.6f,
                         0.001, k == 2 ? 0.04 : 0.008, seed + uint32_t(k));
            }
            break;
        case Drum::Tom:
            addTone(out, start, 0.35, 220, 130, gain, 0.002, 0.12, 2);
            break;
        case Drum::Woodblock:
            addTone(out, start, 0.1, 950, 900, gain, 0.0005, 0.02);
            addTone(out, start, 0.05, 2600, 2500, gain * 0.3f, 0.0005, 0.008);
            break;
        case Drum::Triangle:
            addPartials(out, start, 2400, 0.8, gain, 0.001,
                        {{1.0, 0.5, 0.5}, {2.71, 0.3, 0.4}, {4.9, 0.2, 0.3}}, 0.05, false);
            break;
    }
}

void normalise(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) {
        m = std::max(m, std::fabs(v));
    }
    if (m <= 0) {
        return;
    }
    float k = peak / m;
    for (float& v : b) {
        v *= k;
    }
}

void softLimit(Buffer& b) {
    for (float& v : b) {
        if (std::fabs(v) > 0.8f) {
            float s = v > 0 ? 1.0f : -1.0f;
            float over = std::fabs(v) - 0.8f;
            v = s * (0.8f + 0.19f * std::tanh(over / 0.19f));
        }
    }
}

void trimTail(Buffer& b, float floor) {
    float peak = 0;
    for (float v : b) {
        peak = std::max(peak, std::fabs(v));
    }
    size_t end = b.size();
    while (end > 0 && std::fabs(b[end - 1]) <= peak * floor) {
        --end;
    }
    b.resize(std::min(b.size(), end + secondsToSamples(0.01)));
}

void fadeTail(Buffer& b, double seconds) {
    size_t n = std::min(b.size(), secondsToSamples(seconds));
    for (size_t i = 0; i < n; ++i) {
        b[b.size() - 1 - i] *= float(i) / float(n);
    }
}

}  // namespace soundgen
