/*
 * Builds test audio in memory and writes it out, and ties a temporary directory to the lifetime of
 * an object. Both audio writers start from sineSamples, wrap or encode its 16-bit samples, and
 * hand the finished bytes to writeBytes. Failures are not thrown or returned as codes by the
 * directory and byte helpers: they show up as an empty path or an empty vector, which the calling
 * test has to check.
 */
#pragma once
// Small files the platform tests generate instead of committing binaries:
// a scratch directory, PCM WAV and LAME-encoded MP3 tones.

#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tapband_test {

// A fresh directory under the system's temporary directory, removed
// afterwards. Named apart from render_fixtures.h's TempDir (a per-test
// directory in the build tree): test binaries link files that use each, and
// two inline classes of one name would leave only one of them in the program.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy of the
        // template. If it fails, path_ stays empty; check path() before building names with
        // file().
        std::string tmpl = (std::filesystem::temp_directory_path() / "tapband-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path_ = ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        // A test may have made the directory read-only, which would stop its entries from being
        // deleted, so owner rights are added back first. This covers the top directory only. The
        // error_code overloads keep filesystem errors from throwing out of the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the directory while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes;
    // The stream was opened at its end, so tellg gives the size. A file that cannot be opened
    // counts as 0 and, like an empty file, returns an empty vector.
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    }
    return bytes;
}

inline std::vector<int16_t> sineSamples(int ms, int rate, int channels, double hz = 440.0) {
    // Widening before the multiplication avoids int overflow, and dividing last keeps fractions of
    // a second: 100 ms at 22050 Hz is 2205 frames. A partial frame is dropped.
    size_t frames = static_cast<size_t>(rate) * static_cast<size_t>(ms) / 1000;
    std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // A peak of 8000 is about a quarter of the int16_t range, so the cast cannot overflow.
        auto v = static_cast<int16_t>(8000.0 *
                                      std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) {
            // Channels are interleaved and carry the same value, so a stereo frame is the sample
            // twice in a row.
            pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
        }
    }
    return pcm;
}

// 16-bit PCM WAV of a sine tone.
inline void writeWav(const std::string& path, int ms, int rate = 22050, int channels = 1) {
    std::vector<int16_t> pcm = sineSamples(ms, rate, channels);
    std::vector<uint8_t> out;
    out.reserve(44 + pcm.size() * 2);
    // Shifting out the low byte first gives the little-endian order WAV requires, whatever the
    // host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(t[i]));
        }
    };
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 of the 44 header bytes. For
    // 2205 mono samples the data is 4410 bytes, this field 4446 and the whole file 4454.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame, at two bytes a sample: 44100 and 2 for mono at 22050
    // Hz. Players use them for timing and seeking, so they must agree with the rate and channel
    // fields.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t s : pcm) {
        u16(static_cast<uint16_t>(s));
    }
    writeBytes(path, out);
}

// Mono MP3 of a sine tone with a LAME info frame, so decoders know the exact length.
inline void writeMp3(const std::string& path, int ms, int rate = 44100) {
    std::vector<int16_t> pcm = sineSamples(ms, rate, 1);
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 64);
    // Makes the encoder put a placeholder frame at the start of the stream, which is filled in
    // below once the totals are known.
    lame_set_bWriteVbrTag(gf, 1);
    lame_init_params(gf);
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    // The encoder holds samples back, so the flush appends the remaining frames right after the
    // first n bytes; without it the end of the tone would be lost.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    out.resize(static_cast<size_t>(n + m));
    std::vector<uint8_t> tagFrame(16384);
    // Has to come after the flush, when the totals are final, and before lame_close frees the
    // encoder.
    size_t tagSize = lame_get_lametag_frame(gf, tagFrame.data(), tagFrame.size());
    // The finished frame overwrites the placeholder, so the length of the output does not change.
    // A size of 0 means there is no frame to write.
    if (tagSize > 0 && tagSize <= out.size()) {
        std::copy(tagFrame.begin(), tagFrame.begin() + static_cast<std::ptrdiff_t>(tagSize),
                  out.begin());
    }
    lame_close(gf);
    writeBytes(path, out);
}

}  // namespace tapband_test
