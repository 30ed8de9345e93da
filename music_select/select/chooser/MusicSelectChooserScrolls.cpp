/*
 * Shows the pads or backgrounds known to their manager as a scrolling list with two items to a
 * row. The base scroll handles rows and taps, and the two concrete scrolls supply the ids, the
 * item cells and the answer to a tap. A tap goes from willSelectCell to selectItem and on to
 * choose, which either stores the selection in the manager or gives the reason, which is passed to
 * the delegate.
 */
#include "music_select/select/chooser/MusicSelectChooserScrolls.h"

#include "music_select/select/chooser/MusicSelectChooserCells.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"

namespace music_select {

using engine::Vec2;

int MusicSelectItemScroll::getDataNum() {
    // Rounds up so that an odd last item gets a row of its own: 5 items make 3 rows, and 0 items
    // make none.
    return (static_cast<int>(itemIds().size()) + 1) / 2;
}

engine::Node* MusicSelectItemScroll::createCell(int index) {
    const std::vector<int> ids = itemIds();
    const float w = getContentSize().width;
    const float h = getCellSize(index);
    engine::Node* row = engine::Node::create();
    row->setContentSize(engine::Size(w, h));
    for (int k = 0; k < 2; ++k) {
        // Row 1 holds items 2 and 3. With 5 items, row 2 holds item 4 and stops at 5, leaving its
        // right half empty.
        const size_t item = static_cast<size_t>(2 * index + k);
        if (item >= ids.size()) {
            break;
        }
        if (engine::Node* cell = createItem(ids[item])) {
            cell->setPosition(Vec2(w * (k == 0 ? 0.25f : 0.75f), h / 2.f));
            row->addChild(cell, 0, k == 0 ? TAG_LEFT : TAG_RIGHT);
        }
    }
    return row;
}

void MusicSelectItemScroll::willSelectCell(engine::Node* cell, int index, const Vec2& point) {
    // The ids are read afresh, not remembered from createCell, so the manager's entries must keep
    // their order while the rows are shown; after a change, reloadData is needed to match them
    // again.
    const std::vector<int> ids = itemIds();
    const int item = itemIndex(index, point.x, cell->getContentSize().width);
    // The empty half of an odd last row has no item, so the index is checked before the sound
    // plays.
    if (item < 0 || item >= static_cast<int>(ids.size())) {
        return;
    }
    // Played before the outcome is known, so locked items and those not yet downloaded sound the
    // same as a chosen one.
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_DECIDE);
    selectItem(ids[static_cast<size_t>(item)]);
}

namespace {

// Keeps the order of the manager's entries, which thereby becomes the order on screen.
template <class Manager>
std::vector<int> entryIds(Manager* manager) {
    std::vector<int> ids;
    for (const auto& e : manager->getEntries()) {
        ids.push_back(e.id);
    }
    return ids;
}

enum class CHOICE { NONE, CHOSEN, NOT_DOWNLOADED, LOCKED };

// A won item whose files are here is chosen (the manager stores it); a won
// one without them and a locked one only say why not.
template <class Manager, class Entry>
CHOICE choose(Manager* manager, const Entry* entry, int id) {
    if (!entry) {
        return CHOICE::NONE;
    }
    // The files are looked for only when the item is unlocked, so a locked item reports LOCKED
    // whether or not they are present.
    if (entry->unlocked && manager->isResourceExist(id)) {
        manager->setSelect(id);
        return CHOICE::CHOSEN;
    }
    return entry->unlocked ? CHOICE::NOT_DOWNLOADED : CHOICE::LOCKED;
}

}  // namespace

MusicSelectPanelScroll* MusicSelectPanelScroll::create(const engine::Size& size,
                                                       MusicSelectPanelScrollDelegate* delegate) {
    auto* scroll = new MusicSelectPanelScroll();
    scroll->delegate_ = delegate;
    if (!engine::finishCreate(scroll, scroll->initTableView(size))) {
        return nullptr;
    }
    // Has to follow initTableView, which creates the container, and it calls the overrides of this
    // class to count and build the rows.
    scroll->reloadData();
    return scroll;
}

std::vector<int> MusicSelectPanelScroll::itemIds() const {
    return entryIds(PanelManager::getInstance());
}

engine::Node* MusicSelectPanelScroll::createItem(int id) {
    return MusicSelectPanelCell::create(id);
}

void MusicSelectPanelScroll::selectItem(int id) {
    PanelManager* manager = PanelManager::getInstance();
    const S_PANEL* entry = manager->getPanel(id);
    // Runs before the delegate is checked, so an available item is selected even when there is no
    // delegate.
    const CHOICE choice = choose(manager, entry, id);
    if (!delegate_) {
        return;
    }
    if (choice == CHOICE::NOT_DOWNLOADED) {
        delegate_->panelScrollConfirmNotDownloaded(this);
    } else if (choice == CHOICE::LOCKED) {
        // LOCKED is returned only for an entry that exists, so storyIndex can be read without
        // another null check.
        delegate_->panelScrollConfirmLocked(this, entry->storyIndex);
    }
}

MusicSelectBackgroundScroll* MusicSelectBackgroundScroll::create(
    const engine::Size& size, MusicSelectBackgroundScrollDelegate* delegate) {
    auto* scroll = new MusicSelectBackgroundScroll();
    // The pointer is kept for later taps, so the delegate must still exist whenever one arrives;
    // null is allowed and just silences the messages.
    scroll->delegate_ = delegate;
    if (!engine::finishCreate(scroll, scroll->initTableView(size))) {
        return nullptr;
    }
    scroll->reloadData();
    return scroll;
}

std::vector<int> MusicSelectBackgroundScroll::itemIds() const {
    return entryIds(BackgroundManager::getInstance());
}

engine::Node* MusicSelectBackgroundScroll::createItem(int id) {
    return MusicSelectBackgroundCell::create(id);
}

void MusicSelectBackgroundScroll::selectItem(int id) {
    // The manager also chooses the background's character.
    BackgroundManager* manager = BackgroundManager::getInstance();
    const S_BACKGROUND* entry = manager->getBackground(id);
    const CHOICE choice = choose(manager, entry, id);
    if (!delegate_) {
        return;
    }
    // CHOSEN and NONE send nothing to the delegate; after a choice, the cells learn of it from the
    // manager's own notification.
    if (choice == CHOICE::NOT_DOWNLOADED) {
        delegate_->backgroundScrollConfirmNotDownloaded(this);
    } else if (choice == CHOICE::LOCKED) {
        delegate_->backgroundScrollConfirmLocked(this, entry->storyIndex);
    }
}

}  // namespace music_select
