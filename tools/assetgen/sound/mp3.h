// MP3 encoding with fixed settings, so equal input gives equal bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

namespace soundgen {

// Encodes mono 44.1 kHz audio as CBR 128 kbps MP3 without tags. With
// `alignStart` the samples of silence a decoder puts in front of the audio
// when the file carries no gapless header (the encoder's look-ahead plus the
// decoder's filter bank delay) are dropped before encoding, so a
// decoder's output lines up with `pcm` sample for sample; the caller then
// has to begin `pcm` with at least that much silence.
bool encodeMp3(const Buffer& pcm, bool alignStart, std::vector<uint8_t>& out);

// Writes via a temporary file and a rename so an interrupted build never
// leaves a truncated asset behind.
bool writeFileBytes(const std::string& path, const void* data, size_t size);
bool writeTextFile(const std::string& path, const std::string& text);
bool writeMp3File(const std::string& path, const Buffer& pcm, bool alignStart);

}  // namespace soundgen
