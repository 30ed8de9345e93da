#pragma once
// A vertical list of cells of varying height inside a clipped rectangle. The
// cells are stacked from the top; a drag moves them within their limits and
// a flick lets them coast to a stop; a touch that ends without dragging
// selects the cell under it. Subclasses say how many cells there are, how
// tall each is, build them and answer the selection.
//
// The view takes targeted touches at priority -128, like the pop-ups it
// lives in; being their descendant it is registered after them and asked
// first, and it claims only touches that begin inside it.

#include <vector>

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace draw {
class ScissorLayer;
}

namespace music_select {

class MusicSelectTableView : public engine::Layer {
public:
    enum TAG { TAG_CLIP = 1, TAG_CONTAINER = 2, TAG_CELL_FIRST = 100 };
    static constexpr int TOUCH_PRIORITY = -128;
    // A finger that moves further than this drags instead of tapping.
    static constexpr float DRAG_THRESHOLD = 8.f;
    static constexpr float COAST_DECAY = 0.95f;
    static constexpr float COAST_STOP_SPEED = 1.f;
    static constexpr float LONG_TAP_TIME = 1.f;

    // Number of cells, the height of cell index, and the cell itself.
    virtual int getDataNum() = 0;
    virtual float getCellSize(int index) = 0;
    virtual engine::Node* createCell(int index) = 0;
    // A tap on a cell; point is in the cell's own space.
    virtual void willSelectCell(engine::Node* cell, int index, const engine::Vec2& point) = 0;
    virtual bool canLongTap(int index) { return false; }
    virtual void didLongTap(engine::Node* cell, int index) {}
    virtual void didAnimatedScroll() {}
    virtual bool isLoop() { return false; }

    // Builds (again) every cell and scrolls back to the top.
    void reloadData();
    engine::Node* getCell(int index) const;
    int getCellCount() const { return static_cast<int>(cells_.size()); }
    // The container's offset: 0 shows the first cell at the top.
    float getOffset() const { return offset_; }
    void setOffset(float offset);
    float getMaxOffset() const;
    bool isCoasting() const { return coasting_; }
    // The centre of cell index in the view's own space (before scrolling).
    engine::Vec2 cellCentre(int index) const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void update(float dt) override;

protected:
    MusicSelectTableView() = default;
    // The view's size; cells are built by reloadData, which the subclass
    // calls once its own data are ready.
    bool initTableView(const engine::Size& size);

private:
    int cellIndexAt(const engine::Vec2& viewPoint) const;
    void clampOffset();

    draw::ScissorLayer* clip_ = nullptr;
    engine::Node* container_ = nullptr;
    std::vector<engine::Node*> cells_;  // held by the container
    std::vector<float> tops_;           // distance of each cell's top from the view's top
    float total_ = 0.f;
    float offset_ = 0.f;
    bool touching_ = false;
    bool dragging_ = false;
    bool coasting_ = false;
    float velocity_ = 0.f;
    float held_ = 0.f;
    engine::Vec2 touchStart_;
};

}  // namespace music_select
