#pragma once
// The file work the install jobs share. Every job stages into a folder of its
// own (thread_worker::makeStagingFolder) and only moves finished files out of
// it, so a failed job leaves its target directory as it found it.

#include <functional>
#include <string>
#include <vector>

namespace music_select::install {

// Resolves name through the search paths into path (an absolute path stays
// as it is); false, with path emptied, when the name is empty or nothing
// comes of it.
bool resolvePath(const std::string& name, std::string& path);

// Main thread: a packaged archive given by a relative name is copied to the
// writable directory (path becomes the copy, copied is set). A name that
// names no packaged file is cleared: a missing packaged archive is not an
// error, the job installs what exists. False only when an existing archive
// cannot be copied.
bool preparePackagedArchive(std::string& path, bool& copied);

// Extracts the archives in order into dir (a job's staging folder). An empty
// path is skipped and a file that does not exist counts as extracted with
// nothing in it; an archive that cannot be opened, holds no entries, fails
// its walk, or brings a name another archive of the job already brought,
// fails the whole call with names emptied. progress gets 0..1 over all.
bool extractArchives(const std::vector<std::string>& zips, const std::string& dir,
                     std::vector<std::string>& names,
                     const std::function<void(float)>& progress = {});

// Compiles the chart JSON of the song into its four chart files in dir;
// files gets their names, version the chart's version.
bool compileChart(int songId, const std::string& jsonPath, const std::string& dir, int& version,
                  std::vector<std::string>& files);

// Moves each named file from one directory to another by rename, replacing a
// file of the same name. On failure the files already moved are removed
// from `to`, and false is returned.
bool moveFiles(const std::string& from, const std::string& to,
               const std::vector<std::string>& names);

// Removes each named file from dir; names that are not plain extractable
// names (as a damaged database might hold) are left alone.
void removeFiles(const std::string& dir, const std::vector<std::string>& names);

// True when no name occurs twice.
bool distinctNames(const std::vector<std::string>& names);

}  // namespace music_select::install
