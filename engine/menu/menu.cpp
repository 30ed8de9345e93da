#include "engine/menu/menu.h"

#include "engine/director/director.h"
#include "engine/input/touch.h"

namespace engine {

namespace {

// Shown on screen: the node and every ancestor visible.
bool isShownInTree(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = new Menu();
    return finishCreate(menu, menu->initWithArray(items));
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!LayerRGBA::init()) {
        return false;
    }
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(MENU_HANDLER_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    enabled_ = true;
    tracking_ = false;

    // The menu covers the window with its origin at the window's centre, so
    // items placed at (0, 0) sit in the middle of the screen.
    Size win = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(Vec2(win.width / 2.f, win.height / 2.f));

    int z = 0;
    for (MenuItem* item : items) {
        if (item) {
            addChild(item, z++);
        }
    }
    return true;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<Node*>& items = getChildren();
    float height = -padding;
    for (Node* child : items) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.f;
    for (Node* child : items) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.f, y - h / 2.f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<Node*>& items = getChildren();
    float width = -padding;
    for (Node* child : items) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2.f;
    for (Node* child : items) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2.f, 0.f));
        x += w + padding;
    }
}

MenuItem* Menu::getSelectedItem() const {
    // An item taken out of the menu while a finger was on it no longer counts.
    return selected_ && selected_->getParent() == this ? selected_.get() : nullptr;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 world = touch->getLocation();
    const std::vector<Node*>& children = getChildren();
    // Last drawn is on top: search from the end.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        MenuItem* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isEnabled() && isShownInTree(item) && item->containsWorldPoint(world)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::select(MenuItem* item) {
    if (selected_.get() == item) {
        return;
    }
    // An item taken out of the menu mid-touch is still put back to normal.
    if (selected_) {
        selected_->unselected();
    }
    selected_.reset(item);
    if (item) {
        item->selected();
    }
}

void Menu::endTracking() {
    select(nullptr);
    tracking_ = false;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (tracking_ || !enabled_ || !isRunning() || !isShownInTree(this)) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) {
        return false;
    }
    tracking_ = true;
    select(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!tracking_) {
        return;
    }
    select(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    if (!tracking_) {
        return;
    }
    // The item's callback may take the menu off the stage or release it.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(getSelectedItem());
    endTracking();
    // A menu switched off, or an item hidden, while the finger was down (a
    // screen starting its exit, say) no longer acts on the lift.
    if (item && enabled_ && isShownInTree(item.get())) {
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    if (tracking_) {
        endTracking();
    }
}

void Menu::registerWithTouchDispatcher() {
    // A fresh registration holds no claimed touch, so a finger tracked under
    // the old one (touches switched off and on, a new priority) will never
    // end here: forget it rather than refuse every touch from now on.
    endTracking();
    LayerRGBA::registerWithTouchDispatcher();
}

void Menu::onExit() {
    // A finger still down when the menu leaves the stage never activates.
    endTracking();
    LayerRGBA::onExit();
}

}  // namespace engine
