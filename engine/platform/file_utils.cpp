/*
 * Finds files by name, reads them whole or as plists, and replaces files atomically. Reads go
 * through getFileData and fullPathForFilename, which tries the search paths and remembers hits;
 * writes use the path exactly as given. One non-recursive mutex guards the folders, search lists
 * and cache, so a method holding it must not call another that locks. Folders are stored with a
 * trailing slash so that paths are joined by plain concatenation, and every setter that changes
 * them clears the cache.
 */
#include "engine/platform/file_utils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>

#include "engine/base/log.h"
#include "engine/platform/plist.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') {
        s += '/';
    }
    return s;
}

// stat follows links, so a link to a regular file counts, while a directory does not.
bool regularFileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The home directory of the user running the program, from the password
// database; empty when there is none.
std::string passwordHome() {
    // sysconf gives -1 when the system states no limit, hence the fixed fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    // A user without an entry is not an error: the call returns 0 and leaves found null.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/') {
        return {};
    }
    // pw_dir points into buf, so it is copied into the returned string before buf goes away.
    return found->pw_dir;
}

// Creates a new file next to path under a name nobody can have planted:
// exclusive creation never opens an existing file and never follows a link.
int createUniqueTemp(const std::string& path, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    // Each thread has its own generator and needs no lock; the atomic counter keeps names from
    // different threads apart.
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The longest suffix fits: 1 + 20 + 1 + 10 + 1 + 8 + 4 characters and the terminator make
        // 46 bytes.
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld-%u-%08x.tmp", static_cast<long>(::getpid()),
                      counter.fetch_add(1), static_cast<unsigned>(random()));
        tmp = path + suffix;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name collision is worth another attempt; other errors, such as a missing folder,
        // would just repeat.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    // The instance is never deleted, so it can still be used while other statics are being
    // destroyed.
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() {
    reset();
}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    packageRoot_.clear();
    writablePath_.clear();
    searchPaths_.clear();
    resolutions_.clear();
    cache_.clear();
    if (const char* root = std::getenv("TAPBAND_PACKAGE_ROOT")) {
        packageRoot_ = withSlash(root);
    }
    if (const char* w = std::getenv("TAPBAND_WRITABLE_PATH")) {
        writablePath_ = withSlash(w);
    }
}

void FileUtils::setPackageRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    packageRoot_ = withSlash(dir);
    cache_.clear();
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSlash(dir);
    cache_.clear();
}

std::string FileUtils::getWritablePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writablePath_.empty()) {
        writablePath_ = defaultWritablePath();
        if (writablePath_.empty()) {
            log("FileUtils: no HOME and no home directory for user %u: nowhere private to "
                "write; set HOME or the writable folder",
                static_cast<unsigned>(::getuid()));
            return writablePath_;
        }
        // Settings, downloads and the database are the player's alone.
        const std::string dir = writablePath_.substr(0, writablePath_.size() - 1);
        // mkdir makes a single level, so the parents come first. The trailing slash was cut off
        // because parent_path of "a/b/" is "a/b", not "a".
        createDirectories(fs::path(dir).parent_path().string());
        ::mkdir(dir.c_str(), 0700);
    }
    createDirectories(writablePath_);
    return writablePath_;
}

std::string FileUtils::defaultWritablePath() {
    // The desktop's per-user data directory. Never a shared folder such as
    // /tmp, where anyone could plant files or links for the program to use.
    std::string base;
    // Relative values are passed over, so the result does not depend on the working directory.
    // With only HOME=/home/u set, the base is /home/u/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else if (std::string pw = passwordHome(); !pw.empty()) {
        base = pw + "/.local/share";
    } else {
        return {};
    }
    return withSlash(base + "/tapband");
}

// A relative path is joined to the package root as it is now: "res" under "/app/" is stored as
// "/app/res/". Changing the root later does not move paths already stored, so the root has to be
// set first.
std::string FileUtils::absoluteSearchPath(const std::string& p) const {
    if (isAbsolutePath(p)) {
        return withSlash(p);
    }
    return withSlash(packageRoot_ + p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const auto& p : paths) {
        searchPaths_.push_back(absoluteSearchPath(p));
    }
    cache_.clear();
}

void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(absoluteSearchPath(path));
    cache_.clear();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::mutex> lock(mutex_);
    resolutions_.clear();
    for (const auto& r : order) {
        // An empty entry is kept: it stands for the search path itself at that place in the order.
        resolutions_.push_back(r.empty() ? r : withSlash(r));
    }
    cache_.clear();
}

// The caller must hold mutex_. Search path order outweighs resolution order: with paths A/ and B/
// and resolution hd/, x.png is tried as A/hd/x.png, A/x.png, B/hd/x.png, then B/x.png. The package
// root is searched only when no search path is set. A miss returns the name unchanged, and
// absolute names come back without a look at the disk.
std::string FileUtils::resolveUncached(const std::string& filename) const {
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::vector<std::string> paths = searchPaths_;
    if (paths.empty()) {
        paths.push_back(packageRoot_);
    }
    for (const auto& sp : paths) {
        for (const auto& res : resolutions_) {
            std::string candidate = sp + res + filename;
            if (regularFileExists(candidate)) {
                return candidate;
            }
        }
        std::string candidate = sp + filename;
        if (regularFileExists(candidate)) {
            return candidate;
        }
    }
    return filename;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) {
        return filename;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(filename);
    if (it != cache_.end()) {
        return it->second;
    }
    std::string full = resolveUncached(filename);
    // Only hits are cached, so a file that appears later is still found.
    if (full != filename || isAbsolutePath(filename)) {
        cache_[filename] = full;
    }
    return full;
}

// A cached hit is returned without checking the disk again, so this is needed after files have
// been moved, deleted or added ahead of an earlier match.
void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
}

bool FileUtils::isFileExist(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Absolute paths go straight to the disk, bypassing the cache.
    if (isAbsolutePath(path)) {
        return regularFileExists(path);
    }
    return regularFileExists(fullPathForFilename(path));
}

bool FileUtils::getFileData(const std::string& filename, std::vector<uint8_t>& out) {
    out.clear();
    std::string full = fullPathForFilename(filename);
    // Rules out directories, which a stream may open without an error.
    if (!regularFileExists(full)) {
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg reports failure as -1, which would turn into a huge size in the cast below.
    if (size < 0) {
        return false;
    }
    in.seekg(0, std::ios::beg);
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        log("FileUtils: %s: out of memory for %lld bytes, skipped", full.c_str(),
            static_cast<long long>(size));
        return false;
    }
    // An empty file skips the read and counts as success. A short read clears the buffer, so
    // callers never see partial data.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

// An unreadable file and an empty one both give an empty string; getFileData tells them apart.
std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::vector<uint8_t> data;
    if (!getFileData(filename, data)) {
        return {};
    }
    return std::string(data.begin(), data.end());
}

// The data goes to a temporary file in the same folder, which then takes the target's name.
// Readers see either the old file or the complete new one, and a failed write leaves the old one
// alone.
bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    std::string tmp;
    int fd = createUniqueTemp(path, tmp);
    if (fd < 0) {
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // write may take only part of the data: if 4096 of 10000 bytes go out, the next pass
        // starts at byte 4096 with 5904 left.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // This has to follow the fsync, or a crash could leave the final name on a file whose contents
    // never reached the disk.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so failing to open its folder does not turn the
    // result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool FileUtils::createDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // create_directories returns false when the folder already exists, so success is judged by
    // whether the folder is there afterwards.
    return fs::is_directory(dir, ec);
}

bool FileUtils::removeFile(const std::string& path) {
    std::error_code ec;
    // The result is also false when there was nothing to remove. Errors go into ec instead of
    // being thrown.
    return fs::remove(path, ec);
}

// Unreadable, malformed and non-dictionary files all return an empty map, just as an empty
// dictionary does; only the log tells them apart.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) {
    std::vector<uint8_t> bytes;
    if (!getFileData(filename, bytes)) {
        engine::log("FileUtils: cannot read %s", filename.c_str());
        return {};
    }
    Value root;
    std::string error;
    if (!plist::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root, &error)) {
        engine::log("FileUtils: %s is not a valid plist: %s", filename.c_str(), error.c_str());
        return {};
    }
    if (root.getType() != Value::Type::MAP) {
        engine::log("FileUtils: %s is not a dictionary plist", filename.c_str());
        return {};
    }
    return std::move(root.asValueMap());
}

}  // namespace engine
