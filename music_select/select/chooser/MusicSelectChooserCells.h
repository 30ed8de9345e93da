#pragma once
// One pad set or background in the chooser's lists: its thumbnail, a pink
// frame while it is the selected one, and a padlock over a grey thumbnail
// while it is locked. Each cell follows its manager's selection by itself.

#include "engine/scene/node.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"

namespace music_select {

class MusicSelectItemCell : public engine::Node {
public:
    enum TAG { TAG_FRAME = 2, TAG_THUMBNAIL = 3, TAG_LOCK = 4 };
    static constexpr engine::Color3B FRAME_COLOR{255, 100, 170};
    static constexpr float FRAME_CORNER = 15.f;
    static constexpr float THUMBNAIL_SCALE = 10.f / 9.f;
    static constexpr float LOCK_SCALE = 2.f;

    ~MusicSelectItemCell() override;
    int getId() const { return id_; }
    bool isFrameVisible() const;
    bool isLocked() const { return getChildByTag(TAG_LOCK) != nullptr; }

    int onPanelNotification(PanelManager* manager, PanelManager::NOTIFICATION_TYPE type);
    int onBackgroundNotification(BackgroundManager* manager,
                                 BackgroundManager::NOTIFICATION_TYPE type);

protected:
    MusicSelectItemCell() = default;
    bool initItem(int id, bool background, const engine::Size& size);

private:
    void updateFrame();

    int id_ = 0;
    bool background_ = false;
    bool observing_ = false;
};

class MusicSelectPanelCell : public MusicSelectItemCell {
public:
    static const engine::Size CELL_SIZE;
    static MusicSelectPanelCell* create(int id);
};

class MusicSelectBackgroundCell : public MusicSelectItemCell {
public:
    static const engine::Size CELL_SIZE;
    static MusicSelectBackgroundCell* create(int id);
};

}  // namespace music_select
