#include "music_select/install/SaveMusicListRequest.h"

#include "music_select/db/MusicDB.h"

namespace music_select {

SaveMusicListRequest* SaveMusicListRequest::create() {
    auto* job = new SaveMusicListRequest();
    return engine::finishCreate(job, job->init());
}

bool SaveMusicListRequest::ThreadExecute() {
    if (mode == MODE_LOAD) {
        return load();
    }
    if (mode < MODE_MERGE_ALL || mode > MODE_MERGE_INSTRUMENT || !parser_) {
        return false;
    }
    ParseMusicListJson& list = *parser_;
    // A parser that holds no list (a parse that failed, or none was made)
    // would empty the stored shelves or instruments: a song list always
    // names its genres.
    if (list.genres.empty()) {
        return false;
    }
    MusicDB* db = MusicDB::getInstance();
    switch (mode) {
        case MODE_MERGE_ALL:
            // One transaction: songs stored with the old instruments (or the
            // reverse) would be a catalogue no list ever described.
            return db->margeSongList(list.musics, list.genres, list.instruments);
        case MODE_MERGE_MUSIC_GENRE:
            return db->margeMusicGenre(list.musics, list.genres);
        default:
            return db->margeInst(list.instruments);
    }
}

bool SaveMusicListRequest::load() {
    if (!parser_) {
        // Loading does not depend on the resolution class (only parsing a
        // document does), so none of the device's state is read here.
        parser_ = std::make_unique<ParseMusicListJson>(0);
    }
    if (MusicDB::getInstance()->loadMusicList(parser_->musics, parser_->genres, myMusics_,
                                              parser_->instruments)) {
        return true;
    }
    // What was read before the failure is no catalogue to show.
    parser_->clearData();
    myMusics_.clear();
    return false;
}

}  // namespace music_select
