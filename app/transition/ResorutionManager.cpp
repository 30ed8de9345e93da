/*
 * Maps the frame width to a row of a fixed table and passes that row's directory and scale to the
 * engine.
 */
#include "app/transition/ResorutionManager.h"

#include "engine/director/director.h"
#include "engine/platform/file_utils.h"

const S_RESOURCE g_Resources[3] = {
    {{1536, 2048}, {1536, 2732}, "iPadRetina", 4.0f},
    {{640, 960}, {768, 1366}, "iPhoneRetina", 2.0f},
    {{320, 480}, {384, 683}, "iPhone", 1.0f},
};

const engine::Size g_DesignResolutionSize{384, 683};

ResorutionManager* ResorutionManager::getInstance() {
    static ResorutionManager* instance = new ResorutionManager();
    return instance;
}

int ResorutionManager::typeForFrameWidth(float frameWidth) {
    // Rows must stay ordered from widest minimum to narrowest: a width of 1080 fails 1536 and
    // takes row 1 at 640.
    for (int i = 0; i < 3; ++i) {
        if (frameWidth >= g_Resources[i].minFrameSize.width) {
            return i;
        }
    }
    return 2;  // narrower than every row: the smallest pictures still fit best
}

int ResorutionManager::decideType(const engine::Size& frameSize) {
    type = typeForFrameWidth(frameSize.width);
    const S_RESOURCE& row = g_Resources[type];
    directory = row.directory;
    engine::FileUtils::getInstance()->setSearchResolutionsOrder({directory});
    // The scale comes from the widths, 768 / 384 = 2 for row 1, and not from the row's
    // contentScaleFactor.
    engine::Director::getInstance()->setContentScaleFactor(row.resourceSize.width /
                                                           g_DesignResolutionSize.width);
    return type;
}
