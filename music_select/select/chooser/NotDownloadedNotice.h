#pragma once
// The notice that a won item's pictures are not on the device: a cloud with
// the text over the whole window, swallowing every touch; a touch that ends
// or the Back key puts it away. It carries the node name of the music select
// notice it stands for, so scripted runs see the same dialog either way.

#include <functional>

#include "engine/scene/layer.h"

namespace music_select {

class NotDownloadedNotice : public engine::Layer {
public:
    enum TAG { TAG_DIALOG = 1, TAG_CLOUD = 2, TAG_TEXT = 3 };
    static constexpr float OPEN_TIME = 0.2f;

    static NotDownloadedNotice* create();
    bool isBusy() const { return busy_; }
    void setCloseCallback(std::function<void(NotDownloadedNotice*)> callback) {
        closeCallback_ = std::move(callback);
    }
    void closeAnimation();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    NotDownloadedNotice() = default;
    bool init() override;

private:
    void didOpen();
    void didClose();

    bool busy_ = false;
    bool closing_ = false;
    std::function<void(NotDownloadedNotice*)> closeCallback_;
};

}  // namespace music_select
