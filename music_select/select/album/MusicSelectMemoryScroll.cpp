/*
 * Supplies the cells of the memory album and turns a tap on a cell into an event id for the
 * delegate. Cell 0 is a spacer, so list index n stands for album page n - 1. createPageCell tags
 * its scene buttons by slot, and willSelectCell finds the tapped one again through those tags.
 * Pages and the seen state are read from EventManager whenever a cell is built.
 */
#include "music_select/select/album/MusicSelectMemoryScroll.h"

#include <string>

#include "engine/sprites/sprite.h"
#include "music_select/select/album/PopupParts.h"
#include "music_select/story/EventLayer.h"
#include "music_select/story/EventManager.h"

namespace music_select {

using engine::Vec2;

MusicSelectMemoryScroll* MusicSelectMemoryScroll::create(
    const engine::Size& size, MusicSelectMemoryScrollDelegate* delegate) {
    auto* scroll = new MusicSelectMemoryScroll();
    scroll->delegate_ = delegate;
    if (!engine::finishCreate(scroll, scroll->initTableView(size))) {
        return nullptr;
    }
    scroll->reloadData();
    return scroll;
}

// One more than the pages because of the spacer: 8 pages give 9 cells.
int MusicSelectMemoryScroll::getDataNum() {
    return static_cast<int>(EventManager::getInstance()->getMemoryDatas().size()) + 1;
}

float MusicSelectMemoryScroll::getCellSize(int index) {
    return index == 0 ? SPACER_SIZE : CELL_SIZE;
}

engine::Node* MusicSelectMemoryScroll::createCell(int index) {
    if (index == 0) {
        engine::Node* spacer = engine::Node::create();
        spacer->setContentSize(engine::Size(popup_parts::CELL_WIDTH, SPACER_SIZE));
        return spacer;
    }
    return createPageCell(index - 1);
}

// Checks both numbers before reading the page, so a bad page or slot gives the same -1 as an empty
// slot.
int MusicSelectMemoryScroll::slotEvent(int page, int slot) {
    const auto& pages = EventManager::getInstance()->getMemoryDatas();
    if (page < 0 || page >= static_cast<int>(pages.size()) || slot < 0 || slot >= SLOTS) {
        return -1;
    }
    return pages[static_cast<size_t>(page)].eventIds[slot];
}

// A page outside the album gives an empty cell of the normal size rather than null.
engine::Node* MusicSelectMemoryScroll::createPageCell(int page) {
    EventManager* story = EventManager::getInstance();
    const auto& pages = story->getMemoryDatas();
    engine::Node* cell = engine::Node::create();
    cell->setContentSize(engine::Size(popup_parts::CELL_WIDTH, popup_parts::CELL_HEIGHT));
    if (page < 0 || page >= static_cast<int>(pages.size())) {
        return cell;
    }
    const EventManager::S_MEMORY_DATA& data = pages[static_cast<size_t>(page)];
    // The event in the first slot decides the character, and with it the face and colour of the
    // whole page.
    int character = story->getPlayerID(data.eventIds[0]);
    // The number is used as an index into the colour table just below, so anything outside
    // 0..CHARACTER_ID_MAX falls back to 0.
    if (character < 0 || character > EventManager::CHARACTER_ID_MAX) {
        character = 0;
    }
    const engine::Color3B color = EventLayer::CHARACTER_COLORS_DARK[character];
    const float midY = popup_parts::CELL_HEIGHT / 2.f;

    engine::Node* bg = popup_parts::cellBackground(color);
    bg->setPosition(Vec2(popup_parts::CELL_WIDTH / 2.f, midY));
    cell->addChild(bg, 0, TAG_BACKGROUND);
    if (engine::Sprite* face = popup_parts::sprite("face_" + std::to_string(character) + ".png",
                                                   cell, Vec2(45.f, midY), 1, TAG_FACE)) {
        face->setScale(FACE_SCALE);
    }
    if (engine::Sprite* caption =
            popup_parts::sprite("memories_" + std::to_string(data.pageId) + ".png", cell,
                                Vec2(90.f, 75.f), 1, TAG_CAPTION)) {
        // Anchored at its left edge, so captions of different widths all start at x = 90.
        caption->setAnchorPoint(Vec2(0.f, 0.5f));
    }
    for (int i = 0; i < SLOTS; ++i) {
        const int eventId = data.eventIds[i];
        // An empty slot gets no button, but the others keep their places: with only slots 0 and 2
        // filled, the middle stays free.
        if (eventId == -1) {
            continue;
        }
        const EventManager::S_EVENT_DATA* event = story->getEventData(eventId);
        // An event id the story does not know counts as unseen and gets the padlock.
        const bool seen = event && event->shown;
        engine::Node* button =
            popup_parts::roundRect(engine::Size(50.f, 42.f), 9.f, seen ? color : LOCKED_BUTTON);
        // The slots stand 62 apart, at x = 115, 177 and 239. Buttons are 50 wide, so a gap of 12
        // is left between them.
        button->setPosition(Vec2(115.f + 62.f * i, 35.f));
        cell->addChild(button, 2, TAG_BUTTON_FIRST + i);
        const Vec2 centre(25.f, 21.f);
        if (seen) {
            popup_parts::centredNumber(i + 1, popup_parts::NUMBER_WHITE, button, centre, 1);
        } else {
            popup_parts::sprite("unlock.png", button, centre, 1);
        }
    }
    return cell;
}

// The point is compared with the buttons' boxes, which are in the cell's coordinates, so it has to
// be given in those too. A tap on cell 3 that hits the second button asks for slotEvent(2, 1).
void MusicSelectMemoryScroll::willSelectCell(engine::Node* cell, int index, const Vec2& point) {
    if (index < 1 || !delegate_) {
        return;
    }
    for (int i = 0; i < SLOTS; ++i) {
        engine::Node* button = cell->getChildByTag(TAG_BUTTON_FIRST + i);
        if (button && button->getBoundingBox().containsPoint(point)) {
            // Locked buttons are reported as well; it is the delegate that has to turn down an
            // unseen event.
            delegate_->onOpenMemory(this, slotEvent(index - 1, i));
            return;
        }
    }
}

}  // namespace music_select
