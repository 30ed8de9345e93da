// MP3 encoding with fixed settings, so equal input gives equal bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "synth.h"

namespace soundgen {

// No file's true peak, as decoded, passes this.
constexpr double MAX_TRUE_PEAK_DBTP = -1.0;

// Encodes mono 44.1 kHz audio as CBR 128 kbps MP3 with an encoder info
// frame (no other tags). The frame tells a decoder how many samples the
// encoder put in front and behind, so it drops them: decoded audio starts
// with `pcm`'s first sample and ends with its last, which is what makes taps
// sound on time and loops go round without a gap. Should decoding show an
// inter-sample peak above MAX_TRUE_PEAK_DBTP (coding can add overshoot),
// the audio is turned down and encoded again; with `lufs` it is also
// encoded again until the decoded loudness is that.
bool encodeMp3(const Buffer& pcm, std::vector<uint8_t>& out,
               std::optional<double> lufs = std::nullopt);

// Decodes as the game's decoder does, the encoder info honoured.
bool decodeMp3(const std::vector<uint8_t>& bytes, Buffer& out);

// Writes via a temporary file and a rename so an interrupted build never
// leaves a truncated asset behind.
bool writeFileBytes(const std::string& path, const void* data, size_t size);
bool writeTextFile(const std::string& path, const std::string& text);
bool writeMp3File(const std::string& path, const Buffer& pcm,
                  std::optional<double> lufs = std::nullopt);

}  // namespace soundgen
