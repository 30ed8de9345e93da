#pragma once
// The chooser's two lists, two items a row in the manager's order. Tapping
// an item chooses it when it is won and its pictures are there; a won item
// whose pictures are missing, or a locked one, is handed to the delegate,
// which tells the child why (the locked one with the story step that hands
// it out).

#include "music_select/select/album/MusicSelectTableView.h"

namespace music_select {

class MusicSelectPanelScroll;
class MusicSelectBackgroundScroll;

class MusicSelectPanelScrollDelegate {
public:
    virtual ~MusicSelectPanelScrollDelegate() = default;
    virtual void panelScrollConfirmNotDownloaded(MusicSelectPanelScroll* scroll) = 0;
    virtual void panelScrollConfirmLocked(MusicSelectPanelScroll* scroll, int storyIndex) = 0;
};

class MusicSelectBackgroundScrollDelegate {
public:
    virtual ~MusicSelectBackgroundScrollDelegate() = default;
    virtual void backgroundScrollConfirmNotDownloaded(MusicSelectBackgroundScroll* scroll) = 0;
    virtual void backgroundScrollConfirmLocked(MusicSelectBackgroundScroll* scroll,
                                               int storyIndex) = 0;
};

// What both lists share; the items are the ids of the manager's entries.
class MusicSelectItemScroll : public MusicSelectTableView {
public:
    enum ROW_TAG { TAG_LEFT = 10, TAG_RIGHT = 11 };

    int getDataNum() override;
    engine::Node* createCell(int index) override;
    void willSelectCell(engine::Node* cell, int index, const engine::Vec2& point) override;
    // The item a row's point falls on: 2 row on the left half, else 2 row + 1.
    static int itemIndex(int row, float x, float rowWidth) {
        return 2 * row + (x < rowWidth / 2.f ? 0 : 1);
    }

protected:
    MusicSelectItemScroll() = default;
    virtual std::vector<int> itemIds() const = 0;
    virtual engine::Node* createItem(int id) = 0;
    // The item at that id was tapped.
    virtual void selectItem(int id) = 0;
};

class MusicSelectPanelScroll : public MusicSelectItemScroll {
public:
    static constexpr float CELL_SIZE = 150.f;
    static MusicSelectPanelScroll* create(const engine::Size& size,
                                          MusicSelectPanelScrollDelegate* delegate);
    float getCellSize(int) override { return CELL_SIZE; }

protected:
    std::vector<int> itemIds() const override;
    engine::Node* createItem(int id) override;
    void selectItem(int id) override;

private:
    MusicSelectPanelScrollDelegate* delegate_ = nullptr;
};

class MusicSelectBackgroundScroll : public MusicSelectItemScroll {
public:
    static constexpr float CELL_SIZE = 170.f;
    static MusicSelectBackgroundScroll* create(const engine::Size& size,
                                               MusicSelectBackgroundScrollDelegate* delegate);
    float getCellSize(int) override { return CELL_SIZE; }

protected:
    std::vector<int> itemIds() const override;
    engine::Node* createItem(int id) override;
    void selectItem(int id) override;

private:
    MusicSelectBackgroundScrollDelegate* delegate_ = nullptr;
};

}  // namespace music_select
