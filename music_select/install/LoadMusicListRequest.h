#pragma once
// Reads and parses a song-list JSON file. The parser is made with the job
// (on the main thread, so it takes the device's resolution class) and dies
// with it unless the caller takes it over. A list that fails leaves the
// parser empty: nothing of a bad list can reach the catalogue.

#include <memory>
#include <string>

#include "music_select/catalogue/ParseMusicListJson.h"
#include "thread_worker/ThreadJob.h"

namespace music_select {

class LoadMusicListRequest : public thread_worker::ThreadJob {
public:
    // A song list is a few hundred KiB; anything far larger is not one.
    static constexpr size_t MAX_FILE_SIZE = 16u * 1024 * 1024;

    static LoadMusicListRequest* create();
    // A given resolution class instead of the device's (tools, tests).
    static LoadMusicListRequest* create(int resolutionClass);
    bool init(int resolutionClass);

    // Resolved through the search paths (an absolute path stays as it is);
    // false, and the path left empty, for an empty name.
    bool setJsonFile(const std::string& name);
    const std::string& getJsonFile() const { return jsonPath_; }

    // Null once taken over.
    ParseMusicListJson* getParser() const { return parser_.get(); }
    std::unique_ptr<ParseMusicListJson> takeParser() { return std::move(parser_); }

    bool ThreadExecute() override;

protected:
    LoadMusicListRequest() = default;

private:
    std::string jsonPath_;
    std::unique_ptr<ParseMusicListJson> parser_;
};

}  // namespace music_select
