/*
 * Reads zip archives from a file or a memory buffer through one random-access interface. Opening
 * finds the end record at the tail, follows the zip64 records if there are any, then loads the
 * central directory into a list of entries and a name index. Extraction takes an entry's sizes and
 * checksum from that directory, locates its data through the local header, and streams stored or
 * inflated chunks to a sink while checking length and CRC-32. An archive that fails to open is
 * closed again, so later reads are refused.
 */
#include "engine/platform/zip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "engine/base/log.h"

namespace engine {

// Random access to the archive's bytes.
class ZipFile::Source {
public:
    // Virtual because the concrete source is destroyed through this base, and the file-backed one
    // must close its descriptor then.
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Exactly len bytes at offset, or false.
    virtual bool read(uint64_t offset, size_t len, uint8_t* dst) const = 0;
};

namespace {

constexpr uint32_t SIG_LOCAL = 0x04034b50;
constexpr uint32_t SIG_CENTRAL = 0x02014b50;
constexpr uint32_t SIG_END = 0x06054b50;
constexpr uint32_t SIG_ZIP64_LOCATOR = 0x07064b50;
constexpr uint32_t SIG_ZIP64_END = 0x06064b50;
constexpr size_t ZIP64_LOCATOR_SIZE = 20;
constexpr size_t ZIP64_END_SIZE = 56;
constexpr uint16_t ZIP64_EXTRA = 0x0001;
constexpr size_t END_SIZE = 22;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t LOCAL_SIZE = 30;
constexpr size_t MAX_COMMENT = 0xffff;
constexpr size_t CHUNK = 64 * 1024;

// Owns the descriptor from construction on. pread takes an explicit offset, so reads do not depend
// on or move a shared file position.
class FileSource final : public ZipFile::Source {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, size_t len, uint8_t* dst) const override {
        // Compared by subtraction, because offset + len could wrap around for a corrupt offset and
        // pass the test.
        if (offset > size_ || len > size_ - offset) {
            return false;
        }
        while (len > 0) {
            // pread may return fewer bytes than asked, so the loop continues until len is used up.
            // An interrupted call is retried; zero means the file ended early, for example because
            // it was truncated after opening, and counts as failure.
            ssize_t n = ::pread(fd_, dst, len, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            dst += n;
            len -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

class MemorySource final : public ZipFile::Source {
public:
    explicit MemorySource(std::vector<uint8_t> data) : data_(std::move(data)) {}
    uint64_t size() const override { return data_.size(); }
    bool read(uint64_t offset, size_t len, uint8_t* dst) const override {
        if (offset > data_.size() || len > data_.size() - offset) {
            return false;
        }
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (len > 0) {
            std::memcpy(dst, data_.data() + offset, len);
        }
        return true;
    }

private:
    std::vector<uint8_t> data_;
};

// The little-endian readers assemble values byte by byte, so they work at unaligned positions and
// on hosts of either byte order. For example, the bytes 34 12 (hex) give 0x1234.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t le64(const uint8_t* p) {
    return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

// The ZIP64 extra field holds the 64-bit values of exactly those fields whose
// 32-bit slots are all ones, in this order.
bool readZip64Extra(const uint8_t* extra, size_t len, uint64_t& uncompressed, uint64_t& compressed,
                    uint64_t& offset) {
    // Walks the extra records, each a 2-byte id, a 2-byte size and a payload. p stays within len
    // because each size is checked before it is skipped, so len - p cannot wrap.
    size_t p = 0;
    while (len - p >= 4) {
        const uint16_t id = le16(extra + p);
        const size_t size = le16(extra + p + 2);
        if (len - p - 4 < size) {
            return false;
        }
        if (id == ZIP64_EXTRA) {
            const uint8_t* f = extra + p + 4;
            size_t q = 0;
            for (uint64_t* v : {&uncompressed, &compressed, &offset}) {
                // A field that is not all ones already has its real value and takes no space in
                // the record. If just the compressed size and the offset are all ones, they come
                // from bytes 0 and 8 of the payload, and 16 bytes suffice.
                if (*v != 0xffffffffu) {
                    continue;
                }
                if (size - q < 8) {
                    return false;
                }
                *v = le64(f + q);
                q += 8;
            }
            return true;
        }
        p += 4 + size;
    }
    return false;
}

}  // namespace

// Constructor and destructor are defined here, after Source, because destroying source_ needs the
// complete type.
ZipFile::ZipFile() = default;
ZipFile::~ZipFile() = default;

// Logs the reason and returns false, so that a check can report and leave in one statement. label_
// has to be set before the first call.
bool ZipFile::fail(const char* what) const {
    log("ZipFile: %s: %s", label_.c_str(), what);
    return false;
}

void ZipFile::close() {
    source_.reset();
    entries_.clear();
    index_.clear();
}

// Whatever was open before is dropped first, even if the new path turns out to be unreadable.
bool ZipFile::open(const std::string& path) {
    close();
    label_ = path;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail("cannot be opened");
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    // From here on the source owns fd; the explicit close above is needed just for the case where
    // no source exists yet.
    source_ = std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
    if (!readDirectory()) {
        // readDirectory may have stored some entries before it failed; closing removes them along
        // with the source.
        close();
        return false;
    }
    return true;
}

// Copies the bytes, so the caller may free its buffer after the call. The vector overload avoids
// that copy by taking the data over.
bool ZipFile::openFromMemory(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    return openFromMemory(std::vector<uint8_t>(p, p + size));
}

bool ZipFile::openFromMemory(std::vector<uint8_t> data) {
    close();
    label_ = "<memory>";
    source_ = std::make_unique<MemorySource>(std::move(data));
    if (!readDirectory()) {
        close();
        return false;
    }
    return true;
}

// Builds entries_ and index_ from source_. Both must be empty on entry, which the open methods
// ensure by calling close() first.
bool ZipFile::readDirectory() {
    const uint64_t size = source_->size();
    if (size < END_SIZE) {
        return fail("too small to be a zip archive");
    }
    // The end record is followed by a comment of at most 65535 bytes, so it must start within the
    // last 22 + 65535 = 65557 bytes; nothing earlier needs reading.
    const size_t tailLen = static_cast<size_t>(std::min<uint64_t>(size, END_SIZE + MAX_COMMENT));
    const uint64_t tailStart = size - tailLen;
    std::vector<uint8_t> tail(tailLen);
    if (!source_->read(tailStart, tailLen, tail.data())) {
        return fail("cannot be read");
    }
    // The end record is the last signature whose comment fits in the file.
    size_t endPos = SIZE_MAX;
    // Scans backwards from the last place where a whole end record fits. In a 1000-byte archive
    // without a comment, the first position tried is 978, and it matches at once. The size test
    // also skips signature bytes that merely occur inside a comment, if the length read there does
    // not fit.
    for (size_t pos = tailLen - END_SIZE + 1; pos-- > 0;) {
        if (le32(&tail[pos]) == SIG_END && pos + END_SIZE + le16(&tail[pos + 20]) <= tailLen) {
            endPos = pos;
            break;
        }
    }
    if (endPos == SIZE_MAX) {
        return fail("no end of central directory (not a zip archive, or truncated)");
    }
    const uint8_t* end = &tail[endPos];
    const uint64_t endOffset = tailStart + endPos;
    const uint16_t disk = le16(end + 4);
    const uint16_t cdDisk = le16(end + 6);
    const uint16_t entriesHere = le16(end + 8);
    uint64_t entriesTotal = le16(end + 10);
    uint64_t cdSize = le32(end + 12);
    uint64_t cdOffset = le32(end + 16);
    uint64_t dirEnd = endOffset;  // the directory lies before this
    const bool zip64Locator = endPos >= ZIP64_LOCATOR_SIZE &&
                              le32(&tail[endPos - ZIP64_LOCATOR_SIZE]) == SIG_ZIP64_LOCATOR;
    // With a locator in front of the end record, the 64-bit record supplies the count, size and
    // offset, and dirEnd moves back to where that record begins.
    if (zip64Locator) {
        if (!readZip64End(endOffset - ZIP64_LOCATOR_SIZE, entriesTotal, cdSize, cdOffset, dirEnd)) {
            return false;
        }
    } else if (entriesTotal == 0xffff || cdSize == 0xffffffffu || cdOffset == 0xffffffffu) {
        return fail("zip64 markers without a zip64 end record");
    } else if (disk != 0 || cdDisk != 0 || entriesHere != entriesTotal) {
        return fail("multi-disk archives are not supported");
    }
    // Checking the offset first keeps the subtraction from wrapping; both values come straight
    // from the archive.
    if (cdOffset > dirEnd || cdSize > dirEnd - cdOffset) {
        return fail("central directory lies outside the archive");
    }
    // Checked before the reserve below, so a false count cannot request a huge allocation. An
    // entry takes at least 46 bytes, so a 100-byte directory may declare 2 entries at most.
    if (entriesTotal > cdSize / CENTRAL_SIZE) {
        return fail("central directory is too small for its entries");
    }
    std::vector<uint8_t> cd(static_cast<size_t>(cdSize));
    if (!source_->read(cdOffset, cdSize, cd.data())) {
        return fail("central directory cannot be read");
    }
    entries_.reserve(static_cast<size_t>(entriesTotal));
    size_t p = 0;
    for (uint64_t i = 0; i < entriesTotal; ++i) {
        // p never exceeds cdSize, because an entry's variable part is checked before p moves past
        // it. The subtraction therefore cannot wrap, and the fixed header is complete before its
        // fields are read.
        if (cdSize - p < CENTRAL_SIZE || le32(&cd[p]) != SIG_CENTRAL) {
            return fail("corrupt central directory entry");
        }
        const uint8_t* h = &cd[p];
        const size_t nameLen = le16(h + 28);
        const size_t extraLen = le16(h + 30);
        const size_t commentLen = le16(h + 32);
        if (cdSize - p - CENTRAL_SIZE < nameLen + extraLen + commentLen) {
            return fail("central directory entry runs past the directory");
        }
        Entry e;
        e.flags = le16(h + 8);
        e.method = le16(h + 10);
        e.crc32 = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.uncompressedSize = le32(h + 24);
        e.localHeaderOffset = le32(h + 42);
        // All ones in a 32-bit field means that the real value is in the zip64 extra field, which
        // follows the name. Without it the entry could not be located or measured, so the whole
        // open fails.
        if ((e.compressedSize == 0xffffffffu || e.uncompressedSize == 0xffffffffu ||
             e.localHeaderOffset == 0xffffffffu) &&
            !readZip64Extra(h + CENTRAL_SIZE + nameLen, extraLen, e.uncompressedSize,
                            e.compressedSize, e.localHeaderOffset)) {
            return fail("entry without its zip64 sizes");
        }
        if (le16(h + 34) != 0) {
            return fail("multi-disk archives are not supported");
        }
        // The name is kept as raw bytes with no character set conversion, so lookups have to match
        // it byte for byte.
        e.name.assign(reinterpret_cast<const char*>(h + CENTRAL_SIZE), nameLen);
        // The index refers to entries by position, so it stays valid when the vector moves its
        // elements. A later duplicate is still listed by getFileNames, but looking up its name
        // yields the first one.
        index_.emplace(e.name, entries_.size());  // keeps the first of duplicates
        entries_.push_back(std::move(e));
        p += CENTRAL_SIZE + nameLen + extraLen + commentLen;
    }
    // Kept as the upper limit for entry data: readEntry rejects a local header or data reaching
    // into the directory.
    cdOffset_ = cdOffset;
    return true;
}

// Overwrites the four reference parameters only after all checks have passed. The record's
// position comes from the locator.
bool ZipFile::readZip64End(uint64_t locatorOffset, uint64_t& entries, uint64_t& cdSize,
                           uint64_t& cdOffset, uint64_t& endOffset) {
    uint8_t loc[ZIP64_LOCATOR_SIZE];
    if (!source_->read(locatorOffset, sizeof loc, loc)) {
        return fail("zip64 locator cannot be read");
    }
    const uint64_t at = le64(loc + 8);
    if (le32(loc + 4) != 0 || le32(loc + 16) > 1) {
        return fail("multi-disk archives are not supported");
    }
    uint8_t rec[ZIP64_END_SIZE];
    // The record must end at or before the locator. Ordering the tests this way avoids a wrapping
    // subtraction and reads the record only from a plausible position.
    if (at > locatorOffset || locatorOffset - at < ZIP64_END_SIZE ||
        !source_->read(at, sizeof rec, rec) || le32(rec) != SIG_ZIP64_END) {
        return fail("corrupt zip64 end record");
    }
    if (le32(rec + 16) != 0 || le32(rec + 20) != 0 || le64(rec + 24) != le64(rec + 32)) {
        return fail("multi-disk archives are not supported");
    }
    entries = le64(rec + 32);
    cdSize = le64(rec + 40);
    cdOffset = le64(rec + 48);
    endOffset = at;
    return true;
}

// Names come in central directory order, duplicates included.
std::vector<std::string> ZipFile::getFileNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& e : entries_) {
        names.push_back(e.name);
    }
    return names;
}

bool ZipFile::fileExists(const std::string& name) const {
    return index_.count(name) > 0;
}

bool ZipFile::getFileData(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    auto it = index_.find(name);
    if (it == index_.end()) {
        log("ZipFile: %s: no entry %s", label_.c_str(), name.c_str());
        return false;
    }
    return getFileData(entries_[it->second], out);
}

// Turns an allocation failure into an ordinary false with out emptied, so one oversized entry does
// not end the caller's whole run.
bool ZipFile::getFileData(const Entry& e, std::vector<uint8_t>& out) const {
    // An entry within the size limit may still not fit in memory.
    try {
        return readEntry(e, out);
    } catch (const std::bad_alloc&) {
        out.clear();
        log("ZipFile: %s: entry %s: out of memory, skipped", label_.c_str(), e.name.c_str());
        return false;
    }
}

bool ZipFile::readEntry(const Entry& e, std::vector<uint8_t>& out) const {
    out.clear();
    // Space is reserved only for sizes within the limit. A larger declaration is left for the
    // streaming overload to refuse, before memory is spent on it.
    if (e.uncompressedSize <= maxEntrySize_) {
        out.reserve(static_cast<size_t>(e.uncompressedSize));
    }
    const bool ok = readEntry(e, [&out](const uint8_t* data, size_t size) {
        out.insert(out.end(), data, data + size);
        return true;
    });
    // Chunks arrive before the checksum is known, so a late failure has to discard what was
    // already collected.
    if (!ok) {
        out.clear();
    }
    return ok;
}

// Streams the entry to sink in chunks. The checksum and final size are known only at the end, so a
// sink must treat what it received as provisional until this returns true. A sink that returns
// false stops the read, and the result is false without a log line.
bool ZipFile::readEntry(const Entry& e, const Sink& sink, size_t chunkSize) const {
    auto bad = [&](const char* what) {
        log("ZipFile: %s: entry %s: %s", label_.c_str(), e.name.c_str(), what);
        return false;
    };
    if (!source_) {
        return bad("archive is not open");
    }
    if (e.flags & 0x1) {
        return bad("encrypted entries are not supported");
    }
    if (e.method != 0 && e.method != 8) {
        return bad("unsupported compression method");
    }
    if (e.uncompressedSize > maxEntrySize_) {
        return bad("declared size is over the limit");
    }
    // Zero is raised to 1, since an empty chunk would make no progress. The upper cap matters for
    // stored entries, which are read straight into the CHUNK-sized input buffer.
    chunkSize = std::max<size_t>(1, std::min(chunkSize, CHUNK));
    uint8_t local[LOCAL_SIZE];
    if (e.localHeaderOffset > cdOffset_ || cdOffset_ - e.localHeaderOffset < LOCAL_SIZE ||
        !source_->read(e.localHeaderOffset, LOCAL_SIZE, local) || le32(local) != SIG_LOCAL) {
        return bad("corrupt local header");
    }
    // The name and extra lengths are taken from the local header, because its extra field may
    // differ in length from the directory's copy. With the header at offset 0, a 5-byte name and
    // no extra field, the data starts at 35.
    const uint64_t dataStart =
        e.localHeaderOffset + LOCAL_SIZE + le16(local + 26) + le16(local + 28);
    if (dataStart > cdOffset_ || e.compressedSize > cdOffset_ - dataStart) {
        return bad("data runs past the end of the archive");
    }

    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<uint8_t> in(CHUNK);
    if (e.method == 0) {
        // Stored data is copied as it is, so both sizes must agree; the loop below relies on this,
        // as only the compressed size was checked against the archive.
        if (e.compressedSize != e.uncompressedSize) {
            return bad("stored entry with inconsistent sizes");
        }
        for (uint64_t done = 0; done < e.uncompressedSize;) {
            const size_t n =
                static_cast<size_t>(std::min<uint64_t>(chunkSize, e.uncompressedSize - done));
            if (!source_->read(dataStart + done, n, in.data())) {
                return bad("cannot be read");
            }
            crc = crc32(crc, in.data(), static_cast<uInt>(n));
            if (!sink(in.data(), n)) {
                return false;
            }
            done += n;
        }
    } else {
        z_stream zs{};
        // Negative window bits select raw deflate: zip entries carry no zlib header or trailer,
        // and the checksum is compared separately below.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
            return bad("cannot start inflating");
        }
        std::vector<uint8_t> buf(chunkSize);
        uint64_t consumed = 0;
        uint64_t produced = 0;
        int rc = Z_OK;
        const char* problem = nullptr;
        bool stopped = false;
        for (;;) {
            // Input is refilled only once inflate has used up the previous block. A compressed
            // size of 150000 is read as 65536, 65536 and 18928 bytes.
            if (zs.avail_in == 0 && consumed < e.compressedSize) {
                size_t n =
                    static_cast<size_t>(std::min<uint64_t>(CHUNK, e.compressedSize - consumed));
                if (!source_->read(dataStart + consumed, n, in.data())) {
                    problem = "cannot be read";
                    break;
                }
                consumed += n;
                zs.next_in = in.data();
                zs.avail_in = static_cast<uInt>(n);
            }
            // The output buffer is offered empty on each round, so n below is exactly what this
            // call to inflate produced.
            zs.next_out = buf.data();
            zs.avail_out = static_cast<uInt>(buf.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            const size_t n = buf.size() - zs.avail_out;
            // Tested before the sink is called, so it never receives more than the declared size,
            // however far the data would expand. produced stays at or below that size, which keeps
            // the subtraction from wrapping.
            if (n > e.uncompressedSize - produced) {
                problem = "inflates past its declared size";
                break;
            }
            if (n > 0) {
                produced += n;
                crc = crc32(crc, buf.data(), static_cast<uInt>(n));
                if (!sink(buf.data(), n)) {
                    stopped = true;
                    break;
                }
            }
            // Z_BUF_ERROR: no progress possible, the input ran out first.
            if (rc != Z_OK) {
                break;
            }
        }
        // The failures inside the loop break instead of returning, so that they pass through here
        // and zlib's state is released.
        inflateEnd(&zs);
        if (stopped) {
            return false;
        }
        if (problem) {
            return bad(problem);
        }
        if (rc != Z_STREAM_END) {
            return bad("corrupt or truncated compressed data");
        }
        // Catches output that is too short; output that is too long was stopped inside the loop.
        if (produced != e.uncompressedSize) {
            return bad("inflated size differs from the declared size");
        }
    }
    // Comes last because the checksum covers the complete uncompressed data, for stored and
    // inflated entries alike. An empty entry must therefore declare a checksum of 0, the starting
    // value.
    if (static_cast<uint32_t>(crc) != e.crc32) {
        return bad("CRC-32 mismatch");
    }
    return true;
}

}  // namespace engine
