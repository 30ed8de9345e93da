#pragma once
// The how-to picture laid over the play screen before a first game in a
// mode. Closing it records that the mode's lesson was seen; the game's clock
// waits until it has closed.

#include "engine/scene/layer.h"

namespace engine {
class FiniteTimeAction;
class Menu;
}  // namespace engine

namespace game {

class GameTutorialImage;

class GameTutorialImageDelegate {
public:
    virtual ~GameTutorialImageDelegate() = default;
    virtual void onCloseTutorial(GameTutorialImage* overlay) = 0;
};

class GameTutorialImage : public engine::Layer {
public:
    enum SHOW_TYPE {
        SHOW_TYPE_TAP = 0,
        SHOW_TYPE_PLAY = 1,
        SHOW_TYPE_NUM = 2,
    };
    // Bool keys of the key-value store, by show type: true once closed.
    static const char* const g_SaveKey[SHOW_TYPE_NUM];

    enum {
        TAG_DIMMING = 0,
        TAG_CONTAINER = 1,
        TAG_PICTURE = 2,
        TAG_MENU = 14,
        TAG_CLOSE = 15,
    };
    static constexpr uint8_t DIMMING_OPACITY = 127;

    static GameTutorialImage* create();
    bool init() override;

    // Builds and opens the overlay; a type outside SHOW_TYPE does nothing.
    virtual void playEffect(int type);
    virtual void onClose();
    // Whether the lesson of that type has been closed once (false outside SHOW_TYPE).
    static bool isEndOpenTutolial(int type);

    void setDelegate(GameTutorialImageDelegate* delegate) { delegate_ = delegate; }
    GameTutorialImageDelegate* getDelegate() const { return delegate_; }
    int getShowType() const { return showType_; }
    int getPage() const { return page_; }
    bool isClosing() const { return closing_; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    GameTutorialImage() = default;
    // Fresh dimming layer and container; the container is returned.
    engine::Node* rebuild();
    // The picture in the container, its close button when asked.
    engine::Node* addPicture(engine::Node* container, const char* name, int tag, bool withClose);
    static void popIn(engine::Node* node);
    static engine::FiniteTimeAction* popOut();
    // The flag, the stored record, the sound and the dimming fade of a close.
    void beginClose();
    // Leaves the parent and tells the delegate.
    void finishClose();
    void onTapClose(engine::Ref* sender);

    int showType_ = -1;
    int page_ = 0;
    bool closing_ = false;
    GameTutorialImageDelegate* delegate_ = nullptr;
};

}  // namespace game
