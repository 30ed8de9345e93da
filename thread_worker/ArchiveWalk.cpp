/*
 * Unpacks a zip archive into one flat folder and finds or prepares the archive's path beforehand.
 * walkArchive first judges the names and sizes of all entries, then writes the files to a staging
 * folder, and only when all of them are complete renames them into place. Failures go through
 * fail, which fills the report, and once the staging folder exists through abandon, which also
 * clears it. Folder arguments must end with a slash, because file names are appended to them
 * directly.
 */
#include "thread_worker/ArchiveWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/platform/file_utils.h"
#include "engine/platform/zip_file.h"
#include "util/ContentArchive.h"

namespace thread_worker {

namespace {

// Keeps what follows the last slash: a/b/c.png gives c.png, while a folder entry such as a/b/
// gives an empty name, which walkArchive skips.
std::string flatten(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A write may take only part of the data, so the loop goes on from where it stopped and retries
// after a signal. On false, errno holds the cause; a write of 0 bytes sets none, hence EIO.
bool writeAll(int fd, const uint8_t* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Returns false in all cases, so that callers can report and leave in one statement.
bool fail(S_WALK_REPORT& rep, WALK_RESULT result, std::string detail) {
    rep.result = result;
    rep.detail = std::move(detail);
    return false;
}

}  // namespace

// Creates one level only, so the parent must exist. EEXIST counts as success because the folder
// may appear between the stat and the mkdir.
bool ensureDirectory(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// mkdtemp fills in the X characters in place and creates the folder for the owner alone. With the
// slash at the end of parent it lies inside the target folder, hence normally on the same file
// system, which rename needs. Empty means failure.
std::string makeStagingFolder(const std::string& parent) {
    std::string tmpl = parent + ".job-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        return {};
    }
    return tmpl + "/";
}

// Handles a flat folder only: unlink does not remove subfolders, and rmdir then fails on what
// remains.
void removeStagingFolder(const std::string& dir) {
    if (dir.empty()) {
        return;
    }
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") {
                ::unlink((dir + n).c_str());
            }
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

// On success names lists the files written, in archive order; on failure it is empty. The report
// and the progress callback may both be left out.
bool walkArchive(const std::string& zipPath, const std::string& dir,
                 std::vector<std::string>& names, S_WALK_REPORT* report,
                 const std::function<void(float)>& progress, const S_WALK_LIMITS& limits) {
    // Takes the result when the caller passes no report, so the code below needs no null checks.
    S_WALK_REPORT scratch;
    S_WALK_REPORT& rep = report ? *report : scratch;
    rep = S_WALK_REPORT{};
    names.clear();

    engine::ZipFile zip;
    if (!zip.open(zipPath)) {
        return fail(rep, WALK_RESULT::CANNOT_OPEN, zipPath);
    }
    // The loop below sees only the sizes the archive declares, so the reader is given the limit
    // for a single entry as well.
    zip.setMaxEntrySize(limits.maxEntrySize);
    const std::vector<engine::ZipFile::Entry>& entries = zip.getEntries();
    rep.entryCount = entries.size();

    // Every name and size is judged before the first byte is written.
    std::vector<std::string> flat(entries.size());
    std::set<std::string> seen;
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = flatten(entries[i].name);
        if (name.empty() || name[0] == '.') {
            continue;  // folders and dot files produce nothing
        }
        if (!util::ContentArchive::isExtractableName(name, zipPath)) {
            return fail(rep, WALK_RESULT::REFUSED_NAME, entries[i].name);
        }
        // Two entries landing on one name would silently replace each other.
        if (!seen.insert(name).second) {
            return fail(rep, WALK_RESULT::REFUSED_NAME, entries[i].name);
        }
        // Written as a subtraction because total + size could wrap around. total never exceeds the
        // limit, so the difference cannot: with a limit of 100 and 70 used, an entry of 40 is
        // above 30 and refused.
        if (entries[i].uncompressedSize > limits.maxEntrySize ||
            entries[i].uncompressedSize > limits.maxTotalSize - total) {
            return fail(rep, WALK_RESULT::TOO_LARGE, entries[i].name);
        }
        total += entries[i].uncompressedSize;
        // Skipped entries keep an empty string here, which tells the second loop to write nothing
        // for them.
        flat[i] = name;
    }

    // Made only after the checks, so a refused archive leaves nothing on disk.
    const std::string staging = makeStagingFolder(dir);
    if (staging.empty()) {
        return fail(rep, WALK_RESULT::WRITE_FAILED, dir + ": " + std::strerror(errno));
    }
    std::vector<std::string> staged;
    // The detail text is built before the call, so errno is read before the clean-up can overwrite
    // it.
    auto abandon = [&](WALK_RESULT result, std::string detail) {
        removeStagingFolder(staging);
        return fail(rep, result, std::move(detail));
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!flat[i].empty()) {
            const std::string path = staging + flat[i];
            // O_EXCL makes an existing name an error, which also catches names that differ only in
            // case on a file system that ignores case.
            const int fd =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                return abandon(WALK_RESULT::WRITE_FAILED, flat[i] + ": " + std::strerror(errno));
            }
            // Tells a disk error from a damaged entry, as the callback's false stops the reading
            // too; it is therefore tested before read below. errno is saved at once, before other
            // calls can change it.
            int writeErr = 0;
            const bool read = zip.readEntry(entries[i], [&](const uint8_t* data, size_t size) {
                if (!writeAll(fd, data, size)) {
                    writeErr = errno;
                    return false;
                }
                return true;
            });
            // A close can report what the writes did not (a full disk on
            // network or delayed-allocation file systems).
            const bool closed = ::close(fd) == 0;
            if (!closed && writeErr == 0) {
                writeErr = errno;
            }
            if (writeErr != 0) {
                return abandon(WALK_RESULT::WRITE_FAILED, flat[i] + ": " + std::strerror(writeErr));
            }
            if (!read) {
                return abandon(WALK_RESULT::BAD_ENTRY, entries[i].name);
            }
            staged.push_back(flat[i]);
        }
        // Skipped entries count too, so the last call gives 1.0, still before the files are
        // renamed into place.
        if (progress) {
            progress(static_cast<float>(i + 1) / static_cast<float>(entries.size()));
        }
    }

    for (size_t i = 0; i < staged.size(); ++i) {
        if (::rename((staging + staged[i]).c_str(), (dir + staged[i]).c_str()) != 0) {
            // Saved first, because the unlink calls may change errno. The files already moved are
            // taken out again, and abandon removes the rest with the staging folder.
            const int err = errno;
            for (size_t j = 0; j < i; ++j) {
                ::unlink((dir + staged[j]).c_str());
            }
            return abandon(WALK_RESULT::WRITE_FAILED, staged[i] + ": " + std::strerror(err));
        }
    }
    ::rmdir(staging.c_str());
    names = std::move(staged);
    return true;
}

// Leaves an absolute path alone. A relative one is read through the file lookup and written to the
// writable folder under its flat name, and path then points to that copy; if this fails, path is
// cleared.
bool copyPackagedArchive(std::string& path) {
    if (path.empty() || engine::FileUtils::isAbsolutePath(path)) {
        return !path.empty();
    }
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    std::vector<uint8_t> data;
    const std::string copy = fu->getWritablePath() + flatten(path);
    if (!fu->getFileData(path, data) ||
        !engine::FileUtils::writeFileAtomically(copy, data.data(), data.size())) {
        path.clear();
        return false;
    }
    path = fu->fullPathForFilename(copy);
    return !path.empty();
}

// name and path must be different strings, since path is cleared before name is read. An absolute
// name is passed on without checking that the file exists.
bool resolveFilePath(const std::string& name, std::string& path) {
    path.clear();
    if (name.empty()) {
        return false;
    }
    path = engine::FileUtils::isAbsolutePath(name)
               ? name
               : engine::FileUtils::getInstance()->fullPathForFilename(name);
    return !path.empty();
}

}  // namespace thread_worker
