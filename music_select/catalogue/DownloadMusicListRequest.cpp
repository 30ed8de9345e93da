/*
 * Fetches the song list as a worker job: the base class does the transfer and yields the JSON, and
 * the parser turns it into records.
 */
#include "music_select/catalogue/DownloadMusicListRequest.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"

namespace music_select {

DownloadMusicListRequest* DownloadMusicListRequest::create() {
    auto* job = new DownloadMusicListRequest();
    return engine::finishCreate(job, job->init());
}

// The parser takes the resolution class here, on the main thread.
DownloadMusicListRequest::DownloadMusicListRequest() : parser_(new ParseMusicListJson()) {}

DownloadMusicListRequest::~DownloadMusicListRequest() = default;

bool DownloadMusicListRequest::ThreadExecute() {
    // The transfer must succeed before getJsonValue() is read. After takeParser() the pointer is
    // null, so another run would fail here.
    if (!parser_ || !thread_worker::DownloadJsonRequest::ThreadExecute()) {
        return false;
    }
    if (!parser_->parseJson(getJsonValue())) {
        engine::log("download \"%s\": the song list is refused: %s", getTag().c_str(),
                    parser_->getError().c_str());
        return false;
    }
    return true;
}

}  // namespace music_select
