/*
 * Replaces an installed item's files and database records with those of a staged version.
 * installStaged first calls uninstall, then moves the files, records them and writes the version.
 * Going from version 3 to 4, the version column reads 3, then -1, then 4, and innerVersion follows
 * it for the caller.
 */
#include "music_select/install/InstallStep.h"

#include "music_select/install/InstallFiles.h"

namespace music_select::install {

bool uninstall(MusicDB::ZIP_TYPE archive, MusicDB::VERSION_TYPE versionColumn, int id,
               const std::string& target, const std::vector<std::string>& unrecorded,
               int& innerVersion) {
    if (innerVersion < 0) {
        return true;
    }
    MusicDB* db = MusicDB::getInstance();
    std::vector<std::string> old;
    // The old names are read first, because the records holding them are deleted further down.
    if (!db->getZipfiles(archive, id, innerVersion, old) ||
        !db->updateVersion(versionColumn, id, -1)) {
        return false;
    }
    // Kept because deleting the records needs the old number after innerVersion has been reset.
    const int was = innerVersion;
    innerVersion = -1;
    // The version is already -1: records left behind by a failure here are
    // cleared by the next install of that version.
    db->deleteZipfiles(archive, id, was);
    removeFiles(target, old);
    removeFiles(target, unrecorded);
    return true;
}

bool installStaged(const S_INSTALL& in, int& innerVersion) {
    if (in.id < 0 || in.staging.empty() || in.target.empty()) {
        return false;
    }
    // Must run before the move: old and new files can share names, and removing the old ones later
    // would delete the new.
    if (!uninstall(in.archive, in.versionColumn, in.id, in.target, in.unrecorded, innerVersion)) {
        return false;
    }
    // The unrecorded files are moved too but never passed to addZipFiles, so uninstall can remove
    // them only when its caller names them.
    std::vector<std::string> all = in.files;
    all.insert(all.end(), in.unrecorded.begin(), in.unrecorded.end());
    if (!moveFiles(in.staging, in.target, all)) {
        return false;
    }
    MusicDB* db = MusicDB::getInstance();
    // Files before version: the version is what marks the install done.
    if (db->deleteZipfiles(in.archive, in.id, in.newVersion) &&
        db->addZipFiles(in.archive, in.id, in.newVersion, in.files) &&
        db->updateVersion(in.versionColumn, in.id, in.newVersion)) {
        innerVersion = in.newVersion;
        return true;
    }
    // Takes back the records and the moved files; innerVersion stays negative.
    db->deleteZipfiles(in.archive, in.id, in.newVersion);
    removeFiles(in.target, all);
    return false;
}

}  // namespace music_select::install
