/*
 * Has mpg123 convert an MP3 to one fixed format and gathers the samples until the stream ends.
 */
#pragma once
// Decodes an MP3 the way a player hears it: mono float samples at 44.1 kHz.

#include <mpg123.h>

#include <string>
#include <vector>

namespace asset_test {

constexpr int RATE = 44100;

inline bool decodeMp3(const std::string& path, std::vector<float>& out) {
    out.clear();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) {
        return false;
    }
    // Clearing the accepted formats and then allowing just one makes the library convert other
    // rates and stereo.
    mpg123_format_none(h);
    mpg123_format(h, RATE, MPG123_MONO, MPG123_ENC_FLOAT_32);
    bool ok = mpg123_open(h, path.c_str()) == MPG123_OK;
    std::vector<unsigned char> buf(65536);
    while (ok) {
        size_t done = 0;
        int rc = mpg123_read(h, buf.data(), buf.size(), &done);
        const float* f = reinterpret_cast<const float*>(buf.data());
        // Samples are taken before the result is judged, since a read may deliver data along with
        // its status.
        out.insert(out.end(), f, f + done / sizeof(float));
        if (rc == MPG123_DONE) {
            break;
        }
        // A format notice is no error; reading goes on.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            ok = false;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return ok && !out.empty();
}

}  // namespace asset_test
