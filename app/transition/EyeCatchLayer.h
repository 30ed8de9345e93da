#pragma once
// The loading curtain between music select and a game: a full-window colour
// with a star-shaped hole. Covering, the hole shrinks to nothing; revealing,
// it grows until the whole window shows through. The colour and a message
// tell what kind of game is loading.

#include "engine/base/types.h"
#include "engine/scene/layer.h"

class EyeCatchLayer;

class EyeCatchLayerDelegate {
public:
    virtual ~EyeCatchLayerDelegate() = default;
    virtual void didEndOpenAnimation(EyeCatchLayer* curtain) {}
    virtual void didEndCloseAnimation(EyeCatchLayer* curtain) {}
};

class EyeCatchLayer : public engine::Layer {
public:
    enum {
        TAG_TEXTURE = 2,
        TAG_COLOR = 3,
        TAG_LOADING = 4,
        TAG_HOLE = 5,
        TAG_MESSAGE = 6,
        TAG_DISPLAY = 7,
    };
    static constexpr int ACTION_TAG = 2;
    static constexpr float HOLE_SCALE = 23.f;
    static constexpr float HOLE_TIME = 1.0f;
    static constexpr float HOLD_TIME_LESSON = 3.0f;  // tutorial and timing-setting games
    static constexpr float HOLD_TIME = 0.1f;

    static const engine::Color4B COLOR_TUTORIAL;
    static const engine::Color4B COLOR_TIMING_SETTING;
    static const engine::Color4B COLOR_TAP;
    static const engine::Color4B COLOR_PLAY;

    // What kind of game is loading: it picks the colour, the message and how
    // long the covered screen holds.
    struct S_GAME_KIND {
        bool tap = false;
        bool tutorial = false;
        bool timingSetting = false;
    };

    static EyeCatchLayer* create(const S_GAME_KIND& kind);
    bool init(const S_GAME_KIND& kind);

    void setDelegate(EyeCatchLayerDelegate* delegate) { delegate_ = delegate; }
    EyeCatchLayerDelegate* getDelegate() const { return delegate_; }

    // Covers the screen.
    void openAnimation();
    void openAnimationEnd();
    // Reveals the screen.
    void closeAnimation();
    void closeAnimationEnd();

    static engine::Color4B curtainColor(const S_GAME_KIND& kind);
    // The curtain's children (null when their pictures are missing).
    engine::Node* getColorLayer() const;
    engine::Node* getHole() const;
    engine::Node* getLoadingSprite() const;

    // Renders the curtain's texture only when what is in it has changed
    // since it was last rendered.
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

protected:
    EyeCatchLayer() = default;

private:
    engine::Node* ensureHole();
    void ensureLoading();
    engine::Node* texture() const { return getChildByTag(TAG_TEXTURE); }

    // What the texture shows, as far as anything here ever changes it.
    struct S_LOOK {
        bool colorVisible = false;
        bool holeVisible = false;
        float holeScaleX = 0.f;
        float holeScaleY = 0.f;
        bool loadingVisible = false;
        engine::Rect loadingRect;
        bool operator==(const S_LOOK&) const = default;
    };
    S_LOOK look() const;

    EyeCatchLayerDelegate* delegate_ = nullptr;
    bool rendered_ = false;
    S_LOOK renderedLook_;
    float holdTime_ = HOLD_TIME;
    S_GAME_KIND kind_;
};
