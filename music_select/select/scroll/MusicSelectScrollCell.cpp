/*
 * Lays one genre's songs out as a column of rows, repeated above and below as loop copies, and
 * keeps window nodes just for the rows near the view. initMusicList turns the catalogue into
 * loopOrder_ and pageHeight_; applyOffset wraps a scroll offset, places the page and hands over to
 * updateView, which creates and drops windows by their (copy, row) key. A touched point goes back
 * through findRow to a row, which is scrolled to the middle before the scroll layer hears of a
 * selection or delete request. Catalogue notifications run initMusicList again, so rows, offset
 * and windows change together.
 */
#include "music_select/select/scroll/MusicSelectScrollCell.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/actions/action_interval.h"
#include "music_select/select/scroll/MusicSelectScrollLayer.h"
#include "music_select/select/scroll/MusicWindowCell.h"

namespace music_select {

using engine::Vec2;
using Key = std::pair<int, int>;  // (loop copy, row)

namespace {

constexpr float ROW = MusicSelectScrollLayer::ROW_HEIGHT;

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

MusicSelectScrollCell* MusicSelectScrollCell::create(MusicSelectScrollLayer* scroll, int genreId,
                                                     int leftGenreId, int rightGenreId) {
    auto* cell = new MusicSelectScrollCell();
    return engine::finishCreate(cell, cell->init(scroll, genreId, leftGenreId, rightGenreId));
}

bool MusicSelectScrollCell::init(MusicSelectScrollLayer* scroll, int genreId, int leftGenreId,
                                 int rightGenreId) {
    if (!Node::init()) {
        return false;
    }
    scroll_ = scroll;
    genreId_ = genreId;
    leftGenreId_ = leftGenreId;
    rightGenreId_ = rightGenreId;
    viewSize_ = scroll ? scroll->getViewSize() : engine::Size();
    setAnchorPoint(Vec2(0.5f, 0.f));
    catalogue_ = ShopMusicsManager::getInstance();
    catalogue_->addObserver(this, static_cast<ShopMusicsManager::Callback>(
                                      &MusicSelectScrollCell::onShopMusicsManager));
    // Needs viewSize_, which gives the page its width. No window is made yet: filled_ is still
    // false, so the first layout waits until the scroll layer marks the page filled and applies an
    // offset.
    initMusicList();
    return true;
}

MusicSelectScrollCell::~MusicSelectScrollCell() {
    // Still null when Node::init failed, since the page had not begun to observe by then.
    if (catalogue_) {
        catalogue_->deleteObserver(this);
    }
}

// The last push goes to the front for even and odd counts alike, so the first song lands on row 0.
// For 1, 2, 3, 4 the deque grows 4, then 3 4, then 3 4 2, then 1 3 4 2: song 2 ends on the last
// row, which borders row 0 through the loop, so the leading songs surround the first one.
std::vector<int> MusicSelectScrollCell::makeLoopOrder(const std::vector<int>& ids) {
    std::deque<int> order;
    bool back = ids.size() % 2 == 0;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (back) {
            order.push_back(*it);
        } else {
            order.push_front(*it);
        }
        back = !back;
    }
    return std::vector<int>(order.begin(), order.end());
}

// The two sets are filled on the my-music page alone, so songs of other genres get no stamp.
int MusicSelectScrollCell::getStamp(int musicId) const {
    if (newStamps_.count(musicId)) {
        return MusicWindowCell::STAMP_NEW;
    }
    if (recommendedStamps_.count(musicId)) {
        return MusicWindowCell::STAMP_OSUSUME;
    }
    return MusicWindowCell::STAMP_NONE;
}

void MusicSelectScrollCell::initMusicList() {
    ShopMusicsManager* catalogue = catalogue_.get();
    std::vector<int> ids;
    newStamps_.clear();
    recommendedStamps_.clear();
    if (genreId_ == GENRE_ID_MY_MUSIC) {
        for (int id : catalogue->getMyMusicShown()) {
            // An id that the catalogue cannot resolve gets no row, and a repeated id gets a single
            // one.
            if (catalogue->getMusic(id) && !contains(ids, id)) {
                ids.push_back(id);
            }
        }
        const std::vector<int> mine = ids;
        // Appends up to count songs of a genre that are not listed yet. With songs 5 and 6 listed
        // and a genre of 6, 7, 8, 9, a count of 2 adds 7 and 8. The second call sees what the
        // first one added, so a song never carries both stamps.
        auto addExtras = [&](int genreId, int count, std::set<int>& stamps) {
            const ShopGenre* genre = catalogue->getGenre(genreId);
            if (!genre) {
                return;
            }
            for (int id : genre->data.music_ids) {
                if (count == 0) {
                    break;
                }
                if (catalogue->getMusic(id) && !contains(ids, id)) {
                    ids.push_back(id);
                    stamps.insert(id);
                    --count;
                }
            }
        };
        addExtras(GENRE_ID_NEWER, MY_MUSIC_EXTRA_NEW, newStamps_);
        addExtras(GENRE_ID_RECOMEND, MY_MUSIC_EXTRA_RECOMMENDED, recommendedStamps_);
    } else if (const ShopGenre* genre = catalogue->getGenre(genreId_)) {
        for (int id : genre->data.music_ids) {
            if (catalogue->getMusic(id)) {
                ids.push_back(id);
            }
        }
    }

    std::vector<int> order = makeLoopOrder(ids);
    const bool refill = !windows_.empty();
    musicIds_ = std::move(ids);
    pageHeight_ = static_cast<float>(order.size()) * ROW;
    setContentSize(engine::Size(viewSize_.width, pageHeight_));

    // Windows whose song stays move to its new row; the others go.
    std::map<Key, MusicWindowCell*> kept;
    for (const auto& [key, window] : windows_) {
        auto it = std::find(order.begin(), order.end(), window->getMusicId());
        const int stamp = getStamp(window->getMusicId());
        // The stamp is handed over when a window is created, so a changed stamp needs a new
        // window; updateView makes it if the row is near the view.
        if (it == order.end() || stamp != window->getStamp()) {
            dropWindow(window);
            continue;
        }
        // The loop copy stays and the row changes. std::find returns the first row of an id, so
        // two windows of a song that the genre lists twice can meet on one key; the later one is
        // dropped and updateView fills the free row.
        Key moved(key.first, static_cast<int>(it - order.begin()));
        if (kept.count(moved)) {
            dropWindow(window);
            continue;
        }
        kept[moved] = window;
    }
    windows_ = std::move(kept);
    // rowCenterY reads loopOrder_ and pageHeight_, so both must describe the new list before the
    // targets below are worked out.
    loopOrder_ = std::move(order);
    for (const auto& [key, window] : windows_) {
        const Vec2 target(viewSize_.width / 2.f, rowCenterY(key.second, key.first));
        if (refill) {
            // A move from an earlier refill may still be running and would pull towards the old
            // row.
            window->stopAllActions();
            window->runAction(engine::MoveTo::create(REFILL_MOVE_TIME, target));
        } else {
            window->setPosition(target);
        }
    }
    if (loopOrder_.empty()) {
        offset_ = Vec2();
    }
    if (filled_) {
        // The offset is wrapped again into the new page height.
        applyOffset(offset_);
    }
}

void MusicSelectScrollCell::applyOffset(const Vec2& offset) {
    Vec2 o = offset;
    if (scroll_ && scroll_->isLoop() && pageHeight_ > 0.f) {
        // fmod keeps the sign of the offset, so a positive rest is moved down one page to land
        // between -H and 0. With H = 400, 450 becomes 50 and then -350, while -450 becomes -50.
        // The picture stays the same because the copies repeat at that distance.
        o.y = std::fmod(o.y, pageHeight_);
        if (o.y > 0.f) {
            o.y -= pageHeight_;
        }
    }
    o.y = std::min(o.y, MusicSelectScrollLayer::GROUND_UNDER_HEIGHT);
    // Cancels the holder's place TERRAIN_HEIGHT below the scroll layer. Under an upright holder,
    // page y plus the offset is therefore y in the layer, which findRow relies on.
    setPosition(Vec2(0.f, o.y + MusicSelectScrollLayer::TERRAIN_HEIGHT));
    updateView(o, viewSize_);
}

// y grows upwards and row 0 is the top row: with four rows its centre in copy 0 lies 3.5 rows
// above the base. Copy 1 lies one page height below copy 0.
float MusicSelectScrollCell::rowCenterY(int row, int copy) const {
    const float n = static_cast<float>(loopOrder_.size());
    return (n - static_cast<float>(row) - 0.5f) * ROW - static_cast<float>(copy) * pageHeight_ +
           baseOffset_;
}

float MusicSelectScrollCell::firstRowCenteredOffset(float viewHeight) const {
    if (loopOrder_.empty()) {
        return 0.f;
    }
    return viewHeight / 2.f - rowCenterY(0, 0);
}

// The caller must also take the window out of windows_, which holds plain pointers.
void MusicSelectScrollCell::dropWindow(MusicWindowCell* window) {
    // A refill can run inside a notification of the very song a dropped
    // window observes; the window lives on to the end of the frame so that
    // notification never reaches a destroyed observer.
    window->retain();
    window->autorelease();
    window->removeFromParent();
}

MusicWindowCell* MusicSelectScrollCell::getWindow(int row, int copy) const {
    auto it = windows_.find(Key(copy, row));
    return it == windows_.end() ? nullptr : it->second;
}

void MusicSelectScrollCell::removeWindow(const Key& key) {
    auto it = windows_.find(key);
    if (it == windows_.end()) {
        return;
    }
    dropWindow(it->second);
    windows_.erase(it);
}

void MusicSelectScrollCell::updateView(const Vec2& offset, const engine::Size& viewSize) {
    offset_ = offset;
    viewSize_ = viewSize;
    const int n = static_cast<int>(loopOrder_.size());
    if (n == 0) {
        while (!windows_.empty()) {
            removeWindow(windows_.begin()->first);
        }
        return;
    }
    // Page-space band that the view shows, widened by the margin rows.
    const float margin = (static_cast<float>(MARGIN_ROWS) + 0.5f) * ROW;
    // Rows are tested by their centres, and a row reaches half its height past its centre; hence
    // the extra 0.5 in the margin.
    const float lo = -offset.y - margin;
    const float hi = viewSize.height - offset.y + margin;
    const bool loop = scroll_ && scroll_->isLoop();

    std::set<Key> wanted;
    int firstCopy = 0;
    int lastCopy = 0;
    if (loop) {
        // Copy k spans [base - k H, base - k H + H].
        firstCopy = static_cast<int>(std::floor((baseOffset_ - hi) / pageHeight_));
        // Rounding outwards can name copies with no row in the band; their row range comes out
        // empty below.
        lastCopy = static_cast<int>(std::ceil((baseOffset_ + pageHeight_ - lo) / pageHeight_));
    }
    for (int k = firstCopy; k <= lastCopy; ++k) {
        // y = (n - r - 0.5) R - k H + base, solved for r.
        const float shift = static_cast<float>(k) * pageHeight_ - baseOffset_;
        // Row numbers grow downwards, so the top of the band gives the first row and the bottom
        // the last. With n = 4, base 0, offset 0 and a view two rows high, the band runs from -1.5
        // to 3.5 rows: copy 0 yields rows 0 to 3 and copy 1 rows 0 and 1, as row 1 there is
        // centred at 2.5 - 4 = -1.5.
        const int rFirst = std::max(
            0, static_cast<int>(std::ceil(static_cast<float>(n) - 0.5f - (hi + shift) / ROW)));
        const int rLast = std::min(
            n - 1, static_cast<int>(std::floor(static_cast<float>(n) - 0.5f - (lo + shift) / ROW)));
        for (int r = rFirst; r <= rLast; ++r) {
            wanted.insert(Key(k, r));
        }
    }
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        dropWindow(it->second);
        it = windows_.erase(it);
    }
    for (const Key& key : wanted) {
        // An existing window is left where it is, so a move started by a refill can play out.
        if (windows_.count(key)) {
            continue;
        }
        const int id = loopOrder_[static_cast<size_t>(key.second)];
        MusicWindowCell* window = MusicWindowCell::create(id, genreId_, getStamp(id));
        // The key stays out of windows_, so the next layout tries this row again.
        if (!window) {
            continue;
        }
        window->setPosition(Vec2(viewSize.width / 2.f, rowCenterY(key.second, key.first)));
        addChild(window);
        windows_[key] = window;
    }
}

bool MusicSelectScrollCell::findRow(const Vec2& point, int* row, int* copy) const {
    const int n = static_cast<int>(loopOrder_.size());
    if (n == 0 || pageHeight_ <= 0.f) {
        return false;
    }
    const float u = point.y - offset_.y - baseOffset_;
    // With H = 400 and rows 100 high, u = -50 gives a floor of -1 and so copy 1; q becomes 350,
    // the fourth row from the bottom, which is row 0 of four. The clamp covers a quotient that
    // rounds up to n.
    int k = -static_cast<int>(std::floor(u / pageHeight_));
    if (!(scroll_ && scroll_->isLoop()) && k != 0) {
        return false;
    }
    const float q = u + static_cast<float>(k) * pageHeight_;
    const int fromBottom = std::clamp(static_cast<int>(std::floor(q / ROW)), 0, n - 1);
    *row = n - 1 - fromBottom;
    *copy = k;
    return true;
}

void MusicSelectScrollCell::tapped(MusicSelectScrollLayer* scroll, const Vec2& point) {
    int row = 0;
    int copy = 0;
    // findRow's sums hold for an upright page, so a tap during a turn is ignored.
    if (!scroll || scroll->isRotating() || !findRow(point, &row, &copy)) {
        return;
    }
    if (std::fabs(point.x - viewSize_.width / 2.f) > MusicWindowCell::WIDTH * 0.5f) {
        return;
    }
    const int id = loopOrder_[static_cast<size_t>(row)];
    const ShopMusic* music = catalogue_->getMusic(id);
    if (!music || !music->isLoadedTexture()) {
        return;
    }
    centreRowThen(row, copy, false);
}

void MusicSelectScrollCell::tappedLong(MusicSelectScrollLayer* scroll, const Vec2& point) {
    int row = 0;
    int copy = 0;
    if (!scroll || scroll->isRotating() || genreId_ != GENRE_ID_MY_MUSIC ||
        !findRow(point, &row, &copy)) {
        return;
    }
    if (std::fabs(point.x - viewSize_.width / 2.f) > MusicWindowCell::WIDTH * 0.5f) {
        return;
    }
    // The delete request passes the window along, so a row without one is ignored.
    if (!getWindow(row, copy)) {
        return;
    }
    centreRowThen(row, copy, true);
}

void MusicSelectScrollCell::centreRowThen(int row, int copy, bool longPress) {
    const float target = viewSize_.height / 2.f - rowCenterY(row, copy);
    const float distance = target - offset_.y;
    const float duration = viewSize_.height > 0.f ? std::fabs(distance) / viewSize_.height : 0.f;
    engine::RefPtr<MusicSelectScrollCell> self(this);
    const int id = loopOrder_[static_cast<size_t>(row)];
    const int stamp = getStamp(id);
    scroll_->setContainerOffsetInDuration(
        Vec2(offset_.x, target), duration, [self, row, id, stamp, longPress]() {
            MusicSelectScrollLayer* scroll = self->scroll_;
            // The row is centred now; its window is the one in the view's middle.
            int r = 0;
            int k = 0;
            const Vec2 mid(self->viewSize_.width / 2.f, self->viewSize_.height / 2.f);
            // Wrapping during the scroll can change the copy number, so the window is looked up
            // afresh by position. If another row or no window is in the middle, for example after
            // a refill, the choice lapses.
            MusicWindowCell* window = self->findRow(mid, &r, &k) ? self->getWindow(r, k) : nullptr;
            if (!window || r != row) {
                return;
            }
            if (longPress) {
                scroll->deleteRequestMusicIndex(row, id, window);
            } else {
                scroll->selectedMusicIndex(
                    window, row, MusicSelectScrollLayer::getCenterTableIndex(), id, stamp);
            }
        });
}

// Runs before the page swings in, so that the windows for its current offset exist when it
// appears.
void MusicSelectScrollCell::willRotateCenter() {
    updateView(offset_, viewSize_);
}

void MusicSelectScrollCell::didRotateCenter() {
    updateView(offset_, viewSize_);
}

void MusicSelectScrollCell::didRotateNotCenter() {
    updateView(offset_, viewSize_);
}

int MusicSelectScrollCell::onShopMusicsManager(ShopMusicsManager*,
                                               ShopMusicsManager::NOTIFICATION_TYPE type) {
    // A my-music update concerns that page alone, whereas the two list notifications refill the
    // page whatever its genre.
    const bool myMusic =
        type == ShopMusicsManager::NOTIFY_MY_MUSIC_UPDATED && genreId_ == GENRE_ID_MY_MUSIC;
    const bool listChanged = type == ShopMusicsManager::NOTIFY_SHOP_LIST_SAVE_ENDED ||
                             type == ShopMusicsManager::NOTIFY_DB_LOAD_ENDED;
    if (myMusic || listChanged) {
        initMusicList();
    }
    return 0;
}

}  // namespace music_select
