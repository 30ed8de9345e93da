#pragma once
// Moves the song list between the database and memory: mode 0 loads the
// stored catalogue into the parser's lists; modes 1 to 3 merge a parsed list
// into the database (1 everything, 2 songs and genres, 3 instruments). A
// failed merge stores nothing of the list, so the catalogue stays as it was.

#include <memory>
#include <vector>

#include "music_select/catalogue/ParseMusicListJson.h"
#include "thread_worker/ThreadJob.h"

namespace music_select {

class SaveMusicListRequest : public thread_worker::ThreadJob {
public:
    enum MODE {
        MODE_LOAD = 0,
        MODE_MERGE_ALL = 1,
        MODE_MERGE_MUSIC_GENRE = 2,
        MODE_MERGE_INSTRUMENT = 3,
        MODE_NONE = 4,
    };

    static SaveMusicListRequest* create();
    bool init() { return true; }

    int mode = MODE_NONE;

    // The job owns the parser from here on.
    void setParser(std::unique_ptr<ParseMusicListJson> parser) { parser_ = std::move(parser); }
    ParseMusicListJson* getParser() const { return parser_.get(); }
    std::unique_ptr<ParseMusicListJson> takeParser() { return std::move(parser_); }
    // Mode 0: the my-music ids, most recently used first.
    const std::vector<int>& getMyMusicIds() const { return myMusics_; }

    bool ThreadExecute() override;

protected:
    SaveMusicListRequest() = default;

private:
    bool load();

    std::unique_ptr<ParseMusicListJson> parser_;
    std::vector<int> myMusics_;
};

}  // namespace music_select
