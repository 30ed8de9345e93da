#include "music_select/select/scroll/MusicSelectScrollLayerImpl.h"

#include <vector>

#include "music_select/catalogue/ShopMusicsManager.h"

namespace music_select {

int MusicSelectScrollLayerImpl::centerIndex_ = 0;

namespace {
std::vector<int> shownGenres() {
    std::vector<int> genres{GENRE_ID_MY_MUSIC};
    for (int id : ShopMusicsManager::getInstance()->getGenreOrder()) {
        genres.push_back(id);
    }
    return genres;
}
}  // namespace

MusicSelectScrollLayerImpl* MusicSelectScrollLayerImpl::create(
    const engine::Size& viewSize, MusicSelectScrollLayerImplDelegate* delegate) {
    auto* s = new MusicSelectScrollLayerImpl();
    return engine::finishCreate(s, s->init(viewSize, delegate));
}

bool MusicSelectScrollLayerImpl::init(const engine::Size& viewSize,
                                      MusicSelectScrollLayerImplDelegate* delegate) {
    if (!Layer::init()) {
        return false;
    }
    delegate_ = delegate;
    setContentSize(viewSize);
    return true;
}

int MusicSelectScrollLayerImpl::getCenterGenre() const {
    std::vector<int> genres = shownGenres();
    return genres[static_cast<size_t>(centerIndex_) % genres.size()];
}

void MusicSelectScrollLayerImpl::restoreData() {
    if (delegate_) {
        delegate_->updateCenterGange(this, getCenterGenre(), 0.f, CELL_TYPE_CENTER);
    }
}

void MusicSelectScrollLayerImpl::setRotateType(int type) {
    const int n = static_cast<int>(shownGenres().size());
    centerIndex_ = ((centerIndex_ + (type == 1 ? 1 : -1)) % n + n) % n;
    restoreData();
}

void MusicSelectScrollLayerImpl::showGenre(int genreId) {
    std::vector<int> genres = shownGenres();
    for (size_t i = 0; i < genres.size(); ++i) {
        if (genres[i] == genreId) {
            centerIndex_ = static_cast<int>(i);
            restoreData();
            return;
        }
    }
}

void MusicSelectScrollLayerImpl::selectMusicIndex(int row, int column) {
    selectedRow_ = row;
    selectedColumn_ = column;
}

}  // namespace music_select
