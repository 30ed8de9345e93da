#pragma once
// A sprite showing text in a system font. The text is rendered white at the
// director's content scale factor (sharp on 2x and 4x screens) and tinted by
// the sprite colour; the content size is in points. Without dimensions the
// label is as large as its text; with a width it wraps inside it; with a
// height too it is a fixed box in which the text is aligned.

#include <string>

#include "engine/label/text_layout.h"
#include "engine/label/text_renderer.h"
#include "engine/sprites/sprite.h"

namespace engine {

class Label : public Sprite {
public:
    // Null when no font can be opened at all.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    virtual bool initWithSystemFont(const std::string& text, const std::string& fontName,
                                    float fontSize, const Size& dimensions,
                                    TextHAlignment hAlignment, TextVAlignment vAlignment);

    // Each setter re-renders only when the value changes.
    void setString(const std::string& text);
    const std::string& getString() const { return definition_.text; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return definition_.fontName; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return definition_.fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return definition_.dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return definition_.hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return definition_.vAlignment; }
    size_t getStringNumLines() const { return lineCount_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Label() = default;
    // Renders the text into a new texture; false when no font could be used.
    bool updateTexture();

private:
    // Stores value into a field of the definition and re-renders when it changed.
    template <typename T>
    void change(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            updateTexture();
        }
    }

    TextDefinition definition_;
    size_t lineCount_ = 0;
};

}  // namespace engine
