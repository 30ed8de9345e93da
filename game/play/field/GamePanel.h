#pragma once
// One pad of the play field: the pad picture of the current note or result
// frame (child tag 2) and, in performance mode, the fading result badge
// (child tag 3). The music sheet drives it once per frame through updateView.

#include "engine/scene/layer.h"

namespace engine {
class Sprite;
}

namespace game {

class GamePanel : public engine::Layer {
public:
    enum PANEL_TYPE {
        PANEL_TYPE_NONE = 0,
        PANEL_TYPE_NOTE = 1,
        PANEL_TYPE_OK = 2,
        PANEL_TYPE_GOOD = 3,
        PANEL_TYPE_VERY_GOOD = 4,
    };
    static constexpr int NOTE_ANIMATION_NUM_NORMAL = 25;
    static constexpr int NOTE_ANIMATION_NUM_RESULT = 10;
    static constexpr int TAG_PANEL = 2;
    static constexpr int TAG_BADGE = 3;

    static float getDefaultSize() { return 80.0f; }
    // Pad scale for a grid of n columns.
    static float getScaleByTapNum(int n);

    // Sized for GameStatus' grid columns.
    static GamePanel* create(int panelId);
    // Sized to size points.
    static GamePanel* create(int panelId, float size);
    bool initWithScale(int panelId, float scale);

    void updateView(int type, int side, int frame, bool flipped, int d = 0, int e = 1, int f = 0,
                    int g = 1);

    int getPanelId() const { return panelId_; }
    int getType() const { return type_; }
    int getSide() const { return side_; }
    int getFrame() const { return frame_; }
    bool isFlipped() const { return flipped_; }
    float getBaseScale() const { return baseScale_; }
    // The picture name of the last shown pad frame (empty when hidden).
    const std::string& getImageName() const { return imageName_; }
    engine::Sprite* getPanelSprite() const { return panel_; }
    engine::Sprite* getBadgeSprite() const { return badge_; }

    // "panel_%d_%s%s_%d%s.png"
    static std::string panelImageName(int panelId, int side, int type, int frame, bool back);

protected:
    GamePanel() = default;

private:
    void updateBadge();

    int panelId_ = 0;
    int type_ = PANEL_TYPE_NONE;
    int side_ = -1;
    int frame_ = -1;
    bool flipped_ = false;
    int d_ = 0, e_ = 1, f_ = 0, g_ = 1;
    int badgeIndex_ = 5;
    float baseScale_ = 1.0f;
    std::string imageName_;
    engine::Sprite* panel_ = nullptr;  // child
    engine::Sprite* badge_ = nullptr;  // child
};

}  // namespace game
