#pragma once
// The song detail pop-up as music select drives it. (Temporary stand-in
// until the song detail lands.)

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace music_select {

class MusicDetailLayer;

class MusicDetailLayerDelegate {
public:
    virtual ~MusicDetailLayerDelegate() = default;
    virtual void musicDetailLayerTapClose(MusicDetailLayer* layer) = 0;
    virtual void musicDetailLayerOnPlayGame(MusicDetailLayer* layer) = 0;
};

class MusicDetailLayer : public engine::Layer {
public:
    static MusicDetailLayer* create(int musicId, int stamp);
    bool init(int musicId, int stamp);
    void setDelegate(MusicDetailLayerDelegate* delegate) { delegate_ = delegate; }
    void openAnimation(const engine::Vec2& from, bool flag) {}
    void closeAnimation() { removeFromParent(); }
    int getMusicId() const { return musicId_; }
    int getDifficulty() const { return difficulty_; }
    int getInstrumentId() const { return instrumentId_; }
    // Choosing a difficulty starts the game.
    void onDifficulty1(engine::Ref* = nullptr) { choose(0); }
    void onDifficulty2(engine::Ref* = nullptr) { choose(1); }
    void onDifficulty3(engine::Ref* = nullptr) { choose(2); }

private:
    void choose(int difficulty);

    MusicDetailLayerDelegate* delegate_ = nullptr;
    int musicId_ = -1;
    int difficulty_ = -1;
    int instrumentId_ = -1;
};

}  // namespace music_select
