#pragma once
// Read-only access to a zip archive (stored and deflated entries), from a file
// or from memory. Everything read from the archive is bounds-checked: a
// truncated, corrupt or hostile archive fails cleanly with a log line. Sizes
// and CRCs come from the central directory, so entries written with data
// descriptors read like any other; ZIP64 sizes and offsets are understood.
// Multi-disk and encrypted archives are refused.
//
// Entry names are returned exactly as stored; deciding whether a name is a
// safe path to extract to is the caller's job.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ZipFile {
public:
    static constexpr uint64_t DEFAULT_MAX_ENTRY_SIZE = 256ull * 1024 * 1024;

    struct Entry {
        std::string name;     // raw; directories end in '/'
        uint16_t method = 0;  // 0 stored, 8 deflated; others cannot be read
        uint16_t flags = 0;
        uint32_t crc32 = 0;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint64_t localHeaderOffset = 0;
        bool isDirectory() const { return !name.empty() && name.back() == '/'; }
    };

    ZipFile();
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Reads the central directory; false when the archive is unusable.
    bool open(const std::string& path);
    bool openFromMemory(const void* data, size_t size);
    bool openFromMemory(std::vector<uint8_t> data);
    void close();
    bool isOpen() const { return source_ != nullptr; }

    // Entries whose declared uncompressed size is above this are refused.
    void setMaxEntrySize(uint64_t bytes) { maxEntrySize_ = bytes; }

    // Every entry name in archive order, directories included.
    std::vector<std::string> getFileNames() const;
    const std::vector<Entry>& getEntries() const { return entries_; }
    bool fileExists(const std::string& name) const;
    // The entry's uncompressed bytes, CRC-checked; false (out emptied) on any
    // failure. With duplicate names the first entry counts.
    bool getFileData(const std::string& name, std::vector<uint8_t>& out) const;
    bool getFileData(const Entry& entry, std::vector<uint8_t>& out) const;

    // Streams the entry's uncompressed bytes to sink in pieces of at most
    // chunkSize, never holding the whole entry. The size is checked as the
    // bytes come and the CRC-32 at the end: false (sink returning false also
    // stops the read) means the bytes already handed over must be discarded.
    using Sink = std::function<bool(const uint8_t* data, size_t size)>;
    static constexpr size_t DEFAULT_CHUNK = 32768;
    bool readEntry(const Entry& entry, const Sink& sink, size_t chunkSize = DEFAULT_CHUNK) const;

    class Source;

private:
    bool readEntry(const Entry& entry, std::vector<uint8_t>& out) const;
    bool readDirectory();
    bool readZip64End(uint64_t locatorOffset, uint64_t& entries, uint64_t& cdSize,
                      uint64_t& cdOffset, uint64_t& endOffset);
    bool fail(const char* what) const;  // logs, returns false

    std::unique_ptr<Source> source_;
    std::string label_;  // path or "<memory>", for log lines
    std::vector<Entry> entries_;
    std::map<std::string, size_t> index_;
    uint64_t maxEntrySize_ = DEFAULT_MAX_ENTRY_SIZE;
    uint64_t cdOffset_ = 0;  // entry data must lie before the central directory
};

}  // namespace engine
