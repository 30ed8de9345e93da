#include "engine/layers/layer_rgba.h"

namespace engine {

LayerRGBA* LayerRGBA::create() {
    LayerRGBA* layer = new LayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerRGBA::init() {
    if (!Layer::init()) {
        return false;
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

}  // namespace engine
