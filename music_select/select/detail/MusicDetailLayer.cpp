#include "music_select/select/detail/MusicDetailLayer.h"

namespace music_select {

MusicDetailLayer* MusicDetailLayer::create(int musicId, int stamp) {
    auto* l = new MusicDetailLayer();
    return engine::finishCreate(l, l->init(musicId, stamp));
}

bool MusicDetailLayer::init(int musicId, int) {
    if (!Layer::init()) {
        return false;
    }
    setName("MusicDetailLayer");
    musicId_ = musicId;
    return true;
}

void MusicDetailLayer::choose(int difficulty) {
    difficulty_ = difficulty;
    if (delegate_) {
        delegate_->musicDetailLayerOnPlayGame(this);
    }
}

}  // namespace music_select
