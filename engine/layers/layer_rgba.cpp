/*
 * Both cascade switches go on only after the base layer initialises, so a failed init returns
 * before them.
 */
#include "engine/layers/layer_rgba.h"

namespace engine {

LayerRGBA* LayerRGBA::create() {
    LayerRGBA* layer = new LayerRGBA();
    return finishCreate(layer, layer->init());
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
