#pragma once
// Installs a song's packaged data into a directory (the caller's staging
// directory below the writable path): its data archives, and the compiled
// charts of its packaged chart JSON. Moving the files on and recording them
// is the caller's end callback's work.

#include <string>
#include <vector>

#include "music_select/install/PackagedArchiveJob.h"

namespace music_select {

class LoadMusicFromAssetRequest : public install::PackagedArchiveJob {
public:
    static LoadMusicFromAssetRequest* create();
    bool init() { return true; }

    // Resolved through the search paths (an absolute path stays as it is);
    // false, and the path left empty, for an empty name.
    bool setJsonFile(const std::string& name);
    const std::string& getJsonFile() const { return jsonPath_; }

    int songId = -1;
    // Must end with '/'; made (one level, mode 0700) when missing.
    std::string outputDir;

    // The files of the archives, in archive order; the four compiled chart
    // files are named by game::GameMusicDataScore::getFilename.
    const std::vector<std::string>& getExtractedNames() const { return names_; }
    const std::vector<std::string>& getChartFileNames() const { return charts_; }
    // The chart's version; -1 until the job succeeded.
    int getLoadedVersion() const { return loadedVersion_; }

    bool ThreadExecute() override;

protected:
    LoadMusicFromAssetRequest() = default;

private:
    bool installInto(const std::string& staging) override;

    std::string jsonPath_;
    std::vector<std::string> names_;
    std::vector<std::string> charts_;
    int loadedVersion_ = -1;
};

}  // namespace music_select
