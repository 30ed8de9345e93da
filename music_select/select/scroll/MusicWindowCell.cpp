#include "music_select/select/scroll/MusicWindowCell.h"

namespace music_select {

MusicWindowCell* MusicWindowCell::create(int musicId, int genreId, int stamp) {
    auto* c = new MusicWindowCell();
    return engine::finishCreate(c, c->init(musicId, genreId, stamp));
}

bool MusicWindowCell::init(int musicId, int genreId, int stamp) {
    if (!Node::init()) {
        return false;
    }
    musicId_ = musicId;
    genreId_ = genreId;
    stamp_ = stamp;
    setContentSize(engine::Size(150.f, 70.f));
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}

}  // namespace music_select
