#include "mp3.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace soundgen {

namespace {

constexpr int DECODER_DELAY = 529;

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
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return nullptr;
    }
    return gf;
}

}  // namespace

bool encodeMp3(const Buffer& pcm, bool alignStart, std::vector<uint8_t>& out) {
    lame_global_flags* gf = openEncoder();
    if (!gf) {
        return false;
    }
    size_t skip = 0;
    if (alignStart) {
        skip = size_t(lame_get_encoder_delay(gf) + DECODER_DELAY);
    }
    std::vector<float> in;
    in.reserve(pcm.size());
    for (size_t i = skip; i < pcm.size(); ++i) {
        in.push_back(std::fmax(-1.0f, std::fmin(1.0f, pcm[i])));
    }
    // The trimmed start is made up at the end so the tail is not cut short.
    in.resize(in.size() + skip, 0.0f);
    out.clear();
    const int chunk = 8192;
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
        int w = lame_encode_flush(gf, buf.data(), int(buf.size()));
        if (w < 0) {
            ok = false;
        } else {
            out.insert(out.end(), buf.begin(), buf.begin() + w);
        }
    }
    lame_close(gf);
    return ok && !out.empty();
}

bool writeFileBytes(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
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

bool writeMp3File(const std::string& path, const Buffer& pcm, bool alignStart) {
    std::vector<uint8_t> bytes;
    if (!encodeMp3(pcm, alignStart, bytes)) {
        std::fprintf(stderr, "cannot encode %s\n", path.c_str());
        return false;
    }
    return writeFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace soundgen
