#pragma once
// The button that switches the play mode. (Temporary stand-in until the song
// detail lands.)

#include "engine/scene/node.h"

namespace music_select {

class MusicSelectModeChangeButton : public engine::Node {
public:
    static MusicSelectModeChangeButton* create();
    void toggleMode();
};

}  // namespace music_select
