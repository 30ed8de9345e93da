#pragma once
// Installing a content archive flat into a directory, and the rule for which
// entry names may be installed at all. Every installer of content archives
// (the packaged copies now, the downloads later) goes through isInstallableName,
// so that an archive can never replace the program's own files (the settings,
// the database, compiled charts) or anything outside the directory.
//
// An install is done once per archive version: what was installed from which
// archive (its size and every entry's name, size and CRC) is recorded next to
// the files, and an archive that matches its record while every recorded file
// is still in place is not unpacked again, so nothing is written at all.
// The entries are written unsynced to private temporary files and synced
// together once, before they are renamed into place: the cost of syncing does
// not grow with the number of entries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace util {

class ContentArchive {
public:
    // The record of an install: RECORD_PREFIX + the archive's file name.
    static constexpr const char* RECORD_PREFIX = ".installed-";

    // A plain file name (no directory part) of one of the patterns the content
    // uses: song audio "%d.mp3" / "%dT.mp3", instrument samples "I%d_<note>.mp3"
    // / "I%dT.mp3", BGM "BGM%d_%d.mp3", sheets and pictures of songs, genres,
    // instruments, pad sets and backgrounds, background configurations.
    static bool isInstallableName(const std::string& name);

    // The rule for every name an archive entry is extracted under, whatever
    // the archive: a plain name (letters, digits, '.', '_', '-'), no leading
    // dot, at most MAX_ENTRY_NAME characters, and none of the program's own
    // files and folders (isReservedName) nor the archive itself.
    static constexpr size_t MAX_ENTRY_NAME = 128;
    static bool isExtractableName(const std::string& name, const std::string& archivePath);
    // The database and its journals, the key-value store, the staging and
    // notice folders; compared without case, for file systems that ignore it.
    static bool isReservedName(const std::string& name);
    // The folder below the writable path that jobs stage their files in.
    static constexpr const char* STAGING_FOLDER = "temp";

    // The file names of an archive (directory entries already left out) may be
    // installed: each installable, none twice. False with the reason in why.
    static bool checkNames(const std::vector<std::string>& names, std::string& why);

    struct S_REPORT {
        bool alreadyInstalled = false;  // matched its record; nothing was written
        int filesWritten = 0;
        int syncs = 0;  // sync calls made for the whole archive
    };

    // Unpacks the archive at archivePath into dir (ending in '/'). False with
    // the cause in error (a refused name, a damaged entry, or the system's
    // reason a file could not be written: read-only, disk full, name too long,
    // a directory in the way). A refused archive changes nothing in dir.
    static bool install(const std::string& archivePath, const std::string& dir, std::string& error,
                        S_REPORT* report = nullptr);
};

}  // namespace util
