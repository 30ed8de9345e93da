#pragma once
// A band member standing on the ground of music select: the character's
// face, turned towards the centre, hopping now and then. Each one hops on
// its own beat so the row never jumps in step.

#include "engine/scene/node.h"

namespace music_select {

class MusicSelectJumpCharacter : public engine::Node {
public:
    static constexpr float HOP_HEIGHT = 10.f;
    static constexpr float HOP_TIME = 0.35f;

    // size: the width the face is scaled to; index: which beat it hops on.
    static MusicSelectJumpCharacter* create(int characterId, float size, int index);
    bool init(int characterId, float size, int index);

    int getCharacterId() const { return characterId_; }
    // Faces right (on the left side) or left (on the right side).
    void setRightSide(bool right);
    bool isRightSide() const { return right_; }

protected:
    MusicSelectJumpCharacter() = default;

private:
    int characterId_ = 0;
    bool right_ = false;
    engine::Node* face_ = nullptr;
};

}  // namespace music_select
