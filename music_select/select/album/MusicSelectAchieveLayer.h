#pragma once
// The achievement pop-up: the medals collected and every present of the
// story with what it still takes to win it.

#include "music_select/select/album/MusicSelectAchieveScroll.h"
#include "music_select/select/album/MusicSelectPopupLayer.h"

namespace music_select {

class MusicSelectAchieveLayer : public MusicSelectPopupLayer {
public:
    enum { TAG_SCROLL = 1 };
    static MusicSelectAchieveLayer* create();
    MusicSelectAchieveScroll* getScroll() const { return scroll_; }

protected:
    MusicSelectAchieveLayer() = default;
    bool init() override;

private:
    MusicSelectAchieveScroll* scroll_ = nullptr;
};

}  // namespace music_select
