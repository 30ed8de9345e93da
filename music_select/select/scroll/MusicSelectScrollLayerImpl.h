#pragma once
// The song scroll as music select drives it. (Temporary stand-in until the
// song scroll lands: it reports the first shown genre and nothing else.)

#include "engine/base/types.h"
#include "engine/scene/layer.h"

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
    virtual void updateCenterGange(MusicSelectScrollLayerImpl* scroll, int genreId, float ratio,
                                   int cellType) = 0;
};

class MusicSelectScrollLayer : public engine::Layer {
public:
    enum CELL_TYPE { CELL_TYPE_LEFT = 0, CELL_TYPE_CENTER = 1, CELL_TYPE_RIGHT = 2 };
};

class MusicSelectScrollLayerImpl : public MusicSelectScrollLayer {
public:
    static MusicSelectScrollLayerImpl* create(const engine::Size& viewSize,
                                              MusicSelectScrollLayerImplDelegate* delegate);
    bool init(const engine::Size& viewSize, MusicSelectScrollLayerImplDelegate* delegate);
    void restoreData();
    void setRotateType(int type);
    void showGenre(int genreId);
    void removeCellLR() {}
    void selectMusicIndex(int row, int column);
    void closeMusic() { selectedRow_ = selectedColumn_ = -1; }
    bool isRotating() const { return false; }
    static void resetInitialTable() { centerIndex_ = 0; }

    int getSelectedRow() const { return selectedRow_; }
    int getCenterGenre() const;

private:
    MusicSelectScrollLayerImplDelegate* delegate_ = nullptr;
    int selectedRow_ = -1;
    int selectedColumn_ = -1;
    static int centerIndex_;
};

}  // namespace music_select
