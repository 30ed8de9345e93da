#pragma once
// What the album, the achievement list and the pad set and background
// chooser share: a dimmed backdrop, a rounded window that grows out of its
// header, a list panel whose clipping layer unrolls downwards, and a corner
// button. The pop-up is busy while it opens or closes and ignores every
// request meanwhile; it removes itself once closed. A touch that ends
// outside the window, the corner button, the Back key and onButtonBack close
// it. Touches are swallowed at priority -128 so nothing below hears them.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace engine {
class MenuItemSprite;
}
namespace draw {
class ScissorLayer;
}

namespace music_select {

class MusicSelectPopupLayer : public engine::Layer {
public:
    enum TAG {
        TAG_BACKDROP = 2,
        TAG_WINDOW = 3,
        TAG_HEADER = 4,  // title and decorations, moving with the window's top edge
        TAG_TITLE = 8,   // in the header
        TAG_LIST_PANEL = 6,
        TAG_CLIP = 7,
        TAG_CLOSE_MENU = 17,
        TAG_CLOSE = 18,
        TAG_EVENT = 22,   // the album's replay
        TAG_NOTICE = 24,  // the chooser's notices and present pop-up
    };
    static constexpr float ANIMATION_TIME = 0.2f;
    static constexpr uint8_t BACKDROP_OPACITY = 127;
    static constexpr int TOUCH_PRIORITY = -128;

    ~MusicSelectPopupLayer() override;

    // The sheets every pop-up draws from (faces, medals, numbers, captions,
    // buttons), held from creation on.
    static constexpr const char* SHARED_SHEETS[] = {"base.plist",       "papamama.plist",
                                                    "event_face.plist", "medal.plist",
                                                    "number_w.plist",   "level_select.plist"};
    // The sheet of the thumbnails, which music select itself does not keep.
    static constexpr const char* THUMBNAIL_SHEET = "thumbnail.plist";

    void openAnimation();
    void closeAnimation();
    void onButtonBack(engine::Ref* sender = nullptr);
    bool isBusy() const { return busy_; }
    bool isClosing() const { return closing_; }
    // Told once, after the pop-up has removed itself.
    void setCloseCallback(std::function<void(MusicSelectPopupLayer*)> callback) {
        closeCallback_ = std::move(callback);
    }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    MusicSelectPopupLayer() = default;
    // Builds the frame: window of windowSize in colour, header of headerHeight
    // (the collapsed window), list panel of listSize whose bottom sits
    // listBottom above the window's bottom edge.
    bool initPopup(const std::string& name, const engine::Size& windowSize, float headerHeight,
                   const engine::Size& listSize, float listBottom, const engine::Color3B& color);
    // Where children of the list go (clipped to the list panel).
    draw::ScissorLayer* getListClip() const { return clip_; }
    engine::Node* getHeader() const { return header_; }
    engine::Node* getWindow() const { return window_; }
    engine::MenuItemSprite* getCloseButton() const { return closeButton_; }
    const engine::Size& getWindowSize() const { return windowSize_; }
    const engine::Size& getListSize() const { return listSize_; }
    // The corner button's answer; closes by default.
    virtual void onCornerButton() { closeAnimation(); }
    // Whether the Back key is taken by something open over the pop-up.
    virtual bool isBackBlocked() const;
    virtual void willClose() {}
    void setBusy(bool busy) { busy_ = busy; }
    // Holds a shared sheet while the pop-up lives (a story closing over the
    // pop-up keeps it loaded).
    void useSheet(const std::string& plist);
    // The title picture and the decorations of the header.
    void addHeaderPictures(const std::string& title);
    // Puts the corner button's picture (keeps the button).
    void setCornerPicture(const std::string& picture);

private:
    engine::Vec2 headerPosition(float windowHeight) const;
    void didOpen();
    void didClose();

    engine::Node* window_ = nullptr;
    engine::Node* header_ = nullptr;
    engine::Node* listPanel_ = nullptr;
    draw::ScissorLayer* clip_ = nullptr;
    engine::Node* closeMenu_ = nullptr;
    engine::MenuItemSprite* closeButton_ = nullptr;
    engine::Size windowSize_;
    engine::Size listSize_;
    float headerHeight_ = 0.f;
    float listBottom_ = 0.f;
    bool busy_ = false;
    bool opened_ = false;
    bool closing_ = false;
    std::function<void(MusicSelectPopupLayer*)> closeCallback_;
    std::vector<std::string> sheets_;
};

}  // namespace music_select
