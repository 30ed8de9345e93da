// Deterministic zip archives: entries in the order given (callers sort),
// one fixed timestamp, no extra fields, so equal input gives equal bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// Already-compressed formats (MP3, PNG) are stored, everything else deflated.
std::vector<uint8_t> buildZip(const std::vector<ZipEntry>& entries);

bool readFile(const std::string& path, std::vector<uint8_t>& out);
// Writes only when the bytes differ from what is there, keeping timestamps of
// unchanged outputs; creates parent directories. Returns false on failure.
bool writeIfChanged(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeIfChanged(const std::string& path, const std::string& text);

}  // namespace pack
