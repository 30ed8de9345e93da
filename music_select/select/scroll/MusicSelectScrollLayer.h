#pragma once
// The song list of music select: a wheel of genre pages. Three pages stand
// on the rim of a wheel whose hub lies far below the screen (left, centre,
// right); a turn swings the next page in from the side. The centre page
// scrolls vertically (drag with inertia, animated scrolls); a tap or a long
// press goes to the centre page. What the pages show and whom they tell is
// left to a subclass (MusicSelectScrollLayerImpl binds it to the catalogue).

#include <functional>

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace music_select {

class MusicSelectScrollCell;
class MusicWindowCell;

class MusicSelectScrollLayer : public engine::Layer {
public:
    enum CELL_TYPE { CELL_TYPE_LEFT = 0, CELL_TYPE_RIGHT = 1, CELL_TYPE_CENTER = 2 };
    static constexpr int CELL_TYPE_COUNT = 3;

    // Distance from the wheel's hub to a page's base, in points.
    static constexpr float TERRAIN_HEIGHT = 1450.f;
    // Angle between neighbouring pages, degrees.
    static constexpr float TERRAIN_DEGREE = 15.f;
    // The highest a page may be pushed up over its base.
    static constexpr float GROUND_UNDER_HEIGHT = 200.f;
    static constexpr float ROW_HEIGHT = 77.5f;
    // Tag of a page inside its holder.
    static constexpr int PAGE_TAG = 100;

    // A finger further than this from where it came down has chosen between
    // a swipe and a drag (squared points).
    static constexpr float DECIDE_DISTANCE_SQ = 2500.f;
    // A vertical move this long starts a drag.
    static constexpr float DRAG_START_INCH = 0.04375f;
    static constexpr float LONG_PRESS_TIME = 1.0f;
    static constexpr float DECELERATION = 0.95f;
    static constexpr float STOP_SPEED = 1.f;
    static constexpr float ROTATE_TIME = 0.5f;
    static constexpr float ROTATE_SWITCH_TIME = 0.25f;
    // Screen density used to turn points into inches (the host's default).
    static constexpr float DEFAULT_DPI = 160.f;

    ~MusicSelectScrollLayer() override;

    // Rebuilds the pages for the current data.
    virtual void restoreData();
    // Turns towards the left page (CELL_TYPE_LEFT) or the right page
    // (CELL_TYPE_RIGHT); ignored while a turn or an animated scroll runs and
    // without the page to turn to.
    void setRotateType(int type);
    // The centre page's vertical position (x is kept for the speed's sake).
    void setContainerOffset(const engine::Vec2& offset, bool animated = false);
    // Scrolls the centre page to the offset with an ease-in-out, then calls
    // onEnd (unless the scroll was replaced or the pages rebuilt).
    void setContainerOffsetInDuration(const engine::Vec2& offset, float duration,
                                      std::function<void()> onEnd);
    engine::Vec2 getContainerOffset() const;
    // Drops the side pages (before a game starts).
    void removeCellLR();
    void selectMusicIndex(int row, int column);
    void closeMusic();
    // A turn or an animated scroll runs.
    virtual bool isRotating() const { return rotating_ || animating_; }
    bool isDecelerating() const { return decelerating_; }
    bool isDragging() const { return dragging_; }

    // The next fill starts at the first page (the application restarted).
    static void resetInitialTable();
    static int getCenterTableIndex() { return s_CenterTableIndex; }
    // Points to inches for the drag threshold; tests and hosts with a known
    // screen set it.
    static void setScreenDPI(float dpi);

    MusicSelectScrollCell* getCell(int cellType) const;
    const engine::Size& getViewSize() const { return viewSize_; }
    int getTableCount() const { return tableCount_; }
    const engine::Vec2& getScrollSpeed() const { return scrollDistance_; }
    float getRotateAngle() const { return angle_; }

    // Called by the pages.
    virtual void selectedMusicIndex(MusicWindowCell* cell, int row, int column, int musicId,
                                    int stamp) {}
    virtual void deleteRequestMusicIndex(int row, int musicId, MusicWindowCell* cell) {}
    virtual bool canLongTap() const { return false; }
    virtual bool isLoop() const { return false; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void update(float dt) override;

protected:
    MusicSelectScrollLayer() = default;
    bool initWithViewSize(const engine::Size& viewSize);

    // --- filled by the subclass
    virtual int numberOfTables() const = 0;
    // The page for table index (0 <= index < numberOfTables()).
    virtual MusicSelectScrollCell* createCellAtIndex(int index) = 0;
    // The incoming page of a turn (from CELL_TYPE_LEFT or CELL_TYPE_RIGHT).
    virtual void willRotateTo(MusicSelectScrollCell* cell, int cellType) {}

    int wrapIndex(int index) const;
    void clearPages();

    static int s_CenterTableIndex;
    static bool s_InitialTable;

private:
    void setCell(int cellType, MusicSelectScrollCell* cell);
    void layoutHolders();
    void switchPages();
    void updateRotate(float dt);
    void updateDeceleration();
    void updateAnimatedScroll(float dt);
    void stopLongPress();
    void endTouch();
    bool containsPoint(const engine::Vec2& worldPoint) const;

    engine::Size viewSize_;
    engine::Node* holders_[CELL_TYPE_COUNT] = {nullptr, nullptr, nullptr};
    int tableCount_ = 0;

    // Touch.
    engine::Touch* touch_ = nullptr;
    engine::Vec2 touchStart_;
    engine::Vec2 touchLast_;
    engine::Vec2 scrollDistance_;
    bool dragging_ = false;
    bool movedBeyond_ = false;
    bool longPressed_ = false;
    bool swiped_ = false;
    bool decelerating_ = false;
    bool animating_ = false;
    bool longPressTiming_ = false;
    float longPressTime_ = 0.f;

    // Turn.
    bool rotating_ = false;
    int rotateType_ = CELL_TYPE_LEFT;
    float rotateTimer_ = 0.f;
    bool rotateSwitched_ = false;
    float angle_ = 0.f;
    float rawAngle_ = 0.f;

    // Animated scroll.
    float animFrom_ = 0.f;
    float animTo_ = 0.f;
    float animTime_ = 0.f;
    float animDuration_ = 0.f;
    std::function<void()> animEnd_;

    int selectedRow_ = -1;
    int selectedColumn_ = -1;

    static float s_ScreenDPI;
};

}  // namespace music_select
