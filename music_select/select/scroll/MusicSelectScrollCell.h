#pragma once
// One genre page of the song scroll: an endlessly looping column of song
// windows. Only the windows near the visible part of the column exist; the
// others are created when their row scrolls in and dropped when it leaves,
// so a page costs the same however many songs its genre holds.

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/node.h"
#include "music_select/catalogue/ShopMusicsManager.h"

namespace music_select {

class MusicSelectScrollLayer;
class MusicWindowCell;

class MusicSelectScrollCell : public engine::Node {
public:
    // Rows created beyond the visible area on each side.
    static constexpr int MARGIN_ROWS = 1;
    static constexpr float REFILL_MOVE_TIME = 0.2f;
    static constexpr int MY_MUSIC_EXTRA_NEW = 2;
    static constexpr int MY_MUSIC_EXTRA_RECOMMENDED = 2;

    static MusicSelectScrollCell* create(MusicSelectScrollLayer* scroll, int genreId,
                                         int leftGenreId, int rightGenreId);
    ~MusicSelectScrollCell() override;

    // Reads the page's songs from the catalogue (and the stamps of the
    // my-music page); windows that stay move to their new rows.
    void initMusicList();
    // Lays the page out for a vertical offset: creates the windows that
    // came near the view and drops those that left it.
    void updateView(const engine::Vec2& offset, const engine::Size& viewSize);
    // Wraps the offset into one page height (a looping page), caps it at
    // GROUND_UNDER_HEIGHT, places the page in its holder and lays it out.
    void applyOffset(const engine::Vec2& offset);
    // point: in the scroll layer's space.
    void tapped(MusicSelectScrollLayer* scroll, const engine::Vec2& point);
    void tappedLong(MusicSelectScrollLayer* scroll, const engine::Vec2& point);
    void willRotateCenter();
    void didRotateCenter();
    void didRotateNotCenter();

    int getGenreId() const { return genreId_; }
    int getLeftGenreId() const { return leftGenreId_; }
    int getRightGenreId() const { return rightGenreId_; }
    const std::vector<int>& getMusicIds() const { return musicIds_; }
    // Row r shows getLoopOrder()[r].
    const std::vector<int>& getLoopOrder() const { return loopOrder_; }
    int getStamp(int musicId) const;
    float getPageHeight() const { return pageHeight_; }
    float getBaseOffset() const { return baseOffset_; }
    const engine::Vec2& getOffset() const { return offset_; }
    bool isFilled() const { return filled_; }
    void setFilled() { filled_ = true; }
    // The offset that centres row 0 in a view of that height.
    float firstRowCenteredOffset(float viewHeight) const;
    // Centre of row r of loop copy k, in page space.
    float rowCenterY(int row, int copy) const;
    // The window of a row in a loop copy, or null when it is not created.
    MusicWindowCell* getWindow(int row, int copy) const;
    size_t getWindowCount() const { return windows_.size(); }
    const std::map<std::pair<int, int>, MusicWindowCell*>& getWindows() const { return windows_; }

    int onShopMusicsManager(ShopMusicsManager* manager, ShopMusicsManager::NOTIFICATION_TYPE type);

    // The loop order of a page's songs: walked from last to first, each goes
    // alternately to the back or the front (back first for an even count).
    static std::vector<int> makeLoopOrder(const std::vector<int>& ids);

private:
    MusicSelectScrollCell() = default;
    bool init(MusicSelectScrollLayer* scroll, int genreId, int leftGenreId, int rightGenreId);

    // Row and loop copy under a point of the scroll layer; false off the page.
    bool findRow(const engine::Vec2& point, int* row, int* copy) const;
    // Scrolls the row to the centre, then runs done with its window.
    void centreRowThen(int row, int copy, bool longPress);
    void layoutWindows();
    void removeWindow(const std::pair<int, int>& key);
    static void dropWindow(MusicWindowCell* window);

    MusicSelectScrollLayer* scroll_ = nullptr;  // the scroll owns the page
    int genreId_ = -1;
    int leftGenreId_ = -1;
    int rightGenreId_ = -1;
    std::vector<int> musicIds_;
    std::vector<int> loopOrder_;
    std::set<int> newStamps_;
    std::set<int> recommendedStamps_;
    float pageHeight_ = 0.f;
    float baseOffset_ = 0.f;
    engine::Vec2 offset_;
    engine::Size viewSize_;
    bool filled_ = false;
    // The catalogue observed, kept so the page unregisters from that one.
    engine::RefPtr<ShopMusicsManager> catalogue_;
    // (loop copy, row) -> window, retained by being a child.
    std::map<std::pair<int, int>, MusicWindowCell*> windows_;
};

}  // namespace music_select
