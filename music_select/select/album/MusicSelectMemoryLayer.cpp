/*
 * Shows the memory album and replays a chosen scene on top of it. The list reports a tapped scene
 * to onOpenMemory, which checks it, puts an event layer over the album and starts the scene there.
 * When that layer reports its end, the news is passed on to the owner.
 */
#include "music_select/select/album/MusicSelectMemoryLayer.h"

#include "draw/ScissorLayer.h"
#include "engine/director/director.h"
#include "music_select/select/album/PopupGeometry.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"

namespace music_select {

using engine::Vec2;

MusicSelectMemoryLayer* MusicSelectMemoryLayer::create() {
    auto* layer = new MusicSelectMemoryLayer();
    return engine::finishCreate(layer, layer->init());
}

bool MusicSelectMemoryLayer::init() {
    if (!initPopup("MusicSelectMemoryLayer", popup_geometry::WINDOW_SIZE,
                   popup_geometry::HEADER_HEIGHT, popup_geometry::LIST_SIZE,
                   popup_geometry::LIST_BOTTOM, popup_geometry::ALBUM_COLOR)) {
        return false;
    }
    addHeaderPictures("title_memory.png");
    scroll_ = MusicSelectMemoryScroll::create(getListSize(), this);
    if (!scroll_) {
        return false;
    }
    scroll_->setPosition(Vec2(getListSize().width / 2.f, 0.f));
    getListClip()->addChild(scroll_, TAG_SCROLL, TAG_SCROLL);
    return true;
}

// Gives null both when no child carries the tag and when the child is of another type.
EventLayer* MusicSelectMemoryLayer::getEventLayer() const {
    return dynamic_cast<EventLayer*>(getChildByTag(TAG_EVENT));
}

void MusicSelectMemoryLayer::onOpenMemory(MusicSelectMemoryScroll*, int eventId) {
    // The tag check allows one replay at a time; the other two ignore taps while the pop-up is
    // opening or closing.
    if (isBusy() || isClosing() || getChildByTag(TAG_EVENT)) {
        return;
    }
    const EventManager::S_EVENT_DATA* event = EventManager::getInstance()->getEventData(eventId);
    if (!event || !event->shown) {
        return;
    }
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_DECIDE);
    EventLayer* layer = EventLayer::create();
    if (!layer) {
        return;
    }
    // The delegate and the parent are set before the scene starts, so the layer is in place and
    // its end can be reported.
    layer->setDelegate(this);
    layer->setPosition(Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
    addChild(layer, TAG_EVENT, TAG_EVENT);
    layer->addAnimation(event->eventType, event->eventId, false);
}

void MusicSelectMemoryLayer::eventLayerDidCloseEventLayer(EventLayer*) {
    if (delegate_) {
        delegate_->memoryLayerDidFinishEvent(this);
    }
}

}  // namespace music_select
