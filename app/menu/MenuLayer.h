#pragma once
// The page-corner menu: a folded corner at the top-right of the screen that a
// child pulls down and to the left. Past 100 points the screen dims, a
// character pops out, the owner's buttons fly out on an oval around the
// centre and the medal panel with the bell slides up from the bottom. A tap on
// the corner only shows the pointing hand, so a child learns to pull it.
//
// Music select and the game scene each own one, add their buttons before it
// first opens and hear the taps through `MenuLayerDelegate` (the game scene
// through the `GameMenuOverlay` seam, which this layer also implements). The
// notice count, the chosen play mode and the medal counts come through
// `GameServices`. The node is named "MenuLayer" exactly while the menu is
// open, so a script sees the open menu as a pop-up and nothing while closed.

#include <memory>
#include <vector>

#include "app/services/GameServices.h"
#include "engine/base/types.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu_item.h"

namespace engine {
class Sprite;
class Touch;
class Event;
}  // namespace engine

class MenuLayer;

class MenuLayerDelegate {
public:
    virtual ~MenuLayerDelegate() = default;
    virtual void onMenuOpen(MenuLayer* menu) {}
    virtual void onMenuClose(MenuLayer* menu) {}
    virtual void onTapMenuButton(MenuLayer* menu, int buttonType) = 0;
};

// A sprite menu item that knows which button it stands for.
class MenuButton : public engine::MenuItemSprite {
public:
    static MenuButton* create(int buttonType, engine::Node* normal, engine::Node* selected,
                              const engine::MenuCallback& callback);
    int getButtonType() const { return buttonType_; }

protected:
    MenuButton() = default;

private:
    int buttonType_ = 0;
};

class MenuLayer : public engine::LayerColor, public GameMenuOverlay {
public:
    enum BUTTON_TYPE {
        BUTTON_HOWTO_PLAY = 0,
        BUTTON_HOME = 1,
        BUTTON_RESTART = 2,
        BUTTON_TEXT = 3,
        BUTTON_WEB = 4,
        BUTTON_GAKKI = 5,
        BUTTON_AUTO = 6,
        BUTTON_END = 8,
        BUTTON_NEWS = 9,
        BUTTON_SETTING = 10,
        BUTTON_MEMORY = 11,
        BUTTON_PANEL = 12,
        BUTTON_TYPE_NUM = 13,
    };
    // The picture of each button type (null: no such button).
    static const char* const g_ButtonSpriteFileName[BUTTON_TYPE_NUM];

    enum TAG {
        TAG_COVER = 2,
        TAG_CHARACTER = 3,
        TAG_FOLD_LINE = 4,
        TAG_ICON = 5,
        TAG_HAND = 6,
        TAG_MENU = 7,
        TAG_BADGE = 9,          // on the icon
        TAG_BADGE_NUMBER = 10,  // on the badge
        TAG_BELL = 12,
        TAG_MEDAL_PANEL = 13,
        TAG_MEDAL_GOLD = 14,  // 14..17 on the panel: gold, silver, bronze, rainbow
        TAG_MEDAL_RAINBOW = 17,
        TAG_BUTTON_FIRST = 200,  // the buttons in the menu, in order
        TAG_DIGIT_FIRST = 1000,  // the digits of a medal count, units first
    };
    static constexpr int TOUCH_PRIORITY = -128;
    static constexpr float CORNER_SIZE = 50.f;
    static constexpr float OPEN_DISTANCE = 100.f;
    static constexpr float TAP_DISTANCE = 10.f;
    static constexpr float OPEN_TIME = 0.3f;
    static constexpr float CLOSE_TIME = 0.8f;
    static constexpr float SLIDE_TIME = 0.5f;
    static constexpr float PANEL_WIDTH = 300.f;
    static constexpr float PANEL_HEIGHT = 80.f;
    static constexpr const char* NODE_NAME = "MenuLayer";

    static MenuLayer* create();
    bool init() override;
    ~MenuLayer() override;

    void setDelegate(MenuLayerDelegate* delegate) { delegate_ = delegate; }
    MenuLayerDelegate* getDelegate() const { return delegate_; }

    // --- GameMenuOverlay (and the owners' own calls)
    engine::Node* getNode() override { return this; }
    void setMenuDelegate(GameMenuOverlayDelegate* delegate) override;
    // Buttons show in the order added; add them all before the menu first opens.
    void addMenuButton(int buttonType) override;
    // Slides the corner in and lets it take touches.
    void showButton() override;
    // The owner's game type picks the icon set from now on (1, the play mode:
    // set 1; anything else set 2), no longer the chosen play mode.
    void setType(int gameType) override;
    bool isOpen() const override { return open_; }
    // Both do nothing while an open or close animation runs.
    void openMenu() override;
    void closeMenu() override;

    void setShowInfoNumber(bool show);
    bool isAnimating() const { return animating_; }
    bool isMenuShown() const { return menuShown_; }
    bool isCornerEnabled() const { return cornerEnabled_; }
    int getType() const { return type_; }
    const std::vector<int>& getButtons() const { return buttons_; }

    // The corner badge follows the notice count.
    void updateNumber();
    // The corner icon shows the set of the current type.
    void updateBaseSprite();
    void showTutorialHand();

    // Null when the type has no picture or the picture is missing.
    MenuButton* createButton(int buttonType);
    // The red count disc of the notice button; null when count <= 0.
    static engine::Sprite* createNumber(int count);
    // The last three digits of count (at least one, no leading zeros), laid
    // right to left in a container added to parent; null when no digit exists.
    static engine::Node* createMedalNumber(int count, engine::Node* parent);
    // Where button i of n sits when the menu is open, in the layer's space.
    engine::Vec2 buttonTarget(int index, int count) const;
    // Where the buttons fly out from and back to.
    engine::Vec2 launchPoint() const;

    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    MenuLayer() = default;

private:
    // The owners of the game seam hear the menu through this.
    class OverlayDelegate : public MenuLayerDelegate {
    public:
        GameMenuOverlayDelegate* target = nullptr;
        void onMenuOpen(MenuLayer*) override;
        void onMenuClose(MenuLayer*) override;
        void onTapMenuButton(MenuLayer*, int buttonType) override;
    };

    void onTapButton(engine::Ref* sender);
    void cloaseMenuEnd();
    void endCornerTouch();
    void resetCorner();
    void addCover();
    void addCharacter();
    void addBell();
    void addMedalPanel();
    engine::Sprite* icon() const;
    engine::Node* foldLine() const;
    int noticeCount() const;
    int iconSet() const { return type_ == 1 ? 1 : 2; }

    bool open_ = false;
    bool animating_ = false;
    bool showInfoNumber_ = false;
    bool menuShown_ = false;
    bool followStatus_ = true;
    int type_ = 0;
    MenuLayerDelegate* delegate_ = nullptr;
    OverlayDelegate overlayDelegate_;
    std::vector<int> buttons_;
    engine::Touch* touch_ = nullptr;  // the tracked corner touch (not retained)
    engine::Vec2 touchStart_;
    bool cornerEnabled_ = false;
    std::shared_ptr<void> gameTypeSubscription_;
    std::shared_ptr<void> noticeSubscription_;
};
