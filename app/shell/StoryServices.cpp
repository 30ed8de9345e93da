/*
 * Puts a StoryEvents object, which holds no state of its own, into the service record. It forwards
 * to the event manager and builds event layers.
 */
#include "app/shell/StoryServices.h"

#include "music_select/story/EventLayer.h"
#include "music_select/story/EventManager.h"

using music_select::EventLayer;
using music_select::EventManager;

bool StoryEvents::canDoNextStory() {
    return EventManager::getInstance()->canDoNextStory();
}

engine::Node* StoryEvents::createEventLayer(bool tutorialEvents,
                                            const std::function<void(engine::Node*)>& onClosed) {
    EventLayer* layer = tutorialEvents ? EventLayer::createWithTutorialEvents(true)
                                       : EventLayer::createWithDueStories(true);
    if (layer && onClosed) {
        // The lambda keeps its own copy of onClosed, since the caller's reference may be gone when
        // the layer closes.
        layer->setCloseCallback([onClosed](EventLayer* closed) { onClosed(closed); });
    }
    return layer;
}

void installStory(GameServices& services) {
    services.story = std::make_shared<StoryEvents>();
}

void loadStory() {
    EventManager::getInstance()->calcInitEvent();
}
