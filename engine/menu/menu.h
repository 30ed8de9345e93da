#pragma once
// A container of menu items that takes targeted touches ahead of ordinary
// layers. One finger at a time: the began touch selects the enabled, visible
// item under it (or is refused so that layers below get it), moving updates
// the selection, lifting activates the selected item, a cancel only
// unselects. A menu that is hidden (itself or an ancestor) or disabled
// refuses touches, and one disabled while a finger is down does not activate
// on the lift.

#include <initializer_list>
#include <vector>

#include "engine/base/ref.h"
#include "engine/layers/layer_rgba.h"
#include "engine/menu/menu_item.h"

namespace engine {

// Menus take touches before everything registered at ordinary priorities.
constexpr int MENU_HANDLER_PRIORITY = -128;
constexpr float MENU_DEFAULT_PADDING = 5.f;

class Menu : public LayerRGBA {
public:
    static Menu* create();
    // Null entries are skipped, so items that failed to build leave no gap.
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <typename... Items>
    static Menu* create(Items... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    virtual bool initWithArray(const std::vector<MenuItem*>& items);
    bool init() override { return initWithArray({}); }

    // Items centred on the menu's origin, in child order (first on top or
    // leftmost), padding points apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(MENU_DEFAULT_PADDING); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(MENU_DEFAULT_PADDING); }
    void alignItemsHorizontallyWithPadding(float padding);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item a finger is on now (null when none).
    MenuItem* getSelectedItem() const;
    bool isTracking() const { return tracking_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    void registerWithTouchDispatcher() override;

protected:
    Menu() = default;
    // The topmost enabled item shown on screen whose box holds the touch.
    MenuItem* itemForTouch(Touch* touch) const;
    void select(MenuItem* item);
    void endTracking();

private:
    bool enabled_ = true;
    bool tracking_ = false;
    RefPtr<MenuItem> selected_;
};

}  // namespace engine
