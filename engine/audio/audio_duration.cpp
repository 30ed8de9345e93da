// Reading the length of an audio file without decoding it to a device.

#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// The suffix must be given in lower case, because just the path's letters are folded: "Theme.WAV"
// matches ".wav", but a suffix of ".WAV" would match nothing.
bool endsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != suffix[i]) {
            return false;
        }
    }
    return true;
}

// Built byte by byte, so the result depends on neither the host's byte order nor the pointer's
// alignment: the bytes 44 AC 00 00 (hex) give 44100.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// RIFF/WAVE: byte rate from "fmt ", length of "data".
std::optional<double> wavDurationMs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    uint32_t byteRate = 0;
    // Chunks may come in varying order with unrelated ones between, so they are walked one by one.
    // The bound ends the walk through a file that keeps yielding chunks without "data".
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) {
            return std::nullopt;
        }
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
                return std::nullopt;
            }
            // In the "fmt " chunk the average bytes per second sit at offset 8 and the block
            // alignment at offset 12. A zero alignment marks a format that cannot hold samples.
            byteRate = le32(fmt + 8);
            if (le16(fmt + 12) == 0) {
                return std::nullopt;
            }
            // 16 bytes are already read, and RIFF pads odd chunks to an even length: size 18 skips
            // 2 more bytes, size 17 skips 1 plus 1 of padding.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Without a byte rate from an earlier "fmt " chunk the division below would have no
            // divisor.
            if (byteRate == 0) {
                return std::nullopt;
            }
            // Just the size in the header counts; the samples are not read. 352800 bytes at 176400
            // bytes per second give 2000 ms.
            return static_cast<double>(size) * 1000.0 / byteRate;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return std::nullopt;
}

std::optional<double> mp3DurationMs(const std::string& path) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        return std::nullopt;
    }
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    std::optional<double> result;
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // A full scan gives the exact length even without a header that states it.
        if (mpg123_scan(h) == MPG123_OK &&
            mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
            off_t samples = mpg123_length(h);
            if (samples > 0) {
                // The length counts samples per channel, so the channel count plays no part:
                // 441000 samples at 44100 Hz give 10000 ms.
                result = static_cast<double>(samples) * 1000.0 / static_cast<double>(rate);
            }
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return result;
}

}  // namespace

std::optional<double> VirtualAudioBackend::readDurationMs(const std::string& path) {
    if (endsWithNoCase(path, ".wav")) {
        return wavDurationMs(path);
    }
    // Under other names the content decides: a RIFF/WAVE header is tried first, and mpg123 gets
    // the file when that yields no length. A ".wav" name never reaches mpg123.
    if (auto wav = wavDurationMs(path)) {
        return wav;
    }
    return mp3DurationMs(path);
}

}  // namespace engine
