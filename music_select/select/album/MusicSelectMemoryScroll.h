#pragma once
// The memory album's list: a thin spacer, then one cell per album page with
// the page's character, its caption and a button per scene of the page. A
// scene the child has seen shows its number in the character's colour and
// can be replayed; an unseen one is grey with a padlock and does nothing.

#include "music_select/select/album/MusicSelectTableView.h"

namespace music_select {

class MusicSelectMemoryScroll;

class MusicSelectMemoryScrollDelegate {
public:
    virtual ~MusicSelectMemoryScrollDelegate() = default;
    virtual void onOpenMemory(MusicSelectMemoryScroll* scroll, int eventId) = 0;
};

class MusicSelectMemoryScroll : public MusicSelectTableView {
public:
    enum CELL_TAG { TAG_BACKGROUND = 2, TAG_CAPTION = 3, TAG_FACE = 4, TAG_BUTTON_FIRST = 5 };
    static constexpr int SLOTS = 3;
    static constexpr float SPACER_SIZE = 10.f;
    static constexpr float CELL_SIZE = 100.f;
    static constexpr engine::Color3B LOCKED_BUTTON{114, 114, 114};
    static constexpr float FACE_SCALE = 1.125f;

    static MusicSelectMemoryScroll* create(const engine::Size& size,
                                           MusicSelectMemoryScrollDelegate* delegate);

    int getDataNum() override;
    float getCellSize(int index) override;
    engine::Node* createCell(int index) override;
    void willSelectCell(engine::Node* cell, int index, const engine::Vec2& point) override;

    // The cell of one album page (page = its position in the album).
    static engine::Node* createPageCell(int page);
    // The event a slot's button replays, -1 when the slot is empty.
    static int slotEvent(int page, int slot);

private:
    MusicSelectMemoryScroll() = default;
    MusicSelectMemoryScrollDelegate* delegate_ = nullptr;
};

}  // namespace music_select
