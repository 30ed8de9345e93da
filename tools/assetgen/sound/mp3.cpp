/*
 * Turns mono float audio into MP3 bytes, decodes them again to measure what will really be heard,
 * and writes the result to disk. encodeMp3 runs the loop: encodeOnce at some gain, decodeMp3, true
 * peak and loudness of the decoded audio, then a corrected gain. Each round starts from the
 * original samples, so coding losses do not pile up. writeMp3File has the whole encoding in memory
 * before it touches the target path.
 */
#include "mp3.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "loudness.h"

namespace soundgen {

namespace {

// The setters must come before lame_init_params, which fixes the settings. The caller owns the
// handle and closes it; null means nothing is left to close.
lame_global_flags* openEncoder() {
    lame_global_flags* gf = lame_init();
    if (!gf) {
        return nullptr;
    }
    lame_set_in_samplerate(gf, SAMPLE_RATE);
    lame_set_out_samplerate(gf, SAMPLE_RATE);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 5);
    // The info frame carries the encoder delay and padding for gapless decoding.
    lame_set_bWriteVbrTag(gf, 1);
    // An automatic ID3 tag would sit in front of the info frame, and encodeOnce overwrites the
    // start of the stream with that frame.
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return nullptr;
    }
    return gf;
}

bool encodeOnce(const Buffer& pcm, float gain, std::vector<uint8_t>& out) {
    lame_global_flags* gf = openEncoder();
    if (!gf) {
        return false;
    }
    std::vector<float> in;
    in.reserve(pcm.size());
    for (float v : pcm) {
        // The gain comes before the clamp: 0.8 at gain 1.5 gives 1.2 and is cut to 1.0.
        in.push_back(std::fmax(-1.0f, std::fmin(1.0f, v * gain)));
    }
    out.clear();
    const int chunk = 8192;
    // LAME's worst case for one call: 1.25 * 8192 + 7200 = 17440 bytes.
    std::vector<unsigned char> buf(size_t(1.25 * chunk + 7200));
    bool ok = true;
    for (size_t pos = 0; pos < in.size() && ok; pos += chunk) {
        int n = int(std::min<size_t>(chunk, in.size() - pos));
        int w = lame_encode_buffer_ieee_float(gf, in.data() + pos, in.data() + pos, n, buf.data(),
                                              int(buf.size()));
        if (w < 0) {
            ok = false;
        } else {
            out.insert(out.end(), buf.begin(), buf.begin() + w);
        }
    }
    if (ok) {
        // The encoder still holds back samples; without the flush the end of the sound would be
        // missing.
        int w = lame_encode_flush(gf, buf.data(), int(buf.size()));
        if (w < 0) {
            ok = false;
        } else {
            out.insert(out.end(), buf.begin(), buf.begin() + w);
        }
    }
    if (ok) {
        // The stream begins with a placeholder of the info frame; fill it in
        // now that the length is known.
        size_t n = lame_get_lametag_frame(gf, buf.data(), buf.size());
        ok = n > 0 && n <= out.size();
        if (ok) {
            std::copy(buf.begin(), buf.begin() + long(n), out.begin());
        }
    }
    lame_close(gf);
    return ok && !out.empty();
}

}  // namespace

bool decodeMp3(const std::vector<uint8_t>& bytes, Buffer& out) {
    out.clear();
    static const bool ready = mpg123_init() == MPG123_OK;
    mpg123_handle* h = ready ? mpg123_new(nullptr, nullptr) : nullptr;
    if (!h) {
        return false;
    }
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Clears the accepted output formats so that only the one set next remains. The read loop
    // relies on it when it takes the bytes as floats.
    mpg123_format_none(h);
    mpg123_format(h, SAMPLE_RATE, MPG123_MONO, MPG123_ENC_FLOAT_32);
    bool ok =
        mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, bytes.data(), bytes.size()) == MPG123_OK;
    std::vector<unsigned char> buf(65536);
    while (ok) {
        size_t done = 0;
        int rc = mpg123_read(h, buf.data(), buf.size(), &done);
        const float* f = reinterpret_cast<const float*>(buf.data());
        // Samples are kept before the code is looked at, since the last read can deliver some
        // together with its end code.
        out.insert(out.end(), f, f + done / sizeof(float));
        // All input was fed at once, so a request for more means the end, not an error.
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) {
            break;
        }
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            ok = false;
        }
    }
    mpg123_delete(h);
    return ok && !out.empty();
}

bool encodeMp3(const Buffer& pcm, std::vector<uint8_t>& out, std::optional<double> lufs) {
    const double ceiling = fromDb(MAX_TRUE_PEAK_DBTP - 0.05);
    // Coding noise moves the peaks a little with every gain, so the best
    // encoding under the ceiling so far is kept.
    std::vector<uint8_t> best;
    double bestMiss = 1e9;
    double gain = 1.0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        Buffer decoded;
        if (!encodeOnce(pcm, float(gain), out) || !decodeMp3(out, decoded)) {
            return false;
        }
        double peak = truePeak(decoded);
        if (peak > ceiling) {
            // With the peak 1 dB over, the gain drops by 1.1 dB; the extra 0.1 allows for shifted
            // coding noise.
            gain *= ceiling / peak * fromDb(-0.1);
            continue;
        }
        if (!lufs) {
            return true;
        }
        // The encoder's low pass takes away some of the brightest sound,
        // and loudness weighs it: make up what is lost, within the ceiling.
        double missing = *lufs - integratedLoudness(decoded);
        if (std::fabs(missing) < bestMiss) {
            bestMiss = std::fabs(missing);
            best = out;
        }
        // The step is the smaller of what loudness asks and what the peak allows: 3 dB missing
        // with 1 dB of headroom gives 0.9 dB. A sound held by its peak soon gets steps near zero
        // and ends the loop.
        double step = std::min(fromDb(missing), ceiling / peak * fromDb(-0.1));
        if (std::fabs(missing) < 0.1 || std::fabs(toDb(step)) < 0.05) {
            break;
        }
        gain *= step;
    }
    // Empty only if every attempt went over the ceiling.
    if (best.empty()) {
        return false;
    }
    out = std::move(best);
    return true;
}

bool writeFileBytes(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
        // An error here is not reported by itself; without the directory the fopen below fails.
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose writes out buffered data, so a full disk may show only here. It stands first so the
    // file is closed even after a failed write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::filesystem::rename(tmp, p, ec);
    if (ec) {
        std::fprintf(stderr, "cannot rename %s: %s\n", tmp.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    return writeFileBytes(path, text.data(), text.size());
}

bool writeMp3File(const std::string& path, const Buffer& pcm, std::optional<double> lufs) {
    std::vector<uint8_t> bytes;
    if (!encodeMp3(pcm, bytes, lufs)) {
        std::fprintf(stderr, "cannot encode %s\n", path.c_str());
        return false;
    }
    return writeFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace soundgen
