#pragma once
// A layer whose colour and opacity reach its children: fading or tinting the
// container fades or tints everything inside it, each child keeping its own
// colour multiplied by the container's.

#include "engine/scene/layer.h"

namespace engine {

class LayerRGBA : public Layer {
public:
    static LayerRGBA* create();
    bool init() override;

protected:
    LayerRGBA() = default;
};

}  // namespace engine
