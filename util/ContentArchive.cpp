/*
 * Installs the content files of a zip archive into a folder so that an interrupted install is
 * noticed and repeated. install checks every entry name, then compares the archive with the record
 * left by the last install and stops early if nothing has changed. Otherwise it stages all files
 * under temporary names, syncs them, removes the old record, renames the files into place and
 * writes the new record last. A record that is present therefore stands for a finished install.
 * The name checks can also be called on their own.
 */
#include "util/ContentArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

#include "engine/platform/user_default.h"
#include "engine/platform/zip_file.h"

namespace util {

namespace {

// readRecord refuses a record with any other first line, so changing this text makes existing
// records count as absent and their archives install again.
constexpr const char* RECORD_HEADER = "tapband-install 1";

struct S_FILE {
    std::string name;
    uint64_t size = 0;
    uint32_t crc32 = 0;
    bool operator==(const S_FILE& o) const {
        return name == o.name && size == o.size && crc32 == o.crc32;
    }
};

// What one install is expected to leave behind. Files are compared position by position, so a
// changed entry order also counts as a different archive.
struct S_RECORD {
    uint64_t archiveSize = 0;
    std::vector<S_FILE> files;
};

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes only ASCII letters, so the result does not depend on the locale.
std::string lowered(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::string systemError(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// One archive size, then one line per file, such as "120 77 3.mp3" for size, checksum and name.
// Names are not escaped, which works because checkNames admits none with white space.
std::string recordText(const S_RECORD& r) {
    std::ostringstream out;
    out << RECORD_HEADER << "\n" << r.archiveSize << "\n";
    for (const S_FILE& f : r.files) {
        out << f.size << " " << f.crc32 << " " << f.name << "\n";
    }
    return out.str();
}

bool readRecord(const std::string& path, S_RECORD& r) {
    // A symbolic link in the record's place is refused and counts as no record.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    std::string text;
    char buf[4096];
    ssize_t n = 0;
    // Stops reading once 16 MiB (1 << 24 bytes) have been collected, which bounds the memory a
    // huge file can take.
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (1u << 24)) {
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != RECORD_HEADER || !(in >> r.archiveSize)) {
        return false;
    }
    S_FILE f;
    while (in >> f.size >> f.crc32 >> f.name) {
        r.files.push_back(f);
    }
    // A malformed number stops the loop before the end of the text and gives false. A last line
    // cut short can still reach the end, but then that file is missing from the list and the
    // caller's comparison fails.
    return in.eof();
}

// Every recorded file is still in place with its size.
bool filesInPlace(const std::string& dir, const std::vector<S_FILE>& files) {
    for (const S_FILE& f : files) {
        struct stat st {};
        // lstat does not follow links, so a symbolic link does not pass for the installed file.
        if (::lstat((dir + f.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<uint64_t>(st.st_size) != f.size) {
            return false;
        }
    }
    return true;
}

// write may take fewer bytes than asked: if 4096 of 10000 are taken, the loop goes on with 5904. A
// size of zero succeeds at once, so empty entries become empty files.
bool writeAll(int fd, const uint8_t* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Staged files of one install, removed again unless they were moved into place.
class Staging {
public:
    explicit Staging(std::string dir) : dir_(std::move(dir)) {}
    ~Staging() {
        for (const std::string& t : temps_) {
            if (!t.empty()) {
                ::unlink(t.c_str());
            }
        }
    }
    // A private new file (exclusive, mode 0600 until complete) holding data;
    // its path, or empty with errno set.
    std::string stage(const uint8_t* data, size_t size) {
        // mkostemp replaces the X characters in this string with the real name. Staging in the
        // target folder keeps the later rename within one file system, and the leading dot cannot
        // clash with an installable name.
        std::string tmpl = dir_ + ".unpack-XXXXXX";
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0) {
            return {};
        }
        // Noted before the write, so the destructor also removes a file whose write failed.
        temps_.push_back(tmpl);
        if (!writeAll(fd, data, size) || ::fchmod(fd, 0644) != 0) {
            // close may change errno, and the caller reports the cause of the first failure.
            const int err = errno;
            ::close(fd);
            errno = err;
            return {};
        }
        if (::close(fd) != 0) {
            return {};
        }
        return tmpl;
    }
    // The index counts successful temporary file creations in order. An emptied path is skipped by
    // the destructor.
    void moved(size_t i) { temps_[i].clear(); }

private:
    std::string dir_;
    std::vector<std::string> temps_;
};

}  // namespace

// The whole name must match: "12T.mp3" and "M12.png" pass, "12.png" does not. The pattern is
// compiled once, on the first call.
bool ContentArchive::isInstallableName(const std::string& name) {
    // Plain names only: the patterns allow no separator, no dot at the start
    // and none of the program's own files.
    static const std::regex patterns(
        "[0-9]{1,9}T?\\.(mp3)"
        "|I[0-9]{1,9}(T|_[A-G][+-]?[0-9]{1,2})\\.(mp3)"
        "|BGM[0-9]{1,9}_[0-9]{1,9}\\.(mp3)"
        "|(M|I)[0-9]{1,9}\\.(plist|png)"
        "|[0-9]{1,9}_(ground|terrace)\\.(png)"
        "|[0-9]{1,9}_(home|window|bird_left|bird_right)\\.(plist|png)"
        "|panel_[0-9]{1,9}_(C|P|C_B|P_B|OK|GOOD|VGOOD)\\.(plist|png)"
        "|BG[BF]_[0-9]{1,9}\\.(png)"
        "|BG_Config_[0-9]{1,9}\\.(json)",
        std::regex::ECMAScript | std::regex::optimize);
    return name.size() <= 64 && std::regex_match(name, patterns);
}

// Names are compared in lower case, so "Musics.DB-journal" is reserved too. STAGING_FOLDER is
// compared as it stands and must therefore be lower case itself.
bool ContentArchive::isReservedName(const std::string& name) {
    const std::string lower = lowered(name);
    const std::string store = lowered(engine::UserDefault::FILE_NAME);
    // "musics.db" and every journal SQLite keeps beside it.
    return lower.rfind("musics.db", 0) == 0 || lower == store || lower == STAGING_FOLDER ||
           lower == "info" || lower == "applink";
}

// Wider than isInstallableName: it accepts any name made of the plain characters below. The
// archive's own name is refused, in any letter case.
bool ContentArchive::isExtractableName(const std::string& name, const std::string& archivePath) {
    if (name.empty() || name.size() > MAX_ENTRY_NAME || name[0] == '.') {
        return false;
    }
    for (const char c : name) {
        // '+' marks a raised note in the instruments' sample names ("I1_F+7.mp3").
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+';
        if (!plain) {
            return false;
        }
    }
    return !isReservedName(name) && lowered(name) != lowered(baseName(archivePath));
}

// Stops at the first bad name and sets why only then.
bool ContentArchive::checkNames(const std::vector<std::string>& names, std::string& why) {
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!isInstallableName(name)) {
            why = "entry \"" + name + "\" is not a content file name";
            return false;
        }
        if (!seen.insert(name).second) {
            why = "entry \"" + name + "\" occurs twice";
            return false;
        }
    }
    return true;
}

// dir must end with a slash, because file names are appended to it directly. On failure error
// holds the reason, and staged files not yet moved are removed by the Staging destructor.
bool ContentArchive::install(const std::string& archivePath, const std::string& dir,
                             std::string& error, S_REPORT* report) {
    S_REPORT scratch;
    S_REPORT& rep = report ? *report : scratch;
    rep = S_REPORT{};
    struct stat ast {};
    if (::stat(archivePath.c_str(), &ast) != 0) {
        error = systemError(archivePath, errno);
        return false;
    }
    engine::ZipFile zip;
    if (!zip.open(archivePath)) {
        error = "not a usable archive";
        return false;
    }
    S_RECORD now;
    now.archiveSize = static_cast<uint64_t>(ast.st_size);
    // These pointers need zip to stay alive until unpacking is done. entries, names, now.files and
    // later staged share one index, so a skipped entry must be left out of all of them.
    std::vector<const engine::ZipFile::Entry*> entries;
    std::vector<std::string> names;
    for (const engine::ZipFile::Entry& e : zip.getEntries()) {
        if (e.isDirectory()) {
            continue;
        }
        entries.push_back(&e);
        names.push_back(e.name);
        now.files.push_back({e.name, e.uncompressedSize, e.crc32});
    }
    if (!checkNames(names, error)) {
        return false;
    }

    const std::string recordPath = dir + RECORD_PREFIX + baseName(archivePath);
    S_RECORD before;
    // All the conditions must hold; one missing or resized file leads to a full install of the
    // archive.
    if (readRecord(recordPath, before) && before.archiveSize == now.archiveSize &&
        before.files == now.files && filesInPlace(dir, now.files)) {
        rep.alreadyInstalled = true;
        return true;
    }

    // Everything is unpacked and staged before anything in dir is replaced.
    Staging staging(dir);
    std::vector<std::string> staged;
    for (const engine::ZipFile::Entry* e : entries) {
        std::vector<uint8_t> data;
        if (!zip.getFileData(*e, data)) {
            error = "entry \"" + e->name + "\" is damaged";
            return false;
        }
        std::string tmp = staging.stage(data.data(), data.size());
        if (tmp.empty()) {
            error = systemError("cannot write " + e->name + " into " + dir, errno);
            return false;
        }
        staged.push_back(std::move(tmp));
    }
    const std::string text = recordText(now);
    // Staged after all the content files, so its index in staging is staged.size(), which the last
    // moved call relies on.
    const std::string recordTmp =
        staging.stage(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (recordTmp.empty()) {
        error = systemError("cannot write the install record into " + dir, errno);
        return false;
    }

    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        error = systemError(dir, errno);
        return false;
    }
    // One sync for the whole archive: the staged files reach the disk before
    // any of them replaces an installed file.
    ++rep.syncs;
    if (::syncfs(dfd) != 0) {
        error = systemError("cannot sync " + dir, errno);
        ::close(dfd);
        return false;
    }
    // An older record goes first, so that an install cut short is redone.
    if (::unlink(recordPath.c_str()) != 0 && errno != ENOENT) {
        error = systemError("cannot replace " + recordPath, errno);
        ::close(dfd);
        return false;
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        // rename replaces an existing file in one step. If the third of five fails, two files are
        // new and three are not, but the record is already gone, so the next call installs again.
        if (::rename(staged[i].c_str(), (dir + names[i]).c_str()) != 0) {
            error = systemError("cannot install " + names[i] + " into " + dir, errno);
            ::close(dfd);
            return false;
        }
        staging.moved(i);
        ++rep.filesWritten;
    }
    // The record must come last: put in place earlier, it could describe files that were never
    // moved.
    if (::rename(recordTmp.c_str(), recordPath.c_str()) != 0) {
        error = systemError("cannot write " + recordPath, errno);
        ::close(dfd);
        return false;
    }
    staging.moved(staged.size());
    ++rep.syncs;
    ::fsync(dfd);  // the renames themselves
    ::close(dfd);
    return true;
}

}  // namespace util
