/*
 * Builds the achievement pop-up: the shared pop-up base gets its sizes and colour, then the list
 * is hung inside the base's clip. initPopup has to run first, because the header, the clip and the
 * list size used afterwards are set there.
 */
#include "music_select/select/album/MusicSelectAchieveLayer.h"

#include "draw/ScissorLayer.h"
#include "music_select/select/album/PopupGeometry.h"

namespace music_select {

MusicSelectAchieveLayer* MusicSelectAchieveLayer::create() {
    auto* layer = new MusicSelectAchieveLayer();
    return engine::finishCreate(layer, layer->init());
}

bool MusicSelectAchieveLayer::init() {
    if (!initPopup("MusicSelectAchieveLayer", popup_geometry::WINDOW_SIZE,
                   popup_geometry::HEADER_HEIGHT, popup_geometry::LIST_SIZE,
                   popup_geometry::LIST_BOTTOM, popup_geometry::ACHIEVE_COLOR)) {
        return false;
    }
    // Taken before the list is created, so the sheet is already held when cells ask for pictures.
    useSheet(THUMBNAIL_SHEET);
    addHeaderPictures("title_bell.png");
    scroll_ = MusicSelectAchieveScroll::create(getListSize());
    if (!scroll_) {
        return false;
    }
    scroll_->setPosition(engine::Vec2(getListSize().width / 2.f, 0.f));
    getListClip()->addChild(scroll_, TAG_SCROLL, TAG_SCROLL);
    return true;
}

}  // namespace music_select
