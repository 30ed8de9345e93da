/*
 * Registers a colour layer for targeted touches and accepts each one that begins, running the
 * optional tap callback first.
 */
#include "app/transition/BaseCoverColorLayer.h"

#include "engine/director/director.h"
#include "engine/input/touch_dispatcher.h"

BaseCoverColorLayer* BaseCoverColorLayer::create(const engine::Color4B& color) {
    auto* layer = new BaseCoverColorLayer();
    return engine::finishCreate(layer, layer->initWithColor(color));
}

bool BaseCoverColorLayer::initWithColor(const engine::Color4B& color) {
    if (!engine::LayerColor::initWithColor(color)) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void BaseCoverColorLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TOUCH_PRIORITY,
                                                                               true);
}

bool BaseCoverColorLayer::onTouchBegan(engine::Touch*, engine::Event*) {
    if (onTap_) {
        onTap_();
    }
    // Accepting without testing the position or the callback is what makes the swallowing
    // registration take effect, so a cover with no callback blocks touches as well.
    return true;
}
