#include "music_select/install/CopyInitialDataRequest.h"

#include <cstdio>

#include "engine/platform/file_utils.h"
#include "music_select/install/InstallFiles.h"
#include "thread_worker/ArchiveWalk.h"

namespace music_select {

namespace {

struct S_KIND {
    const char* zip;
    const char* commonZip;
    MusicDB::VERSION_TYPE version;
    MusicDB::ZIP_TYPE archive;
};

const S_KIND KINDS[] = {
    {"musicIcon%d.zip", "musicIcon%d_common.zip", MusicDB::VERSION_MUSIC_IMAGE,
     MusicDB::ZIP_MUSIC_IMAGE},
    {"genre%d.zip", "genre%d_common.zip", MusicDB::VERSION_GENRE_IMAGE, MusicDB::ZIP_GENRE_IMAGE},
    {"instrument%d.zip", "instrument%d_common.zip", MusicDB::VERSION_INSTRUMENT,
     MusicDB::ZIP_INSTRUMENT},
};

bool validKind(int kind) {
    return kind >= 0 && kind < static_cast<int>(sizeof KINDS / sizeof KINDS[0]);
}

std::string format(const char* pattern, int id) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, id);
    return buf;
}

}  // namespace

CopyInitialDataRequest* CopyInitialDataRequest::create() {
    auto* job = new CopyInitialDataRequest();
    return engine::finishCreate(job, job->init());
}

bool CopyInitialDataRequest::getArchiveNames(int kind, int id, std::string& zip,
                                             std::string& commonZip) {
    if (!validKind(kind)) {
        return false;
    }
    zip = format(KINDS[kind].zip, id);
    commonZip = format(KINDS[kind].commonZip, id);
    return true;
}

void CopyInitialDataRequest::setOutputDir(const std::string& dir) {
    outputDir_ = dir;
    tempDir_ = dir.empty() ? std::string() : dir + "temp/";
}

bool CopyInitialDataRequest::ThreadExecute() {
    names_.clear();
    const bool ready = validKind(kind) && id >= 0 && !outputDir_.empty() &&
                       outputDir_.back() == '/' && !tempDir_.empty() &&
                       thread_worker::ensureDirectory(outputDir_) &&
                       thread_worker::ensureDirectory(tempDir_);
    const bool ok = runStaged(ready, tempDir_);
    if (!ok) {
        names_.clear();
    }
    return ok;
}

bool CopyInitialDataRequest::installInto(const std::string& staging) {
    if (!install::extractArchives(archivePaths(), staging, names_,
                                  [this](float p) { setProgress(p); })) {
        return false;
    }
    const S_KIND& k = KINDS[kind];
    MusicDB* db = MusicDB::getInstance();

    // The old version goes first. From here until the new version is
    // written the database says nothing is installed, so an install cut
    // short is done again on a later start.
    if (installedVersion >= 0) {
        std::vector<std::string> old;
        if (!db->getZipfiles(k.archive, id, installedVersion, old) ||
            !db->updateVersion(k.version, id, -1) ||
            !db->deleteZipfiles(k.archive, id, installedVersion)) {
            return false;
        }
        install::removeFiles(outputDir_, old);
    }
    if (!install::moveFiles(staging, outputDir_, names_)) {
        return false;
    }
    // The files are recorded before the version, which is what marks the
    // install done: a failure in between leaves records that the next
    // attempt clears, never a version whose files are unknown.
    if (db->deleteZipfiles(k.archive, id, newVersion) &&
        db->addZipFiles(k.archive, id, newVersion, names_) &&
        db->updateVersion(k.version, id, newVersion)) {
        return true;
    }
    db->deleteZipfiles(k.archive, id, newVersion);
    install::removeFiles(outputDir_, names_);
    return false;
}

}  // namespace music_select
