/*
 * Turns a list of entry descriptions into the bytes of a zip archive. buildZip walks the list
 * once, writing each local header and payload to the output and the matching directory record to a
 * second buffer; that buffer goes in after the last entry, followed by the end record and the
 * comment. Overrides replace header fields while the payload still comes from the real data, and
 * the same value goes into both headers, so they agree with each other even when they lie.
 */
#pragma once
// Builds small zip archives in memory for the tests, with knobs to produce
// the damaged archives a reader must refuse.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tapband_test {

// The setters return the object itself, so a damaged entry can be written as one chained
// expression on a temporary.
struct ZipEntrySpec {
    ZipEntrySpec(std::string n, std::string d, bool deflated = false)
        : name(std::move(n)), data(std::move(d)), deflate(deflated) {}
    ZipEntrySpec& crc(uint32_t c) {
        crcOverride = c;
        return *this;
    }
    ZipEntrySpec& declaredSize(uint32_t s) {
        declaredSizeOverride = s;
        return *this;
    }
    ZipEntrySpec& withFlags(uint16_t f) {
        flags = f;
        return *this;
    }

    std::string name;
    std::string data;
    bool deflate = false;
    std::optional<uint32_t> crcOverride;           // wrong CRC
    std::optional<uint32_t> declaredSizeOverride;  // lie about the uncompressed size
    // Copied as is into both headers. Setting bit 0 marks the entry as encrypted although the
    // payload stays plain.
    uint16_t flags = 0;
};

// Negative window bits give a bare deflate stream without the zlib header and trailer, which is
// the form zip method 8 stores.
inline std::vector<uint8_t> rawDeflate(const std::string& data) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for these settings, so it needs the initialised stream; a
    // buffer this large lets a single Z_FINISH call take all the input.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline std::vector<uint8_t> buildZip(const std::vector<ZipEntrySpec>& entries,
                                     const std::string& comment = "") {
    std::vector<uint8_t> out;
    std::vector<uint8_t> central;
    // Zip numbers are little-endian: 0x04034b50 comes out as 50 4b 03 04. Bits above the low 16
    // are dropped here.
    auto put16 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    };
    auto put32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        put16(v, x & 0xffff);
        put16(v, x >> 16);
    };
    auto putBytes = [](std::vector<uint8_t>& v, const auto& bytes) {
        for (auto b : bytes) {
            v.push_back(static_cast<uint8_t>(b));
        }
    };
    for (const auto& e : entries) {
        std::vector<uint8_t> payload =
            e.deflate ? rawDeflate(e.data) : std::vector<uint8_t>(e.data.begin(), e.data.end());
        // The checksum covers the uncompressed data, also for deflated entries.
        uint32_t crc = e.crcOverride.value_or(static_cast<uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
        uint32_t usize = e.declaredSizeOverride.value_or(static_cast<uint32_t>(e.data.size()));
        // Taken before the header is written, so it points at this entry's signature.
        uint32_t offset = static_cast<uint32_t>(out.size());
        uint16_t method = e.deflate ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, method);
        put32(out, 0);  // time, date
        put32(out, crc);
        // The true stored length even when usize is overridden, so the payload's extent stays
        // correct.
        put32(out, static_cast<uint32_t>(payload.size()));
        put32(out, usize);
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        putBytes(out, e.name);
        putBytes(out, payload);

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, e.flags);
        put16(central, method);
        put32(central, 0);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(payload.size()));
        put32(central, usize);
        put16(central, static_cast<uint32_t>(e.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        // Last fixed field of the 46-byte record; it leads back to the local header.
        put32(central, offset);
        putBytes(central, e.name);
    }
    // Must be read before the directory is appended, or it would point past it.
    uint32_t cdOffset = static_cast<uint32_t>(out.size());
    putBytes(out, central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, cdOffset);
    // The fixed part of the end record is 22 bytes, so without a comment it is exactly the
    // archive's tail.
    put16(out, static_cast<uint32_t>(comment.size()));
    putBytes(out, comment);
    return out;
}

}  // namespace tapband_test
