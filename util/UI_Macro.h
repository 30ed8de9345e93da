#pragma once
// Building the interface from picture names. A name is first looked up as a
// frame of the loaded sprite sheets; only when no frame has that name is it
// taken as an image file, resolved through the search paths. Main thread only.

#include <string>

#include "engine/base/types.h"
#include "engine/menu/menu_item.h"

namespace engine {
class Node;
class Sprite;
class SpriteFrame;
}  // namespace engine

namespace util {

class UI_Macro {
public:
    // Tint of a button's pressed picture when it has no picture of its own.
    static constexpr engine::Color3B BUTTON_PRESSED_TINT{179, 179, 179};

    // Null when neither a frame nor a file has that name.
    static engine::Sprite* createSprite(const std::string& name);
    // Added to parent with that z-order and tag when both exist.
    static engine::Sprite* createSprite(const std::string& name, int zOrder, int tag,
                                        engine::Node* parent);
    // n is both z-order and tag.
    static engine::Sprite* createSprite(const std::string& name, int n, engine::Node* parent);

    // A button whose pressed picture is the same picture tinted; null when missing.
    static engine::MenuItemSprite* createButton(const std::string& name, int tag,
                                                const engine::MenuCallback& callback);
    static engine::MenuItemSprite* createButton(const std::string& normalName,
                                                const std::string& pressedName, int tag,
                                                const engine::MenuCallback& callback);
    template <typename T>
    static engine::MenuItemSprite* createButton(const std::string& name, int tag, T* target,
                                                void (T::*callback)(engine::Ref*)) {
        return createButton(name, tag, engine::menuCallback(target, callback));
    }
    template <typename T>
    static engine::MenuItemSprite* createButton(const std::string& normalName,
                                                const std::string& pressedName, int tag, T* target,
                                                void (T::*callback)(engine::Ref*)) {
        return createButton(normalName, pressedName, tag, engine::menuCallback(target, callback));
    }

    // True when name, name + ".png" or name + ".jpg" exists (in that order);
    // name then becomes the form that exists.
    static bool getFileExist(std::string& name);
    // The "metadata" -> "textureFileName" of a sprite-sheet plist; empty when missing.
    static std::string getUseTexture(const std::string& plist);
    // The cached frame, else a frame of the whole image file (not left in the
    // texture cache unless it was there before); null when neither exists.
    static engine::SpriteFrame* getSpriteFrame(const std::string& name);
    // Shows another picture on an existing sprite, optionally cross-fading the
    // old one away over duration. False (old picture kept) when it is missing.
    static bool updateSprite(engine::Sprite* sprite, const std::string& name, bool crossFade,
                             float duration);
    static void fadeAndRemove(engine::Node* node, float duration);
    // Narrows the sprite's texture rectangle to one cell of a columns x rows grid.
    static void devideSpriteUV(engine::Sprite* sprite, int column, int columns, int row, int rows);
    static void addWidthAndMaxHeight(engine::Size& size, engine::Node* node);
};

}  // namespace util
