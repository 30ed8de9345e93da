#pragma once
// Tells how a locked item is won: the achievement's cell over a dimmed
// screen. A tap on it (once it has popped up) or the Back key puts it away.
// It swallows every touch at priority -128 while it is up.

#include <functional>

#include "engine/scene/layer.h"

namespace music_select {

class MusicSelectConfirmPresent : public engine::Layer {
public:
    enum TAG { TAG_BACKDROP = 1, TAG_CELL = 2 };
    static constexpr const char* CANCEL_SOUND = "se8812.mp3";
    static constexpr float POP_TIME = 0.2f;

    // The present (achievement) index of the story; null when there is none.
    static MusicSelectConfirmPresent* create(int presentIndex);
    ~MusicSelectConfirmPresent() override;
    int getPresentIndex() const { return presentIndex_; }
    bool isBusy() const { return busy_; }
    // Told once, after it has removed itself.
    void setCloseCallback(std::function<void(MusicSelectConfirmPresent*)> callback) {
        closeCallback_ = std::move(callback);
    }
    void cancel();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    MusicSelectConfirmPresent() = default;
    bool initWithPresent(int presentIndex);

private:
    void didOpen();

    int presentIndex_ = 0;
    bool busy_ = false;
    bool closed_ = false;
    bool sheet_ = false;
    std::function<void(MusicSelectConfirmPresent*)> closeCallback_;
};

}  // namespace music_select
