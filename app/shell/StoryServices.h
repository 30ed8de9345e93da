#pragma once
// The story as the game's screens reach it: the result screen asks through
// the seam whether a story is due and gets one event layer holding every
// due scene (kept in place behind its buttons when it ends).

#include "app/services/GameServices.h"

class StoryEvents : public GameStoryEvents {
public:
    bool canDoNextStory() override;
    engine::Node* createEventLayer(bool tutorialEvents,
                                   const std::function<void(engine::Node*)>& onClosed) override;
};

// Sets the story entry of the record.
void installStory(GameServices& services);
// Replays the story from the medals (every due step consumed unseen), then
// reads the pad-set and background choices; needs the catalogue and the
// search paths.
void loadStory();
