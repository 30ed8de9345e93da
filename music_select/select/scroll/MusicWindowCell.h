#pragma once
// A song window of the scroll: a node that knows its song and stamp.
// (Temporary stand-in until the song scroll lands.)

#include "engine/scene/node.h"

namespace music_select {

class MusicWindowCell : public engine::Node {
public:
    static MusicWindowCell* create(int musicId, int genreId, int stamp);
    bool init(int musicId, int genreId, int stamp);
    void updateView() {}
    int getMusicId() const { return musicId_; }
    int getStamp() const { return stamp_; }

private:
    int musicId_ = -1;
    int genreId_ = -1;
    int stamp_ = 0;
};

}  // namespace music_select
