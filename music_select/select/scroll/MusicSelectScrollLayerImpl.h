#pragma once
// The song scroll of music select: one page per shown genre of the
// catalogue (the my-music shelf first, then the listed genres in their
// order), looping rows, long press on the my-music page, and every tap,
// delete request and change of the centre genre told to the delegate.

#include <vector>

#include "music_select/select/scroll/MusicSelectScrollLayer.h"

namespace music_select {

class MusicWindowCell;
class MusicSelectScrollLayerImpl;

class MusicSelectScrollLayerImplDelegate {
public:
    virtual ~MusicSelectScrollLayerImplDelegate() = default;
    virtual void musicSelectScrollSelectedMusicIndex(MusicSelectScrollLayerImpl* scroll,
                                                     MusicWindowCell* cell, int row, int column,
                                                     int musicId, int stamp) = 0;
    virtual void musicSelectScrollDeleteRequestMusicIndex(MusicSelectScrollLayerImpl* scroll,
                                                          int row, int musicId,
                                                          MusicWindowCell* cell) = 0;
    // The genre that comes to the centre (cellType: MusicSelectScrollLayer::CELL_TYPE of the
    // page it comes from).
    virtual void updateCenterGange(MusicSelectScrollLayerImpl* scroll, int genreId, float ratio,
                                   int cellType) = 0;
};

class MusicSelectScrollLayerImpl : public MusicSelectScrollLayer {
public:
    static MusicSelectScrollLayerImpl* create(const engine::Size& viewSize,
                                              MusicSelectScrollLayerImplDelegate* delegate);

    // (Re)builds the pages from the catalogue and reports the centre genre.
    void restoreData() override;
    // Turns the shorter way round to that genre, one page at a time;
    // nothing for a genre that has no page.
    void showGenre(int genreId);
    // A turn, an animated scroll or a showGenre still on its way.
    bool isRotating() const override {
        return MusicSelectScrollLayer::isRotating() || pendingGenre_ >= 0;
    }
    void setDelegate(MusicSelectScrollLayerImplDelegate* delegate) { delegate_ = delegate; }

    // The pages' genres in wheel order.
    const std::vector<int>& getGenreIds() const { return genreIds_; }
    int getCenterGenreId() const;
    // What the wheel shows: the my-music shelf (when the catalogue has it
    // and the list does not place it itself) followed by the listed genres.
    static std::vector<int> shownGenreIds();

    void selectedMusicIndex(MusicWindowCell* cell, int row, int column, int musicId,
                            int stamp) override;
    void deleteRequestMusicIndex(int row, int musicId, MusicWindowCell* cell) override;
    bool canLongTap() const override { return true; }
    bool isLoop() const override { return true; }
    void update(float dt) override;

protected:
    int numberOfTables() const override { return static_cast<int>(genreIds_.size()); }
    MusicSelectScrollCell* createCellAtIndex(int index) override;
    void willRotateTo(MusicSelectScrollCell* cell, int cellType) override;

private:
    MusicSelectScrollLayerImpl() = default;
    bool init(const engine::Size& viewSize, MusicSelectScrollLayerImplDelegate* delegate);

    MusicSelectScrollLayerImplDelegate* delegate_ = nullptr;
    std::vector<int> genreIds_;
    int pendingGenre_ = -1;
    int pendingDirection_ = CELL_TYPE_LEFT;
};

}  // namespace music_select
