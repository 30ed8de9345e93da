#pragma once
// Chooses the resolution class of the device: which picture directory is
// used and how many pixels a design point has.

#include <string>

#include "engine/base/types.h"

struct S_RESOURCE {
    engine::Size minFrameSize;  // only the width takes part in the choice
    engine::Size resourceSize;
    const char* directory;
    float contentScaleFactor;
};

// Tried in order; the first row whose minimum width the frame reaches wins.
extern const S_RESOURCE g_Resources[3];
extern const engine::Size g_DesignResolutionSize;

class ResorutionManager {
public:
    static ResorutionManager* getInstance();

    // Picks the row for this frame size (pixels), sets the search resolution
    // order and the content scale factor. Returns the row index.
    int decideType(const engine::Size& frameSize);
    // The row alone, without touching the engine.
    static int typeForFrameWidth(float frameWidth);
    // Back to the state of a fresh process (tests call this between cases).
    void reset() { *this = ResorutionManager(); }

    int type = 2;
    std::string directory = "iPhone";

private:
    ResorutionManager() = default;
};
