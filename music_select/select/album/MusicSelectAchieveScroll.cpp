/*
 * Supplies the cells of the achievement list: cell 0 counts the collected medals, and every later
 * cell describes one present of the story. The table view asks for the number of cells, their size
 * and their nodes, and the answers are read from EventManager at each call, so the list keeps no
 * data of its own. The cell builders are static and need no list, which lets another screen show a
 * single present's cell.
 */
#include "music_select/select/album/MusicSelectAchieveScroll.h"

#include <string>

#include "engine/sprites/sprite.h"
#include "music_select/select/album/PopupParts.h"
#include "util/CommonNumber.h"

namespace music_select {

using engine::Vec2;

const Vec2 MusicSelectAchieveScroll::ACHIEVE_MENU_BELL_IMAGE_POS(192.f, 36.f);
const Vec2 MusicSelectAchieveScroll::ACHIEVE_MENU_BELL_TEXT_POS(189.f, 15.f);
const Vec2 MusicSelectAchieveScroll::ACHIEVE_MENU_TEXT_POS(200.f, 32.f);
const Vec2 MusicSelectAchieveScroll::ACHIEVE_MENU_NUMBER_POS(-21.f, 22.f);

// The data is loaded only once the table view has been set up; a failed setup gives null and loads
// nothing.
MusicSelectAchieveScroll* MusicSelectAchieveScroll::create(const engine::Size& size) {
    auto* scroll = new MusicSelectAchieveScroll();
    if (!engine::finishCreate(scroll, scroll->initTableView(size))) {
        return nullptr;
    }
    scroll->reloadData();
    return scroll;
}

// The extra one is the tally cell, so the list is never empty: 12 presents give 13 cells, and no
// presents still give 1.
int MusicSelectAchieveScroll::getDataNum() {
    return static_cast<int>(EventManager::getInstance()->getPresentDatas().size()) + 1;
}

float MusicSelectAchieveScroll::getCellSize(int) {
    return CELL_SIZE;
}

// List positions run one ahead of the presents: index 1 shows presents[0]. An index past the last
// present gives null.
engine::Node* MusicSelectAchieveScroll::createCell(int index) {
    if (index == 0) {
        return createTallyCell();
    }
    const auto& presents = EventManager::getInstance()->getPresentDatas();
    if (index - 1 >= static_cast<int>(presents.size())) {
        return nullptr;
    }
    return createPresentCell(presents[static_cast<size_t>(index - 1)]);
}

// Lays the cell out in three equal rows centred at 5/6, 3/6 and 1/6 of its height: title, medal
// pictures, counts.
engine::Node* MusicSelectAchieveScroll::createTallyCell() {
    const float w = popup_parts::CELL_WIDTH;
    const float h = popup_parts::CELL_HEIGHT;
    engine::Node* cell = engine::Node::create();
    cell->setContentSize(engine::Size(w, h));
    popup_parts::sprite("text_collected_bells.png", cell, Vec2(w / 2.f, h * 5.f / 6.f), 0,
                        TAG_TALLY_TITLE);
    // MEDALS and KINDS are walked with the same k, so both must keep the same order, or a count
    // would stand under the wrong medal. The child tags follow this order too.
    static const char* const MEDALS[] = {"medal_gold.png", "medal_silver.png", "medal_bronze.png",
                                         "medal_rainbow.png"};
    static const int KINDS[] = {EventManager::MEDAL_GOLD, EventManager::MEDAL_SILVER,
                                EventManager::MEDAL_BRONZE, EventManager::MEDAL_RAINBOW};
    for (int k = 0; k < 4; ++k) {
        // Four medals split the width into fifths: k = 0 stands at w/5 and k = 3 at 4w/5, leaving
        // equal margins at both ends.
        const float x = w * static_cast<float>(k + 1) / 5.f;
        popup_parts::sprite(MEDALS[k], cell, Vec2(x, h * 3.f / 6.f), 0, TAG_TALLY_MEDAL_FIRST + k);
        popup_parts::centredNumber(EventManager::getMedalNum(KINDS[k]), popup_parts::NUMBER_BROWN,
                                   cell, Vec2(x, h / 6.f), 1, TAG_TALLY_COUNT_FIRST + k);
    }
    return cell;
}

// Draws background, status and thumbnail for every present, then branches: a won present and one
// that asks for the tutorial each add a single text picture and return. What is left is a present
// locked behind medals, which gets the medal, the caption, the missing count, the tint and the
// padlock.
engine::Node* MusicSelectAchieveScroll::createPresentCell(
    const EventManager::S_PRESENT_DATA& present) {
    const float w = popup_parts::CELL_WIDTH;
    const float h = popup_parts::CELL_HEIGHT;
    const bool panel = present.presentType == EventManager::PRESENT_PANEL;
    engine::Node* cell = engine::Node::create();
    cell->setContentSize(engine::Size(w, h));
    engine::Node* bg = popup_parts::cellBackground(panel ? PANEL_COLOR : OTHER_COLOR);
    bg->setPosition(Vec2(w / 2.f, h / 2.f));
    cell->addChild(bg, 0, TAG_BACKGROUND);

    popup_parts::sprite("text_status_" + std::to_string(present.albumIndex) + ".png", cell,
                        Vec2(175.f, 74.f), 1, TAG_STATUS);
    const std::string picture =
        (panel ? "panel_thumbnail_" : "BG_thumbnail_") + std::to_string(present.presentId) + ".png";
    const Vec2 picturePos(42.f, h / 2.f);
    engine::Sprite* thumbnail = popup_parts::sprite(picture, cell, picturePos, 1, TAG_PICTURE);
    // The picture may not be there, so the cell has to work without a thumbnail; the tint further
    // down checks for it as well.
    if (thumbnail) {
        thumbnail->setScale(PICTURE_SCALE);
    }
    if (present.got) {
        popup_parts::sprite("text_clear.png", cell, Vec2(165.f, 33.f), 1, TAG_CLEAR);
        return cell;
    }
    // This goal has no medals to count, so it returns before the medal parts. The thumbnail stays
    // untinted and without a padlock.
    if (present.requireType == EventManager::REQUIRE_TUTORIAL) {
        popup_parts::sprite("text_tutorial_clear.png", cell, Vec2(165.f, 30.f), 1, TAG_CLEAR);
        return cell;
    }
    const int remaining = popup_parts::remainingMedals(present.requireType, present.requireCount);
    const std::string medal = popup_parts::medalPicture(present.requireType);
    // An empty name means this kind of goal has no medal picture, and the sprite is skipped; the
    // caption below follows the same rule.
    if (ACHIEVE_MENU_BELL_IMAGE_SHOW && !medal.empty()) {
        popup_parts::sprite(medal, cell, ACHIEVE_MENU_BELL_IMAGE_POS, 3, TAG_MEDAL);
    }
    const std::string caption = popup_parts::achieveTextPicture(present.requireType);
    if (ACHIEVE_MENU_BELL_TEXT_SHOW && !caption.empty()) {
        popup_parts::sprite(caption, cell, ACHIEVE_MENU_BELL_TEXT_POS, 3, TAG_MEDAL_TEXT);
    }
    engine::Node* collect = nullptr;
    if (ACHIEVE_MENU_TEXT_SHOW) {
        collect =
            popup_parts::sprite("text_collect.png", cell, ACHIEVE_MENU_TEXT_POS, 1, TAG_COLLECT);
    }
    if (ACHIEVE_MENU_NUMBER_SHOW) {
        // Without its picture the number still shows, in the cell at the same place.
        engine::Node* holder = collect ? collect : cell;
        const Vec2 at =
            collect ? ACHIEVE_MENU_NUMBER_POS : ACHIEVE_MENU_TEXT_POS + ACHIEVE_MENU_NUMBER_POS;
        popup_parts::centredNumber(remaining, popup_parts::NUMBER_BROWN, holder, at, 1,
                                   TAG_REMAINING);
    }
    if (thumbnail) {
        thumbnail->setColor(popup_parts::LOCKED_TINT);
    }
    // Order 2 puts the padlock over the thumbnail, which has order 1 and the same centre.
    popup_parts::sprite("unlock.png", cell, picturePos, 2, TAG_LOCK);
    return cell;
}

}  // namespace music_select
