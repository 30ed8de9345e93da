#pragma once
// The memory album pop-up: every page of the story with its scenes; a scene
// already seen replays in an event layer above the album, and the owner
// hears when the replay has ended (to bring its own music back).

#include "music_select/select/album/MusicSelectMemoryScroll.h"
#include "music_select/select/album/MusicSelectPopupLayer.h"
#include "music_select/story/EventLayer.h"

namespace music_select {

class MusicSelectMemoryLayer;

class MusicSelectMemoryLayerDelegate {
public:
    virtual ~MusicSelectMemoryLayerDelegate() = default;
    virtual void memoryLayerDidFinishEvent(MusicSelectMemoryLayer* layer) = 0;
};

class MusicSelectMemoryLayer : public MusicSelectPopupLayer,
                               public MusicSelectMemoryScrollDelegate,
                               public EventLayerDelegate {
public:
    enum { TAG_SCROLL = 1 };
    static MusicSelectMemoryLayer* create();
    void setDelegate(MusicSelectMemoryLayerDelegate* delegate) { delegate_ = delegate; }
    MusicSelectMemoryScroll* getScroll() const { return scroll_; }
    // The replay running over the album, or null.
    EventLayer* getEventLayer() const;

    // Replays a seen event; an unknown or unseen one does nothing.
    void onOpenMemory(MusicSelectMemoryScroll* scroll, int eventId) override;
    void eventLayerDidCloseEventLayer(EventLayer* layer) override;

protected:
    MusicSelectMemoryLayer() = default;
    bool init() override;

private:
    MusicSelectMemoryLayerDelegate* delegate_ = nullptr;
    MusicSelectMemoryScroll* scroll_ = nullptr;
};

}  // namespace music_select
