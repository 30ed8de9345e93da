/*
 * Binds the wheel of pages to the catalogue. restoreData takes a fresh list of genre ids, and that
 * list decides how many pages there are, which genre each page gets and which genre counts as the
 * centre one, so it changes only together with a rebuild. showGenre merely records a goal and a
 * direction; update then starts the single turns, each after the one before has ended, until the
 * goal stands in the centre. Taps, delete requests and centre changes go on to the delegate and
 * are dropped while there is none.
 */
#include "music_select/select/scroll/MusicSelectScrollLayerImpl.h"

#include <algorithm>

#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/select/scroll/MusicSelectScrollCell.h"

namespace music_select {

MusicSelectScrollLayerImpl* MusicSelectScrollLayerImpl::create(
    const engine::Size& viewSize, MusicSelectScrollLayerImplDelegate* delegate) {
    auto* layer = new MusicSelectScrollLayerImpl();
    return engine::finishCreate(layer, layer->init(viewSize, delegate));
}

bool MusicSelectScrollLayerImpl::init(const engine::Size& viewSize,
                                      MusicSelectScrollLayerImplDelegate* delegate) {
    if (!initWithViewSize(viewSize)) {
        return false;
    }
    delegate_ = delegate;
    return true;
}

std::vector<int> MusicSelectScrollLayerImpl::shownGenreIds() {
    auto* catalogue = ShopMusicsManager::getInstance();
    const std::vector<int>& order = catalogue->getGenreOrder();
    std::vector<int> ids;
    if (catalogue->getGenre(GENRE_ID_MY_MUSIC) &&
        std::find(order.begin(), order.end(), GENRE_ID_MY_MUSIC) == order.end()) {
        ids.push_back(GENRE_ID_MY_MUSIC);
    }
    ids.insert(ids.end(), order.begin(), order.end());
    return ids;
}

int MusicSelectScrollLayerImpl::getCenterGenreId() const {
    if (genreIds_.empty()) {
        return -1;
    }
    return genreIds_[static_cast<size_t>(wrapIndex(getCenterTableIndex()))];
}

void MusicSelectScrollLayerImpl::restoreData() {
    // A jump still on its way was planned on the old list, so it is dropped. The new list must be
    // in place before the base class rebuilds, since numberOfTables() and createCellAtIndex() read
    // it.
    pendingGenre_ = -1;
    genreIds_ = shownGenreIds();
    MusicSelectScrollLayer::restoreData();
    if (delegate_ && !genreIds_.empty()) {
        delegate_->updateCenterGange(this, getCenterGenreId(), 1.f, CELL_TYPE_CENTER);
    }
}

MusicSelectScrollCell* MusicSelectScrollLayerImpl::createCellAtIndex(int index) {
    if (genreIds_.empty()) {
        return nullptr;
    }
    const int i = wrapIndex(index);
    return MusicSelectScrollCell::create(this, genreIds_[static_cast<size_t>(i)],
                                         genreIds_[static_cast<size_t>(wrapIndex(i - 1))],
                                         genreIds_[static_cast<size_t>(wrapIndex(i + 1))]);
}

void MusicSelectScrollLayerImpl::willRotateTo(MusicSelectScrollCell* cell, int cellType) {
    if (!delegate_ || genreIds_.empty()) {
        return;
    }
    // Without a page the genre comes from the list, one step from the centre index; this counts on
    // that index not having moved yet.
    const int step = cellType == CELL_TYPE_LEFT ? -1 : 1;
    const int genre = cell
                          ? cell->getGenreId()
                          : genreIds_[static_cast<size_t>(wrapIndex(getCenterTableIndex() + step))];
    delegate_->updateCenterGange(this, genre, 1.f, cellType);
}

void MusicSelectScrollLayerImpl::showGenre(int genreId) {
    auto it = std::find(genreIds_.begin(), genreIds_.end(), genreId);
    if (it == genreIds_.end()) {
        return;
    }
    const int n = static_cast<int>(genreIds_.size());
    const int target = static_cast<int>(it - genreIds_.begin());
    const int centre = wrapIndex(getCenterTableIndex());
    // Steps to the target each way round; adding n keeps the difference from going negative. With
    // 5 genres, centre 4 and target 1, forward is 2 and backward is 3, so the wheel turns right. A
    // tie also goes right.
    const int forward = (target - centre + n) % n;
    const int backward = (centre - target + n) % n;
    // Asking for the genre already in the centre cancels an earlier jump.
    if (forward == 0) {
        pendingGenre_ = -1;
        return;
    }
    pendingGenre_ = genreId;
    pendingDirection_ = backward < forward ? CELL_TYPE_LEFT : CELL_TYPE_RIGHT;
}

void MusicSelectScrollLayerImpl::update(float dt) {
    MusicSelectScrollLayer::update(dt);
    // The base class's isRotating() is named explicitly: the override stays true while a genre is
    // pending and would keep the next turn from ever starting.
    if (pendingGenre_ < 0 || MusicSelectScrollLayer::isRotating()) {
        return;
    }
    if (getCenterGenreId() == pendingGenre_ || genreIds_.empty()) {
        pendingGenre_ = -1;
        return;
    }
    setRotateType(pendingDirection_);
    // setRotateType() returns nothing, so whether the turn began is read back here.
    if (!MusicSelectScrollLayer::isRotating()) {
        // The wheel cannot turn (no side pages): give up rather than wait.
        pendingGenre_ = -1;
    }
}

void MusicSelectScrollLayerImpl::selectedMusicIndex(MusicWindowCell* cell, int row, int column,
                                                    int musicId, int stamp) {
    if (delegate_) {
        delegate_->musicSelectScrollSelectedMusicIndex(this, cell, row, column, musicId, stamp);
    }
}

void MusicSelectScrollLayerImpl::deleteRequestMusicIndex(int row, int musicId,
                                                         MusicWindowCell* cell) {
    if (delegate_) {
        delegate_->musicSelectScrollDeleteRequestMusicIndex(this, row, musicId, cell);
    }
}

}  // namespace music_select
