#pragma once
// The last step of every download install, on the main thread: a finished
// staging folder replaces the installed version of one item. The old
// version's recorded files go first (the database then says nothing is
// installed, so an install cut short is redone later), the new files are
// moved in, and only then are they recorded and the new version written.

#include <string>
#include <vector>

#include "music_select/db/MusicDB.h"

namespace music_select::install {

struct S_INSTALL {
    MusicDB::ZIP_TYPE archive = MusicDB::ZIP_MUSIC_DATA;
    MusicDB::VERSION_TYPE versionColumn = MusicDB::VERSION_MUSIC_DATA;
    int id = -1;
    int newVersion = -1;
    std::string staging;             // ends in '/'
    std::string target;              // the writable directory, ends in '/'
    std::vector<std::string> files;  // recorded under the new version
    // Moved like the recorded files and removed with the old version, but
    // not recorded: their names follow from the id (the compiled charts).
    std::vector<std::string> unrecorded;
};

// innerVersion is the item's installed version in memory; it follows the
// database: -1 once the old version is gone, the new version on success.
// False when a step failed: what was moved in is removed again and the new
// version is not recorded.
bool installStaged(const S_INSTALL& install, int& innerVersion);

// Removes the installed version's recorded files (and the unrecorded ones)
// and its records; innerVersion becomes -1 when that was written.
bool uninstall(MusicDB::ZIP_TYPE archive, MusicDB::VERSION_TYPE versionColumn, int id,
               const std::string& target, const std::vector<std::string>& unrecorded,
               int& innerVersion);

}  // namespace music_select::install
