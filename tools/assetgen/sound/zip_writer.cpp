/*
 * Builds a zip archive in memory from named byte blocks, and writes finished files only when their
 * content differs from what is on disk. Each entry's local header and data go straight to the
 * output while its directory record collects in a second buffer, appended after the last entry and
 * closed by the end record. The fixed timestamp keeps the clock out of the bytes, so a rebuild
 * from equal entries can compare equal.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <fstream>

#include "mp3.h"

namespace pack {

namespace {

// 1980-01-01 00:00:00, the earliest DOS date: no build time leaks in.
constexpr uint16_t DOS_TIME = 0;
// Packed as years since 1980, month, day; the last two count from 1, so this is 0x0021 and not 0.
constexpr uint16_t DOS_DATE = (0 << 9) | (1 << 5) | 1;

// Low byte first whatever the host's order: 0x04034b50 comes out as 50 4b 03 04.
void put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
    put16(o, v & 0xffff);
    put16(o, v >> 16);
}

bool endsWith(const std::string& s, const std::string& e) {
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Negative window bits give a bare deflate stream without zlib's header and checksum, as zip
// method 8 expects. The bound leaves room to finish in a single call.
bool deflateRaw(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    out.resize(deflateBound(&z, uLong(in.size())) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

std::vector<uint8_t> buildZip(const std::vector<ZipEntry>& entries) {
    std::vector<uint8_t> out, central;
    for (const auto& e : entries) {
        uint32_t crc = uint32_t(crc32(0L, e.data.data(), uInt(e.data.size())));
        std::vector<uint8_t> packed;
        uint16_t method = 0;
        // MP3 and PNG are already compressed. Other data is stored too unless deflate makes it
        // smaller, so an empty entry stays at method 0.
        if (!endsWith(e.name, ".mp3") && !endsWith(e.name, ".png") && deflateRaw(e.data, packed) &&
            packed.size() < e.data.size()) {
            method = 8;
        } else {
            packed = e.data;
        }
        // Taken before the header is appended, since the directory record must point at the
        // header's first byte.
        uint32_t offset = uint32_t(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put16(out, DOS_TIME);
        put16(out, DOS_DATE);
        put32(out, crc);
        put32(out, uint32_t(packed.size()));
        put32(out, uint32_t(e.data.size()));
        put16(out, uint16_t(e.name.size()));
        put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), packed.begin(), packed.end());

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put16(central, DOS_TIME);
        put16(central, DOS_DATE);
        put32(central, crc);
        put32(central, uint32_t(packed.size()));
        put32(central, uint32_t(e.data.size()));
        put16(central, uint16_t(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // Must be read before the directory is appended.
    uint32_t centralOffset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint16_t(entries.size()));
    put16(out, uint16_t(entries.size()));
    put32(out, uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

bool writeIfChanged(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> old;
    // A file that is missing or cannot be read falls through to the write.
    if (readFile(path, old) && old == bytes) {
        return true;
    }
    return soundgen::writeFileBytes(path, bytes.data(), bytes.size());
}

bool writeIfChanged(const std::string& path, const std::string& text) {
    return writeIfChanged(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace pack
