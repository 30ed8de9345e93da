/*
 * Keeps a list of instrument ids and a row node with one child per id, tagged with its index, so
 * index, id and node always correspond. Moving the row changes centre_ and lets layout place
 * everything from it. Touches are judged when they end: a long sideways move steps by one,
 * anything shorter is tested as a tap. The owner learns of results through two listeners, set
 * after creation.
 */
#include "music_select/select/detail/MusicDetailInstrumentChooser.h"

#include <cmath>
#include <string>

#include "engine/actions/actions.h"
#include "engine/label/label.h"
#include "engine/platform/file_utils.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;

namespace {

// Serves as the height of the row, the size of an empty slot and the width within which a tap
// counts.
const float SLOT_SIZE = 80.f;

// The instrument's picture from its sheet, or its number when the sheet is
// not there.
engine::Node* slotPicture(int id) {
    engine::Node* picture = nullptr;
    if (id >= 0) {
        if (InstrumentModel* model = InstrumentManager::getInstance()->getInstrument(id)) {
            auto* files = engine::FileUtils::getInstance();
            // The frames have to be in the cache before the sprite is asked for by name below.
            if (files->isFileExist(model->getPlistFileName())) {
                engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                    model->getPlistFileName());
            }
            picture = util::UI_Macro::createSprite(model->getImageFileName());
        }
    }
    if (!picture) {
        // The random slot (-1) becomes "?", while id 12 without a picture becomes "12".
        const std::string text = id < 0 ? "?" : std::to_string(id);
        picture = engine::Label::createWithSystemFont(text, "Helvetica-Bold", 40.f);
        if (picture) {
            picture->setColor(engine::Color3B(120, 80, 40));
        }
    }
    // Last resort, an empty node: layout uses the child of each index unchecked, so no slot may be
    // left without one.
    if (!picture) {
        picture = engine::Node::create();
        picture->setContentSize(engine::Size(SLOT_SIZE, SLOT_SIZE));
        picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    return picture;
}

}  // namespace

MusicDetailInstrumentChooser* MusicDetailInstrumentChooser::create(float width) {
    auto* chooser = new MusicDetailInstrumentChooser();
    return engine::finishCreate(chooser, chooser->initWithWidth(width));
}

bool MusicDetailInstrumentChooser::initWithWidth(float width) {
    if (!engine::Layer::init()) {
        return false;
    }
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(engine::Size(width, SLOT_SIZE + 8.f));
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(DIALOG_TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    // Random goes in first, at index 0, which is also the starting value of centre_.
    ids_.push_back(-1);
    InstrumentManager* instruments = InstrumentManager::getInstance();
    for (const int id : instruments->getIDList()) {
        InstrumentModel* model = instruments->getInstrument(id);
        if (model && model->isInstalledAnyVersion()) {
            ids_.push_back(id);
        }
    }
    row_ = engine::Node::create();
    addChild(row_);
    for (size_t i = 0; i < ids_.size(); ++i) {
        engine::Node* picture = slotPicture(ids_[i]);
        row_->addChild(picture, 0, static_cast<int>(i));
    }
    // Places the slots without reporting a centred one; no listener can be set yet at this point.
    layout(false);
    return true;
}

engine::Node* MusicDetailInstrumentChooser::slotNode(int index) const {
    return row_->getChildByTag(index);
}

// Shifts the row so that the centred slot lands in the middle. With a width of 300 and slot 2
// centred, the row goes to 150 - 172 = -22, and the slot at 172 within it appears at 150.
void MusicDetailInstrumentChooser::layout(bool animated) {
    const engine::Size& size = getContentSize();
    const Vec2 rowAt(size.width / 2.f - SLOT_SPACING * static_cast<float>(centre_),
                     size.height / 2.f);
    // A new swipe may come during a move. Targets are worked out from centre_ and not from the
    // present position, so stopping halfway loses nothing.
    row_->stopAllActions();
    if (animated) {
        row_->runAction(engine::EaseOut::create(engine::MoveTo::create(MOVE_TIME, rowAt), 2.f));
    } else {
        row_->setPosition(rowAt);
    }
    for (size_t i = 0; i < ids_.size(); ++i) {
        engine::Node* slot = slotNode(static_cast<int>(i));
        slot->setPosition(Vec2(SLOT_SPACING * static_cast<float>(i), 0.f));
        const int offset = static_cast<int>(i) - centre_;
        // Only the centre and its two neighbours fit inside the detail.
        slot->setVisible(offset >= -1 && offset <= 1);
        const float scale = offset == 0 ? 1.f : SIDE_SCALE;
        slot->stopAllActions();
        if (animated) {
            slot->runAction(engine::ScaleTo::create(MOVE_TIME, scale));
        } else {
            slot->setScale(scale);
        }
    }
}

// An index outside the list is ignored, so a swipe past either end does nothing and doesn't wrap.
// The listener is called after centre_ has changed, and not when the slot was already there.
void MusicDetailInstrumentChooser::centreIndex(int index) {
    if (index < 0 || index >= static_cast<int>(ids_.size()) || index == centre_) {
        return;
    }
    centre_ = index;
    layout(true);
    if (onCentered_) {
        onCentered_(ids_[static_cast<size_t>(index)], slotNode(index));
    }
}

bool MusicDetailInstrumentChooser::contains(engine::Touch* touch) const {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const engine::Size& size = getContentSize();
    return p.x >= 0.f && p.y >= 0.f && p.x <= size.width && p.y <= size.height;
}

// Only touches on the visible row are claimed; others are left for whatever lies below.
bool MusicDetailInstrumentChooser::onTouchBegan(engine::Touch* touch, engine::Event*) {
    return isVisible() && contains(touch);
}

void MusicDetailInstrumentChooser::onTouchEnded(engine::Touch* touch, engine::Event*) {
    const float dx = touch->getLocation().x - touch->getStartLocation().x;
    if (std::fabs(dx) >= SWIPE_DISTANCE) {
        // Finger to the left brings the next slot in from the right.
        centreIndex(centre_ + (dx < 0.f ? 1 : -1));
        return;
    }
    // Measured in the row's own space, where slot i is centred at 86 times i. At x 190 the nearest
    // slot is 2 and the distance 18, a hit; at 130 it is also 2, but 42 away and over the limit of
    // 40, so the tap falls in the gap.
    const Vec2 p = row_->convertToNodeSpace(touch->getLocation());
    const int index = static_cast<int>(std::lround(p.x / SLOT_SPACING));
    if (index < 0 || index >= static_cast<int>(ids_.size()) ||
        std::fabs(p.x - SLOT_SPACING * static_cast<float>(index)) > SLOT_SIZE / 2.f) {
        return;
    }
    // Reported before the centring and also for the slot already in the centre, so a tap there can
    // still start a preview.
    if (onSelected_) {
        onSelected_(ids_[static_cast<size_t>(index)], slotNode(index));
    }
    centreIndex(index);
}

}  // namespace music_select
