/*
 * Builds a sprite item from picture names. The create overloads fill in whatever the caller left
 * out and end in initWithNames, which loads the pictures and hands them to initWithImages to be
 * attached as children.
 */
#include "engine/base/log.h"
#include "engine/menu/menu_item.h"
#include "engine/sprites/sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalName, const std::string& selectedName,
                                     const std::string& disabledName) {
    return create(normalName, selectedName, disabledName, MenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalName, const std::string& selectedName,
                                     const MenuCallback& callback) {
    return create(normalName, selectedName, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalName, const std::string& selectedName,
                                     const std::string& disabledName,
                                     const MenuCallback& callback) {
    MenuItemImage* item = new MenuItemImage();
    return finishCreate(item,
                        item->initWithNames(normalName, selectedName, disabledName, callback));
}

bool MenuItemImage::initWithNames(const std::string& normalName, const std::string& selectedName,
                                  const std::string& disabledName, const MenuCallback& callback) {
    Sprite* normal = Sprite::create(normalName);
    // An empty name means the image is not wanted and gives null without a load. The check below
    // therefore looks at the name as well as the pointer, to tell an omitted picture from one that
    // failed to load.
    Sprite* selected = selectedName.empty() ? nullptr : Sprite::create(selectedName);
    Sprite* disabled = disabledName.empty() ? nullptr : Sprite::create(disabledName);
    if (!normal || (!selectedName.empty() && !selected) || (!disabledName.empty() && !disabled)) {
        log("MenuItemImage: missing picture among \"%s\", \"%s\", \"%s\"", normalName.c_str(),
            selectedName.c_str(), disabledName.c_str());
        return false;
    }
    // Null selected or disabled sprites are accepted here, and the item then shows the normal
    // image in those states.
    return initWithImages(normal, selected, disabled, callback);
}

}  // namespace engine
