/*
 * Stacks cells of unequal height in a container node and scrolls by moving that container under a
 * clip layer. initTableView has to run before reloadData, which fills the container made there. A
 * touch goes through began, moved and ended, which share touching_, dragging_ and velocity_; on
 * release it can become a coast, a long tap or a selection. update either times the held finger or
 * carries the coast on, never both in one call.
 */
#include "music_select/select/album/MusicSelectTableView.h"

#include <algorithm>
#include <cmath>

#include "draw/ScissorLayer.h"
#include "engine/input/touch.h"

namespace music_select {

using engine::Vec2;

bool MusicSelectTableView::initTableView(const engine::Size& size) {
    if (!engine::Layer::init()) {
        return false;
    }
    setContentSize(size);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.f));
    clip_ = draw::ScissorLayer::create();
    clip_->setContentSize(size);
    clip_->clipping = true;
    addChild(clip_, TAG_CLIP, TAG_CLIP);
    container_ = engine::Node::create();
    container_->setContentSize(size);
    clip_->addChild(container_, TAG_CONTAINER, TAG_CONTAINER);

    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void MusicSelectTableView::reloadData() {
    container_->removeAllChildren();
    cells_.clear();
    tops_.clear();
    total_ = 0.f;
    const int count = std::max(0, getDataNum());
    // All tops are laid out before a cell is placed, since cellCentre needs the next cell's top or
    // the final total_. Heights 50 and 70 give tops 0 and 50 and a total of 120.
    for (int i = 0; i < count; ++i) {
        tops_.push_back(total_);
        total_ += getCellSize(i);
    }
    for (int i = 0; i < count; ++i) {
        engine::Node* cell = createCell(i);
        // An empty node stands in for a null cell so that cells_ and tops_ keep the same indices.
        if (!cell) {
            cell = engine::Node::create();
        }
        cell->ignoreAnchorPointForPosition(false);
        cell->setAnchorPoint(Vec2(0.5f, 0.5f));
        cell->setPosition(cellCentre(i));
        container_->addChild(cell, 0, TAG_CELL_FIRST + i);
        cells_.push_back(cell);
    }
    coasting_ = false;
    velocity_ = 0.f;
    setOffset(0.f);
}

Vec2 MusicSelectTableView::cellCentre(int index) const {
    if (index < 0 || index >= static_cast<int>(tops_.size())) {
        return Vec2();
    }
    // The next top, or total_ for the last cell, is this cell's lower edge. In a view 300 high, a
    // cell from 90 to 180 has its centre at y = 300 - (90 + 45) = 165.
    const float next = index + 1 < static_cast<int>(tops_.size()) ? tops_[index + 1] : total_;
    const float half = (next - tops_[index]) / 2.f;
    return Vec2(getContentSize().width / 2.f, getContentSize().height - (tops_[index] + half));
}

engine::Node* MusicSelectTableView::getCell(int index) const {
    return index >= 0 && index < static_cast<int>(cells_.size()) ? cells_[index] : nullptr;
}

float MusicSelectTableView::getMaxOffset() const {
    // A list shorter than the view gives 0, which pins it to the top and keeps the bounds passed
    // to std::clamp in order.
    return std::max(0.f, total_ - getContentSize().height);
}

void MusicSelectTableView::setOffset(float offset) {
    offset_ = offset;
    container_->setPosition(Vec2(0.f, offset_));
}

void MusicSelectTableView::clampOffset() {
    setOffset(std::clamp(offset_, 0.f, getMaxOffset()));
}

int MusicSelectTableView::cellIndexAt(const Vec2& viewPoint) const {
    // Distance from the view's top in list coordinates.
    const float fromTop = getContentSize().height - viewPoint.y + offset_;
    for (size_t i = 0; i < tops_.size(); ++i) {
        const float next = i + 1 < tops_.size() ? tops_[i + 1] : total_;
        // The range is half-open, so a point on a shared edge belongs to the lower cell alone.
        // With height 300, offset 50 and y 280, fromTop is 70, inside a first cell 90 tall.
        if (fromTop >= tops_[i] && fromTop < next) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool MusicSelectTableView::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (touching_ || !isVisible()) {
        return false;
    }
    // A node's own flag says nothing about its ancestors, so the whole chain is checked; a list in
    // a hidden parent would otherwise claim touches.
    for (const engine::Node* n = getParent(); n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const engine::Size& size = getContentSize();
    if (p.x < 0.f || p.y < 0.f || p.x > size.width || p.y > size.height) {
        return false;
    }
    touching_ = true;
    dragging_ = false;
    coasting_ = false;
    velocity_ = 0.f;
    held_ = 0.f;
    touchStart_ = touch->getLocation();
    return true;
}

void MusicSelectTableView::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!touching_) {
        return;
    }
    if (!dragging_) {
        const Vec2 moved = touch->getLocation() - touchStart_;
        if (std::hypot(moved.x, moved.y) <= DRAG_THRESHOLD) {
            return;
        }
        dragging_ = true;
    }
    // Movement is measured in the view's own space (the pop-ups may scale it).
    const float dy = convertToNodeSpace(touch->getLocation()).y -
                     convertToNodeSpace(touch->getPreviousLocation()).y;
    velocity_ = dy;
    setOffset(std::clamp(offset_ + dy, 0.f, getMaxOffset()));
}

void MusicSelectTableView::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!touching_) {
        return;
    }
    touching_ = false;
    if (dragging_) {
        dragging_ = false;
        coasting_ = std::fabs(velocity_) > COAST_STOP_SPEED;
        if (coasting_) {
            didAnimatedScroll();
        }
        return;
    }
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const int index = cellIndexAt(p);
    engine::Node* cell = getCell(index);
    if (!cell) {
        return;
    }
    // held_ grows only in update while the finger is down, and a touch that dragged has already
    // returned above.
    if (held_ > LONG_TAP_TIME && canLongTap(index)) {
        didLongTap(cell, index);
        return;
    }
    willSelectCell(cell, index, cell->convertToNodeSpace(touch->getLocation()));
}

void MusicSelectTableView::onTouchCancelled(engine::Touch*, engine::Event*) {
    touching_ = false;
    dragging_ = false;
}

void MusicSelectTableView::update(float dt) {
    if (touching_) {
        held_ += dt;
        return;
    }
    if (!coasting_) {
        return;
    }
    // velocity_ is a distance per update, so dt plays no part. From 10, the decay brings it to the
    // stop speed after 45 updates.
    const float next = offset_ + velocity_;
    velocity_ *= COAST_DECAY;
    const bool atLimit = next <= 0.f || next >= getMaxOffset();
    // This step may overshoot a limit; clampOffset pulls it back within the same call.
    setOffset(next);
    if (atLimit || std::fabs(velocity_) <= COAST_STOP_SPEED) {
        coasting_ = false;
        velocity_ = 0.f;
        clampOffset();
    }
}

}  // namespace music_select
