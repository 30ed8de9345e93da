/*
 * Plays queued story scenes on one layer: the front entry is the scene on screen, and
 * playCurrent() sends it by type to the comic, panel or staff roll steps. Those steps hand over to
 * one another through step_, on a timer or on a tap, and finish in commonAnimationEnd(), which
 * tidies up, tells the delegate and lets nextEvent() start the next scene or close the layer. The
 * scenes share the rays node, the music helpers and the set of sprite sheets held by this layer. A
 * scene stays at the front of the queue until its last step is over, because the steps read it
 * through current().
 */
#include "music_select/story/EventLayer.h"

#include <cstdio>

#include "draw/GameConcentratedLinework.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "music_select/story/SpriteSheetUses.h"
#include "util/SoundManager.h"

namespace music_select {

using namespace engine;

const Vec2 EventLayer::EVENT_ENCOUNTER_FACE_POS(98.f, 145.f);
const Vec2 EventLayer::EVENT_ENCOUNTER_NEED_BELL_POS(250.f, 110.f);
const Vec2 EventLayer::EVENT_ENCOUNTER_NEED_NUMBER_POS(150.f, 105.f);
const Vec2 EventLayer::EVENT_ENCOUNTER_MORE_BELL_POS(195.f, 39.f);
const Vec2 EventLayer::EVENT_ENCOUNTER_MORE_NUMBER_POS(76.f, 39.f);
const Vec2 EventLayer::EVENT_MEDIAN_NEED_BELL_POS(255.f, 110.f);
const Vec2 EventLayer::EVENT_MEDIAN_NEED_NUMBER_POS(150.f, 105.f);
const Vec2 EventLayer::EVENT_MEDIAN_MORE_BELL_POS(197.f, 39.f);
const Vec2 EventLayer::EVENT_MEDIAN_MORE_NUMBER_POS(67.f, 39.f);
const Vec2 EventLayer::EVENT_EVENT_END_FACE_POS(48.f, 42.f);

// Indexed directly with the result of currentCharacter(), so the table needs an entry for each id
// up to EventManager::CHARACTER_ID_MAX.
const Color3B EventLayer::CHARACTER_COLORS_LIGHT[9] = {
    {100, 230, 255}, {0, 130, 230}, {220, 110, 120}, {100, 230, 255}, {255, 180, 190},
    {160, 230, 96},  {255, 130, 0}, {255, 255, 5},   {180, 100, 220},
};
const Color3B EventLayer::CHARACTER_COLORS_DARK[9] = {
    {0, 200, 250},  {0, 90, 220},  {210, 30, 50}, {0, 200, 250}, {255, 100, 170},
    {100, 200, 60}, {255, 90, 20}, {255, 200, 0}, {140, 0, 200},
};

EventLayer* EventLayer::create() {
    auto* layer = new EventLayer();
    return finishCreate(layer, layer->init());
}

bool EventLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    setName("EventLayer");
    setContentSize(Director::getInstance()->getVisibleSize());
    // Placed by its centre, on whatever screen shows it.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(-128);
    // Swallowed touches keep taps from the screen underneath while scenes play; nextEvent()
    // switches touch off when the queue runs out.
    setSwallowsTouches(true);
    setKeypadEnabled(true);
    return true;
}

// Gives back what the scenes left loaded: shared sheets such as event_face.plist, and the
// character sheet of a comic kept as backdrop.
EventLayer::~EventLayer() {
    unloadAllPlists();
}

EventLayer* EventLayer::createWithDueStories(bool keepOnEnd) {
    EventManager* story = EventManager::getInstance();
    EventLayer* layer = nullptr;
    while (story->canDoNextStory()) {
        const EventManager::S_STORY_DATA* next = story->getNextStory();
        if (const EventManager::S_EVENT_DATA* event = story->getEventData(next->eventId)) {
            // The layer is made only when a step has event data, so a run of steps without any
            // still returns null. The first addAnimation() starts playing at once, so keep-on-end
            // has to be set before it.
            if (!layer) {
                layer = create();
                if (!layer) {
                    return nullptr;
                }
                layer->setKeepOnEnd(keepOnEnd);
            }
            layer->addAnimation(event->eventType, event->eventId, true);
        }
        // Advances even when the step had no event data; otherwise the loop would meet the same
        // step again.
        story->addMyStoryIndex(true);
    }
    return layer;
}

// Picks steps by their requirement type, not by progress, so it queues the same scenes however far
// the story has gone.
EventLayer* EventLayer::createWithTutorialEvents(bool keepOnEnd) {
    EventManager* story = EventManager::getInstance();
    EventLayer* layer = nullptr;
    for (const EventManager::S_STORY_DATA& step : story->getStoryDatas()) {
        if (step.requireType != EventManager::REQUIRE_TUTORIAL) {
            continue;
        }
        const EventManager::S_EVENT_DATA* event = story->getEventData(step.eventId);
        if (!event) {
            continue;
        }
        if (!layer) {
            layer = create();
            if (!layer) {
                return nullptr;
            }
            layer->setKeepOnEnd(keepOnEnd);
        }
        layer->addAnimation(event->eventType, event->eventId, true);
    }
    return layer;
}

// --- the queue

void EventLayer::addAnimation(int eventType, int eventId, bool showInfoWindow) {
    // Needed because playCurrent() has no error case: an unknown type would fall through to the
    // comics.
    if (eventType < 0 || eventType >= EventManager::EVENT_TYPE_COUNT) {
        engine::log("EventLayer: scene type %d ignored", eventType);
        return;
    }
    queue_.push_back({eventType, eventId, showInfoWindow});
    if (closed_) {
        // A kept layer plays again: it takes the taps again.
        closed_ = false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }
    // Size 1 means nothing was playing before this call. With A and then B queued, A starts here
    // and B waits until nextEvent() has popped A.
    if (queue_.size() == 1) {
        playCurrent();
    }
}

// Ids outside the known range fall back to 0, which keeps the colour table lookups within bounds.
int EventLayer::currentCharacter() const {
    const int id = EventManager::getInstance()->getPlayerID(current().eventId);
    return id >= 0 && id <= EventManager::CHARACTER_ID_MAX ? id : 0;
}

void EventLayer::playCurrent() {
    switch (current().eventType) {
        case EventManager::EVENT_OPENNING:
        case EventManager::EVENT_ENDING:
            loadPanels();
            break;
        case EventManager::EVENT_STAFF_CREDITS:
            loadStaffroll();
            break;
        default:
            loadComic();
            break;
    }
}

// Only meaningful while the playing scene is still in the queue. With two scenes on a kept layer
// it is false during the first and true during the second.
bool EventLayer::isLastOfKeptLayer() const {
    return keepOnEnd_ && queue_.size() == 1;
}

// Shared end of the comic, panel and staff roll scenes. The last scene of a kept layer loses just
// its info window; otherwise the whole comic goes, and the rays are hidden too when no scene
// follows.
void EventLayer::commonAnimationEnd() {
    Node* comic = getChildByTag(TAG_COMIC);
    if (isLastOfKeptLayer()) {
        if (comic) {
            comic->removeChildByTag(TAG_INFO_WINDOW);
        }
    } else {
        removeChildByTag(TAG_COMIC);
        if (queue_.size() == 1) {
            closeBGForce();
        }
    }
    // The finished scene is still at the front here, so a scene queued from this callback makes
    // the size at least 2 and is started by nextEvent(), not by addAnimation().
    if (delegate_) {
        delegate_->eventLayerDidPlayAnimation(this);
    }
    nextEvent();
}

void EventLayer::nextEvent() {
    if (!queue_.empty()) {
        queue_.pop_front();
    }
    if (!queue_.empty()) {
        playCurrent();
        return;
    }
    // Set before the callbacks below, so that an addAnimation() made from one of them finds the
    // layer closed and opens it again.
    closed_ = true;
    // A leftover step would call current() on an empty queue.
    step_.clear(this);
    // Kept as a backdrop, it must not stand between the child and the
    // screen underneath.
    setTouchEnabled(false);
    setKeypadEnabled(false);
    // The delegate or the callback may take the layer off its parent; this reference keeps it
    // alive until the matching release(). After that release it may be gone, so callers must not
    // touch members once nextEvent() returns.
    retain();
    if (delegate_) {
        delegate_->eventLayerDidCloseEventLayer(this);
    }
    if (closeCallback_) {
        // Moved out and emptied first, so it runs once and may itself set a new callback.
        auto callback = std::move(closeCallback_);
        closeCallback_ = nullptr;
        callback(this);
    }
    if (!keepOnEnd_ && getParent()) {
        removeFromParent();
    }
    release();
}

// --- step machine

bool EventLayer::onNextAnimation() {
    return step_.run(this);
}

// Claims a touch only while scenes play; the pending step then runs when the finger lifts.
bool EventLayer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return !closed_;
}

void EventLayer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    onNextAnimation();
}

void EventLayer::keyBackClicked() {
    onNextAnimation();
}

// --- sheets

bool EventLayer::loadPlist(const std::string& plist) {
    // One acquire per sheet and layer, however many scenes ask for it, so a single release
    // balances it.
    if (loadedPlists_.count(plist)) {
        return true;
    }
    // A failed acquire is not recorded, so it is never released.
    if (!SpriteSheetUses::getInstance()->acquire(plist)) {
        return false;
    }
    loadedPlists_.insert(plist);
    return true;
}

void EventLayer::unloadPlist(const std::string& plist) {
    if (loadedPlists_.erase(plist)) {
        SpriteSheetUses::getInstance()->release(plist);
    }
}

void EventLayer::unloadAllPlists() {
    for (const std::string& plist : loadedPlists_) {
        SpriteSheetUses::getInstance()->release(plist);
    }
    loadedPlists_.clear();
}

// --- the turning rays

void EventLayer::openBG(const Color3B& color) {
    const Color4B white(255, 255, 255, 255);
    const Color4B light(color.r, color.g, color.b, 255);
    // Rays left by an earlier scene are reused: the old blend and fade-out are stopped so that
    // they do not work against the new ones.
    if (auto* rays = dynamic_cast<game::GameConcentratedLinework*>(getChildByTag(TAG_FRAME_BG))) {
        rays->stopActionByTag(ACTION_BG_COLOR);
        rays->stopActionByTag(ACTION_BG_FADE_OUT);
        rays->setVisible(true);
        Action* blend = game::GCLColorTo::create(0.5f, white, light);
        blend->setTag(ACTION_BG_COLOR);
        rays->runAction(blend);
        // Fades in only when the rays are not fully opaque and no fade-in is already under way.
        if (rays->getOpacity() < 255 && !rays->getActionByTag(ACTION_BG_FADE_IN)) {
            Action* in = FadeIn::create(0.5f);
            in->setTag(ACTION_BG_FADE_IN);
            rays->runAction(in);
        }
        return;
    }
    const Size size = getContentSize();
    auto* rays = game::GameConcentratedLinework::create(white, light, size.height, 1.f, 9, 10);
    if (!rays) {
        return;
    }
    rays->setPosition(size.width / 2.f, size.height / 2.f);
    rays->setOpacity(0);
    addChild(rays, TAG_FRAME_BG, TAG_FRAME_BG);
    // The turning has no tag, so stopping fades and blends by tag leaves it running.
    rays->runAction(RepeatForever::create(game::GCLRotateBy::create(20.f, 360.f)));
    Action* in = FadeIn::create(0.5f);
    in->setTag(ACTION_BG_FADE_IN);
    rays->runAction(in);
}

// Jumps to the state openBG() blends towards, for when its half second is cut short. It creates
// nothing: without rays it returns.
void EventLayer::openBGForce(const Color3B& color) {
    auto* rays = dynamic_cast<game::GameConcentratedLinework*>(getChildByTag(TAG_FRAME_BG));
    if (!rays) {
        return;
    }
    rays->stopActionByTag(ACTION_BG_FADE_IN);
    rays->stopActionByTag(ACTION_BG_FADE_OUT);
    rays->stopActionByTag(ACTION_BG_COLOR);
    rays->setVisible(true);
    rays->setOpacity(255);
    rays->setColor(0, Color4B(255, 255, 255, 255));
    rays->setColor(1, Color4B(color.r, color.g, color.b, 255));
}

// The fade lasts 0.5 s, the same as the delay the closing steps set after calling this.
void EventLayer::closeBG() {
    Node* rays = getChildByTag(TAG_FRAME_BG);
    if (!rays) {
        return;
    }
    rays->stopActionByTag(ACTION_BG_FADE_IN);
    Action* out = FadeOut::create(0.5f);
    out->setTag(ACTION_BG_FADE_OUT);
    rays->runAction(out);
}

// Hides the rays but keeps the node, which openBG() shows again for a later scene.
void EventLayer::closeBGForce() {
    if (Node* rays = getChildByTag(TAG_FRAME_BG)) {
        rays->stopActionByTag(ACTION_BG_FADE_IN);
        rays->stopActionByTag(ACTION_BG_FADE_OUT);
        rays->setOpacity(0);
        rays->setVisible(false);
    }
}

// --- sound

void EventLayer::callBGM(const std::string& file) {
    util::SoundManager* sound = util::SoundManager::getInstance();
    // Leaves the music running when consecutive scenes share a track, instead of starting it over.
    if (sound->getCurrentBgm() != file) {
        sound->playBgm(file, true, 0.f, 0.f);
    }
}

// Character 3 gets BGM4_3.mp3 if that file exists, otherwise BGM4_0.mp3.
void EventLayer::callCharacterBGM(int characterId) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM4_%d.mp3", characterId);
    callBGM(FileUtils::getInstance()->isFileExist(name) ? std::string(name)
                                                        : std::string("BGM4_0.mp3"));
}

}  // namespace music_select
