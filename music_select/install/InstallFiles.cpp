/*
 * File helpers for install work that stages first and moves afterwards: archives are extracted or
 * a chart is compiled into a folder, then the results are renamed into their target. The list of
 * names ties the steps together, as extractArchives and compileChart fill it and moveFiles and
 * removeFiles work from it. Directories and names are joined without a separator, so a directory
 * passed to the move and remove helpers must end in a slash.
 */
#include "music_select/install/InstallFiles.h"

#include <unistd.h>

#include <cstdio>
#include <set>

#include "engine/platform/file_utils.h"
#include "game/chart/GameDefine.h"
#include "game/chart/GameMusicData.h"
#include "game/chart/GameMusicDataScore.h"
#include "thread_worker/ArchiveWalk.h"
#include "util/ContentArchive.h"

namespace music_select::install {

bool resolvePath(const std::string& name, std::string& path) {
    return thread_worker::resolveFilePath(name, path);
}

bool preparePackagedArchive(std::string& path, bool& copied) {
    copied = false;
    // An empty or absolute path needs no copy and stays unchanged, with copied false.
    if (path.empty() || engine::FileUtils::isAbsolutePath(path)) {
        return true;
    }
    if (!engine::FileUtils::getInstance()->isFileExist(path)) {
        path.clear();
        return true;
    }
    copied = thread_worker::copyPackagedArchive(path);
    return copied;
}

bool distinctNames(const std::vector<std::string>& names) {
    std::set<std::string> seen;
    for (const std::string& n : names) {
        if (!seen.insert(n).second) {
            return false;
        }
    }
    return true;
}

bool extractArchives(const std::vector<std::string>& zips, const std::string& dir,
                     std::vector<std::string>& names, const std::function<void(float)>& progress) {
    names.clear();
    // Each archive gets an equal part of the progress. With two archives the share is 0.5, so the
    // second one half done reports 0.5 + 0.5 * 0.5 = 0.75.
    const float share = zips.empty() ? 1.f : 1.f / static_cast<float>(zips.size());
    for (size_t i = 0; i < zips.size(); ++i) {
        const std::string& zip = zips[i];
        if (!zip.empty() && ::access(zip.c_str(), F_OK) == 0) {
            std::vector<std::string> got;
            thread_worker::S_WALK_REPORT report;
            const float base = share * static_cast<float>(i);
            const bool ok = thread_worker::walkArchive(zip, dir, got, &report, [&](float p) {
                if (progress) {
                    progress(base + share * p);
                }
            });
            // Two archives of one item bringing one name would replace each
            // other's file without anyone noticing.
            names.insert(names.end(), got.begin(), got.end());
            // names already includes this archive's entries, so the cleanup covers them as well as
            // the files of the archives before it.
            if (!ok || report.entryCount == 0 || !distinctNames(names)) {
                removeFiles(dir, names);
                names.clear();
                return false;
            }
        }
        if (progress) {
            // Also reached for a skipped archive, so the progress still gets to the end of its
            // share.
            progress(share * static_cast<float>(i + 1));
        }
    }
    return true;
}

// files is emptied at the start, while version is written only on success.
bool compileChart(int songId, const std::string& jsonPath, const std::string& dir, int& version,
                  std::vector<std::string>& files) {
    files.clear();
    if (songId < 0 || jsonPath.empty() || dir.empty()) {
        return false;
    }
    const auto chart = game::GameMusicData::loadMusicDataFromJson(songId, jsonPath);
    if (!chart) {
        return false;
    }
    // The names are gathered before saving, so that a save that fails partway can have its files
    // removed.
    std::vector<std::string> names;
    for (int level = game::GameDefine::GAME_DATA_LEVEL_TAP;
         level <= game::GameDefine::GAME_DATA_LEVEL_4X4; ++level) {
        names.push_back(game::GameMusicDataScore::getFilename(songId, level));
    }
    if (!chart->saveToFile(dir)) {
        removeFiles(dir, names);
        return false;
    }
    version = chart->version;
    files = std::move(names);
    return true;
}

// rename does not work across file systems, so both directories must be on the same one.
bool moveFiles(const std::string& from, const std::string& to,
               const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        // rename replaces an existing file in one step.
        if (::rename((from + names[i]).c_str(), (to + names[i]).c_str()) != 0) {
            // Covers the names before i only: a failure at index 2 removes names 0 and 1 from the
            // target.
            removeFiles(to, std::vector<std::string>(names.begin(), names.begin() + i));
            return false;
        }
    }
    return true;
}

// The result of unlink is ignored, so a name without a file does no harm and callers may pass
// names that were never written.
void removeFiles(const std::string& dir, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        if (util::ContentArchive::isExtractableName(n, std::string())) {
            ::unlink((dir + n).c_str());
        }
    }
}

}  // namespace music_select::install
