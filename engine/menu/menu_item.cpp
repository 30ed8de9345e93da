/*
 * Keeps the state of tappable items and runs their callbacks. The base item holds two flags and a
 * callback, and tests points against its own box. The sprite item overrides the state changes:
 * each updates the flags through the base, then recomputes from them which one of its images is
 * visible. Its image pointers change only through replaceImage, which keeps them matched to the
 * child list.
 */
#include "engine/menu/menu_item.h"

#include "engine/base/log.h"

namespace engine {

// --- MenuItem

MenuItem* MenuItem::create() {
    return create(MenuCallback());
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
    MenuItem* item = new MenuItem();
    return finishCreate(item, item->initWithCallback(callback));
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = callback;
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) {
        return;
    }
    // The callback may drop the last reference to this item (or replace the
    // callback itself), so both are kept alive until it returns.
    RefPtr<MenuItem> keep(this);
    MenuCallback callback = callback_;
    callback(this);
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

// The conversion undoes the item's scale, so the test uses the unscaled content size: on an item
// 100 wide drawn at scale 2, a point 150 from the left edge becomes x = 75 and is inside.
bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    return p.x >= 0.f && p.x <= contentSize_.width && p.y >= 0.f && p.y <= contentSize_.height;
}

// --- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, MenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const MenuCallback& callback) {
    MenuItemSprite* item = new MenuItemSprite();
    return finishCreate(item, item->initWithImages(normal, selected, disabled, callback));
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled,
                                    const MenuCallback& callback) {
    if (!normal || !MenuItem::initWithCallback(callback)) {
        return false;
    }
    // Fading or tinting a button fades or tints whichever image it shows.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setNormalImage(normal);
    // The setter returns nothing, so a refused image shows only as normal_ still differing from
    // the argument.
    if (normal_ != normal) {
        return false;
    }
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

namespace {
// Image z orders keep the three images in a fixed drawing order.
constexpr int NORMAL_IMAGE_Z = 0;
constexpr int SELECTED_IMAGE_Z = 1;
constexpr int DISABLED_IMAGE_Z = 2;
}  // namespace

// Testing for the same image comes first: the current image already has this item as its parent
// and would otherwise be refused. A refusal leaves the slot and the old image untouched. A null
// image empties the slot.
bool MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    if (slot == image) {
        return true;
    }
    if (image && image->getParent()) {
        log("MenuItemSprite: an image already has a parent");
        return false;  // an image belongs to one item only
    }
    if (slot) {
        removeChild(slot, true);
    }
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0.f, 0.f));
        image->setPosition(Vec2(0.f, 0.f));
        addChild(image, zOrder);
    }
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image || !replaceImage(normal_, image, NORMAL_IMAGE_Z)) {
        return;  // an item always has something to show
    }
    // The size also sets the touch box, which therefore follows the normal image and not the other
    // two.
    setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, SELECTED_IMAGE_Z);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, DISABLED_IMAGE_Z);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        MenuItem::setEnabled(enabled);
        // Dropping the selection here means that enabling the item again shows the normal image.
        // The base method is called directly because visibility is refreshed once below.
        if (!enabled && selected_) {
            MenuItem::unselected();
        }
    }
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    if (!normal_) {
        return;
    }
    // The two conditions need opposite values of enabled_, so they cannot both hold. A disabled
    // item with no disabled image gets false for both and shows the normal image, even if it has a
    // selected one.
    bool showDisabled = !enabled_ && disabled_;
    bool showSelected = enabled_ && selected_ && selectedImage_;
    normal_->setVisible(!showDisabled && !showSelected);
    if (selectedImage_) {
        selectedImage_->setVisible(showSelected);
    }
    if (disabled_) {
        disabled_->setVisible(showDisabled);
    }
}

}  // namespace engine
