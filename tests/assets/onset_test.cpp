// The accompaniment as a player hears it: decoded from the shipped MP3, its
// note onsets must fall where the chart says the melody notes are.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "game/GameMusicData.h"
#include "tests/assets/asset_paths.h"

namespace {

constexpr int RATE = 44100;
constexpr double TOLERANCE = 0.015;

bool decodeMp3(const std::string& path, std::vector<float>& out) {
    out.clear();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) {
        return false;
    }
    mpg123_format_none(h);
    mpg123_format(h, RATE, MPG123_MONO, MPG123_ENC_FLOAT_32);
    bool ok = mpg123_open(h, path.c_str()) == MPG123_OK;
    std::vector<unsigned char> buf(65536);
    while (ok) {
        size_t done = 0;
        int rc = mpg123_read(h, buf.data(), buf.size(), &done);
        const float* f = reinterpret_cast<const float*>(buf.data());
        out.insert(out.end(), f, f + done / sizeof(float));
        if (rc == MPG123_DONE) {
            break;
        }
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            ok = false;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return ok && !out.empty();
}

void fft(std::vector<std::complex<double>>& a) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -2 * M_PI / double(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Spectral flux in the melody's band (the bass and the drums sit outside it),
// peak-picked; returns onsets with their strength relative to the loudest. Each bin is compared
// with the loudest it and its neighbours were over the last ~20 ms, so the beating of notes that
// ring together does not read as new notes.
struct Onset {
    double time;
    double strength;
};

std::vector<Onset> detectOnsets(const std::vector<float>& pcm) {
    const size_t N = 512, HOP = 64, MEMORY = 14;
    const size_t loBin = 300 * N / RATE, hiBin = 5000 * N / RATE;
    std::vector<double> window(N), flux;
    std::vector<std::vector<double>> history;  // spectra of the last frames
    for (size_t i = 0; i < N; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(N));
    }
    std::vector<std::complex<double>> a(N);
    for (size_t start = 0; start + N <= pcm.size(); start += HOP) {
        for (size_t i = 0; i < N; ++i) {
            a[i] = pcm[start + i] * window[i];
        }
        fft(a);
        std::vector<double> mag(hiBin + 2, 0.0);
        for (size_t b = loBin - 1; b <= hiBin + 1; ++b) {
            mag[b] = std::abs(a[b]);
        }
        double f = 0;
        for (size_t b = loBin; b <= hiBin; ++b) {
            double ref = 0;
            for (const auto& h : history) {
                ref = std::max({ref, h[b - 1], h[b], h[b + 1]});
            }
            f += std::max(0.0, mag[b] - ref);
        }
        flux.push_back(f);
        history.push_back(std::move(mag));
        if (history.size() > MEMORY) {
            history.erase(history.begin());
        }
    }
    double peak = *std::max_element(flux.begin(), flux.end());
    // A note stands clearly above the ripple of the voices already ringing:
    // compare each candidate with the median flux around it.
    const size_t span = size_t(0.2 * RATE / HOP);
    std::vector<double> localMedian(flux.size());
    std::vector<double> scratch;
    for (size_t i = 0; i < flux.size(); i += 4) {
        size_t from = i > span ? i - span : 0, to = std::min(flux.size(), i + span + 1);
        scratch.assign(flux.begin() + long(from), flux.begin() + long(to));
        std::nth_element(scratch.begin(), scratch.begin() + long(scratch.size() / 2),
                         scratch.end());
        for (size_t k = i; k < std::min(flux.size(), i + 4); ++k) {
            localMedian[k] = scratch[scratch.size() / 2];
        }
    }
    std::vector<Onset> onsets;
    const size_t reach = size_t(0.03 * RATE / HOP);
    for (size_t i = 1; i + 1 < flux.size(); ++i) {
        if (flux[i] < 0.1 * peak) {
            continue;
        }
        bool isMax = true;
        for (size_t j = i > reach ? i - reach : 0; j <= std::min(flux.size() - 1, i + reach); ++j) {
            if (flux[j] > flux[i] || (flux[j] == flux[i] && j < i)) {
                isMax = false;
                break;
            }
        }
        if (isMax) {
            // The flux of a frame compares it with the frame before: the
            // rise is centred between the two windows' centres.
            onsets.push_back(
                {(double(i * HOP) + double(N) / 2 - double(HOP) / 2) / RATE, flux[i] / peak});
        }
    }
    return onsets;
}

double nearest(const std::vector<double>& sorted, double t) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    double best = 1e9;
    if (it != sorted.end()) {
        best = *it - t;
    }
    if (it != sorted.begin()) {
        double d = *(it - 1) - t;
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
        }
    }
    return best;
}

TEST(Onsets, ChartNotesMatchTheAccompanimentAsHeard) {
    for (const auto& s : asset_test::listedSongs()) {
        SCOPED_TRACE("song " + std::to_string(s.id));
        auto data = game::GameMusicData::loadMusicDataFromJson(s.id, asset_test::chartPath(s.id));
        ASSERT_NE(data, nullptr);
        std::vector<float> pcm;
        ASSERT_TRUE(decodeMp3(asset_test::accompanimentPath(s.id), pcm));
        auto* tap = data->getScore(0);
        ASSERT_NE(tap, nullptr);

        // The chart's music length is the length of what is heard.
        double heard = double(pcm.size()) / RATE;
        EXPECT_NEAR(tap->musicDurationSeconds, heard, 0.06);

        std::vector<double> notes;
        for (const auto& n : tap->notes) {
            notes.push_back(n->time);
        }
        auto onsets = detectOnsets(pcm);
        std::vector<double> heardTimes;
        for (const auto& o : onsets) {
            heardTimes.push_back(o.time);
        }
        std::vector<double> errors;
        for (double t : notes) {
            double e = nearest(heardTimes, t);
            EXPECT_LE(std::fabs(e), TOLERANCE) << "no onset heard for the note at " << t << " s";
            errors.push_back(e);
        }
        // The melody stands out: nothing as strong as a typical melody note
        // is heard where the chart has no note. The accompaniment's own,
        // softer attacks are allowed.
        std::vector<double> noteStrengths;
        for (const auto& o : onsets) {
            if (std::fabs(nearest(notes, o.time)) <= TOLERANCE) {
                noteStrengths.push_back(o.strength);
            }
        }
        ASSERT_FALSE(noteStrengths.empty());
        std::nth_element(noteStrengths.begin(),
                         noteStrengths.begin() + long(noteStrengths.size() / 2),
                         noteStrengths.end());
        double typical = noteStrengths[noteStrengths.size() / 2];
        for (const auto& o : onsets) {
            if (o.time < notes.front() - 0.05 || o.time > notes.back() + 0.05 ||
                o.strength < 0.5 * typical) {
                continue;
            }
            EXPECT_LE(std::fabs(nearest(notes, o.time)), TOLERANCE)
                << "a strong onset at " << o.time << " s is not in the chart";
        }
        // No systematic shift, such as an uncompensated encoder delay.
        std::sort(errors.begin(), errors.end());
        EXPECT_LE(std::fabs(errors[errors.size() / 2]), 0.005);
    }
}

}  // namespace
