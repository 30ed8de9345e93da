#pragma once
// The song list from the web API, parsed on the worker thread into the
// catalogue records. The job fails when the transfer or the JSON does, and
// when the list does not pass the parser (which then holds no records).

#include <memory>

#include "music_select/catalogue/ParseMusicListJson.h"
#include "thread_worker/DownloadJsonRequest.h"

namespace music_select {

class DownloadMusicListRequest : public thread_worker::DownloadJsonRequest {
public:
    static DownloadMusicListRequest* create();
    ~DownloadMusicListRequest() override;

    bool ThreadExecute() override;

    // Read by the end callback; owned by the job until taken over (null then).
    ParseMusicListJson* getParser() const { return parser_.get(); }
    std::unique_ptr<ParseMusicListJson> takeParser() { return std::move(parser_); }

protected:
    DownloadMusicListRequest();

private:
    std::unique_ptr<ParseMusicListJson> parser_;
};

}  // namespace music_select
