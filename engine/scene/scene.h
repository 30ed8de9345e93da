#pragma once

#include "engine/scene/node.h"

namespace engine {

// The root of what is on screen: as large as the design area, anchored at
// its centre but positioned by its corner.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace engine
