#pragma once
// Installs the packaged image archives of a song, a genre or an instrument
// into the writable directory and records them in the database, replacing
// the files of the version installed before.

#include <string>
#include <vector>

#include "music_select/db/MusicDB.h"
#include "music_select/install/PackagedArchiveJob.h"

namespace music_select {

class CopyInitialDataRequest : public install::PackagedArchiveJob {
public:
    enum KIND {
        KIND_MUSIC_IMAGE = 0,
        KIND_GENRE_IMAGE = 1,
        KIND_INSTRUMENT = 2,
    };

    static CopyInitialDataRequest* create();
    bool init() { return true; }

    // The packaged archive names of an item: "musicIcon%d.zip" and
    // "musicIcon%d_common.zip", "genre%d..." or "instrument%d...". False for
    // an unknown kind.
    static bool getArchiveNames(int kind, int id, std::string& zip, std::string& commonZip);

    // The directory the files are installed in (ending in '/'); the job
    // stages below its "temp/".
    void setOutputDir(const std::string& dir);
    const std::string& getOutputDir() const { return outputDir_; }
    const std::string& getTempDir() const { return tempDir_; }

    int kind = KIND_MUSIC_IMAGE;
    int id = -1;
    int installedVersion = -1;  // the inner version now; -1 when none
    int newVersion = -1;

    const std::vector<std::string>& getExtractedNames() const { return names_; }
    int getNewVersion() const { return newVersion; }

    bool ThreadExecute() override;

protected:
    CopyInitialDataRequest() = default;

private:
    bool installInto(const std::string& staging) override;

    std::string outputDir_;
    std::string tempDir_;
    std::vector<std::string> names_;
};

}  // namespace music_select
