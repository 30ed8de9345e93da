#pragma once
// Tappable items of a Menu. An item is a node with a callback; the menu
// decides which item is under a finger and calls selected(), unselected()
// and activate() on it.

#include <functional>

#include "engine/scene/node.h"

namespace engine {

using MenuCallback = std::function<void(Ref* sender)>;

// Wraps a target's member function as a menu callback. The target is not
// retained: it is normally the layer that owns the menu.
template <typename T>
MenuCallback menuCallback(T* target, void (T::*selector)(Ref*)) {
    if (!target || !selector) {
        return nullptr;
    }
    return [target, selector](Ref* sender) { (target->*selector)(sender); };
}

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);
    template <typename T>
    static MenuItem* create(T* target, void (T::*selector)(Ref*)) {
        return create(menuCallback(target, selector));
    }
    virtual bool initWithCallback(const MenuCallback& callback);

    // Runs the callback when the item is enabled. The item stays alive for
    // the whole call even if the callback removes it from the scene.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    void setCallback(const MenuCallback& callback) { callback_ = callback; }
    template <typename T>
    void setTarget(T* target, void (T::*selector)(Ref*)) {
        callback_ = menuCallback(target, selector);
    }

    // Whether a world point lies in the item's own box: 0 <= x <= width and
    // 0 <= y <= height after conversion into the item's space.
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuItem() = default;

    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item drawn with up to three nodes: the normal image, the image while a
// finger is on it and the image while disabled. Missing selected or disabled
// images fall back to the normal one. The images are children of the item,
// anchored at its bottom-left corner; the item takes the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  const MenuCallback& callback);
    template <typename T>
    static MenuItemSprite* create(Node* normal, Node* selected, T* target,
                                  void (T::*selector)(Ref*)) {
        return create(normal, selected, nullptr, menuCallback(target, selector));
    }
    template <typename T>
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, T* target,
                                  void (T::*selector)(Ref*)) {
        return create(normal, selected, disabled, menuCallback(target, selector));
    }
    // Fails without a normal image, or with one that already has a parent.
    virtual bool initWithImages(Node* normal, Node* selected, Node* disabled,
                                const MenuCallback& callback);

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    bool replaceImage(Node*& slot, Node* image, int zOrder);
    void updateImagesVisibility();

    Node* normal_ = nullptr;  // children of the item, owned through the tree
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A sprite item built from picture names (resolved like any sprite picture).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalName, const std::string& selectedName,
                                 const std::string& disabledName = "");
    static MenuItemImage* create(const std::string& normalName, const std::string& selectedName,
                                 const MenuCallback& callback);
    static MenuItemImage* create(const std::string& normalName, const std::string& selectedName,
                                 const std::string& disabledName, const MenuCallback& callback);
    template <typename T>
    static MenuItemImage* create(const std::string& normalName, const std::string& selectedName,
                                 T* target, void (T::*selector)(Ref*)) {
        return create(normalName, selectedName, "", menuCallback(target, selector));
    }
    // Fails when the normal picture (or a named selected or disabled one)
    // cannot be loaded.
    virtual bool initWithNames(const std::string& normalName, const std::string& selectedName,
                               const std::string& disabledName, const MenuCallback& callback);

protected:
    MenuItemImage() = default;
};

}  // namespace engine
