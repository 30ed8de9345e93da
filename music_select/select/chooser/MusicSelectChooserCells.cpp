/*
 * Builds a selectable item as a node with a frame, a thumbnail and, if needed, a lock, found again
 * later by their tags. Pads and backgrounds share one implementation, and background_ decides
 * which manager is asked. The cell registers with that manager while it is being initialised and
 * deregisters in its destructor; in between, selection notifications lead to updateFrame, which
 * compares the manager's selected id with the cell's own.
 */
#include "music_select/select/chooser/MusicSelectChooserCells.h"

#include <string>

#include "engine/sprites/sprite.h"
#include "music_select/select/album/PopupParts.h"

namespace music_select {

using engine::Vec2;

const engine::Size MusicSelectPanelCell::CELL_SIZE(115.f, 115.f);
const engine::Size MusicSelectBackgroundCell::CELL_SIZE(115.f, 150.f);

MusicSelectPanelCell* MusicSelectPanelCell::create(int id) {
    auto* cell = new MusicSelectPanelCell();
    return engine::finishCreate(cell, cell->initItem(id, false, CELL_SIZE));
}

MusicSelectBackgroundCell* MusicSelectBackgroundCell::create(int id) {
    auto* cell = new MusicSelectBackgroundCell();
    return engine::finishCreate(cell, cell->initItem(id, true, CELL_SIZE));
}

bool MusicSelectItemCell::initItem(int id, bool background, const engine::Size& size) {
    if (!engine::Node::init()) {
        return false;
    }
    id_ = id;
    // Stored before the cell registers, because the destructor uses it to pick the manager to
    // deregister from.
    background_ = background;
    setContentSize(size);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const Vec2 centre(size.width / 2.f, size.height / 2.f);

    // The frame fills the whole cell at the lowest z-order, so the thumbnail covers its middle and
    // the rest shows as a border.
    engine::Node* frame = popup_parts::roundRect(size, FRAME_CORNER, FRAME_COLOR);
    frame->setPosition(centre);
    addChild(frame, 0, TAG_FRAME);

    bool unlocked = false;
    std::string picture;
    if (background) {
        const S_BACKGROUND* e = BackgroundManager::getInstance()->getBackground(id);
        // An id the manager does not know gives a null entry and is treated as locked.
        unlocked = e && e->unlocked;
        picture = BackgroundManager::getInstance()->getImageFilename(id);
        BackgroundManager::getInstance()->addObserver(
            this, static_cast<BackgroundManager::Callback>(
                      &MusicSelectItemCell::onBackgroundNotification));
    } else {
        const S_PANEL* e = PanelManager::getInstance()->getPanel(id);
        unlocked = e && e->unlocked;
        // Pad thumbnails are named by id, so id 7 uses panel_thumbnail_7.png, while a background's
        // file name comes from its manager.
        picture = "panel_thumbnail_" + std::to_string(id) + ".png";
        PanelManager::getInstance()->addObserver(
            this, static_cast<PanelManager::Callback>(&MusicSelectItemCell::onPanelNotification));
    }
    // Set only once a manager holds this cell; if Node::init fails, the destructor has nothing to
    // undo.
    observing_ = true;
    engine::Sprite* thumbnail = popup_parts::sprite(picture, this, centre, 1, TAG_THUMBNAIL);
    if (thumbnail) {
        thumbnail->setScale(THUMBNAIL_SCALE);
    }
    if (!unlocked) {
        if (thumbnail) {
            thumbnail->setColor(popup_parts::LOCKED_TINT);
        }
        if (engine::Sprite* lock = popup_parts::sprite("unlock.png", this, centre, 2, TAG_LOCK)) {
            lock->setScale(LOCK_SCALE);
        }
    }
    // The frame was added regardless of the selection, so this first call hides it on the cells
    // that are not selected.
    updateFrame();
    return true;
}

// The manager was given a bare pointer to this cell, so it must be told to drop it before the cell
// is gone, or a later notification would reach a destroyed object.
MusicSelectItemCell::~MusicSelectItemCell() {
    if (!observing_) {
        return;
    }
    if (background_) {
        BackgroundManager::getInstance()->deleteObserver(this);
    } else {
        PanelManager::getInstance()->deleteObserver(this);
    }
}

bool MusicSelectItemCell::isFrameVisible() const {
    const engine::Node* frame = getChildByTag(TAG_FRAME);
    return frame && frame->isVisible();
}

void MusicSelectItemCell::updateFrame() {
    const int selected = background_ ? BackgroundManager::getInstance()->getSelectedID()
                                     : PanelManager::getInstance()->getSelectedID();
    if (engine::Node* frame = getChildByTag(TAG_FRAME)) {
        // The cell losing the selection and the one gaining it both run this, so the frame moves
        // without either knowing the other.
        frame->setVisible(selected == id_);
    }
    // An item won while the list is up (a finished download) loses its lock.
    if (engine::Node* lock = getChildByTag(TAG_LOCK)) {
        const bool unlocked = background_
                                  ? (BackgroundManager::getInstance()->getBackground(id_) &&
                                     BackgroundManager::getInstance()->getBackground(id_)->unlocked)
                                  : (PanelManager::getInstance()->getPanel(id_) &&
                                     PanelManager::getInstance()->getPanel(id_)->unlocked);
        if (unlocked) {
            // Removing the lock also makes isLocked return false, and later calls skip this block
            // because the tag is no longer found.
            lock->removeFromParent();
            if (engine::Node* thumbnail = getChildByTag(TAG_THUMBNAIL)) {
                thumbnail->setColor(engine::Color3B(255, 255, 255));
            }
        }
    }
}

int MusicSelectItemCell::onPanelNotification(PanelManager*, PanelManager::NOTIFICATION_TYPE type) {
    if (type == PanelManager::NOTIFICATION_CHANGE_SELECT) {
        // Other notification types are ignored, so the frame and lock are refreshed only when the
        // selection changes.
        updateFrame();
    }
    return 0;
}

int MusicSelectItemCell::onBackgroundNotification(BackgroundManager*,
                                                  BackgroundManager::NOTIFICATION_TYPE type) {
    if (type == BackgroundManager::NOTIFICATION_CHANGE_SELECT) {
        updateFrame();
    }
    return 0;
}

}  // namespace music_select
