#pragma once
// The archive walk every extracting job shares. Entry names are flattened to
// the part after the last '/'; folders and names starting with '.' are
// skipped; every other name must pass util::ContentArchive::isExtractableName
// and occur once, or the archive is refused before anything is written.
// Entries stream in chunks through a private staging folder inside the
// target directory and are renamed into place only when every one of them
// was written, closed and matched its CRC: a failed walk leaves nothing
// behind and replaces nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace thread_worker {

struct S_WALK_LIMITS {
    uint64_t maxEntrySize = 256ull * 1024 * 1024;
    uint64_t maxTotalSize = 1024ull * 1024 * 1024;
};

enum class WALK_RESULT {
    OK,
    CANNOT_OPEN,   // missing, unreadable or not a zip archive
    REFUSED_NAME,  // a name breaks the rule, or occurs twice after flattening
    TOO_LARGE,     // an entry or the whole archive is over its cap
    BAD_ENTRY,     // damaged data, CRC mismatch, unsupported method
    WRITE_FAILED,  // creating, writing, closing or moving a file failed
};

struct S_WALK_REPORT {
    WALK_RESULT result = WALK_RESULT::OK;
    std::string detail;     // the entry name or the system's reason
    size_t entryCount = 0;  // entries in the archive, folders included
};

// Extracts zipPath flat into dir (ending in '/', existing). names receives
// the written names in archive order (emptied on failure). progress, when
// set, gets entries visited / entries in the archive after each entry.
bool walkArchive(const std::string& zipPath, const std::string& dir,
                 std::vector<std::string>& names, S_WALK_REPORT* report = nullptr,
                 const std::function<void(float)>& progress = {},
                 const S_WALK_LIMITS& limits = S_WALK_LIMITS{});

// Creates dir (one level, mode 0700) when it does not exist.
bool ensureDirectory(const std::string& dir);

// A folder of the job's own under parent (ending in '/'), ending in '/';
// empty when it cannot be made.
std::string makeStagingFolder(const std::string& parent);
// Removes the folder and the plain files in it (the jobs' folders hold no more).
void removeStagingFolder(const std::string& dir);

// The full path of a file a job reads: an absolute path as it is, a bare
// name through the search paths. False (and path empty) when there is none.
bool resolveFilePath(const std::string& name, std::string& path);

// The main-thread step of jobs given a packaged archive: a path not starting
// with '/' is read through the file utilities and copied to the writable
// directory under its base name; path becomes the copy's full path. False
// (path emptied) when the copy cannot be made.
bool copyPackagedArchive(std::string& path);

}  // namespace thread_worker
