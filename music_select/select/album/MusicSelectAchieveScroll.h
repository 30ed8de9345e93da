#pragma once
// The achievement list: first the medals collected so far, then one cell per
// present of the story telling whether it has been won and, if not, how many
// medals of which kind are still missing.

#include "engine/base/types.h"
#include "music_select/select/album/MusicSelectTableView.h"
#include "music_select/story/EventManager.h"

namespace music_select {

class MusicSelectAchieveScroll : public MusicSelectTableView {
public:
    // Children of a present cell.
    enum CELL_TAG {
        TAG_BACKGROUND = 1,
        TAG_PICTURE = 2,
        TAG_LOCK = 3,
        TAG_STATUS = 4,
        TAG_CLEAR = 5,
        TAG_MEDAL = 6,
        TAG_MEDAL_TEXT = 7,
        TAG_COLLECT = 8,
        TAG_REMAINING = 9,  // the number, a child of the "collect" picture
    };
    // Children of the tally cell: medal k (0 gold .. 3 rainbow) and its count.
    enum TALLY_TAG { TAG_TALLY_TITLE = 1, TAG_TALLY_MEDAL_FIRST = 10, TAG_TALLY_COUNT_FIRST = 20 };

    static const engine::Vec2 ACHIEVE_MENU_BELL_IMAGE_POS;
    static const engine::Vec2 ACHIEVE_MENU_BELL_TEXT_POS;
    static const engine::Vec2 ACHIEVE_MENU_TEXT_POS;
    static const engine::Vec2 ACHIEVE_MENU_NUMBER_POS;  // relative to the "collect" picture
    static constexpr bool ACHIEVE_MENU_BELL_IMAGE_SHOW = true;
    static constexpr bool ACHIEVE_MENU_BELL_TEXT_SHOW = true;
    static constexpr bool ACHIEVE_MENU_TEXT_SHOW = true;
    static constexpr bool ACHIEVE_MENU_NUMBER_SHOW = true;
    static constexpr engine::Color3B PANEL_COLOR{100, 200, 60};
    static constexpr engine::Color3B OTHER_COLOR{180, 100, 220};
    static constexpr float CELL_SIZE = 100.f;
    static constexpr float PICTURE_SCALE = 5.f / 9.f;

    static MusicSelectAchieveScroll* create(const engine::Size& size);

    int getDataNum() override;
    float getCellSize(int index) override;
    engine::Node* createCell(int index) override;
    void willSelectCell(engine::Node* cell, int index, const engine::Vec2& point) override {}

    // The medals collected, by kind.
    static engine::Node* createTallyCell();
    // One present's cell (the present pop-up shows it too).
    static engine::Node* createPresentCell(const EventManager::S_PRESENT_DATA& present);

private:
    MusicSelectAchieveScroll() = default;
};

}  // namespace music_select
