// The scenes of the event layer: character comics and presents, the
// opening and ending panels, and the staff roll.
#include <algorithm>
#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/layers/layer_rgba.h"
#include "engine/platform/file_utils.h"
#include "engine/sprites/sprite.h"
#include "music_select/story/EventLayer.h"
#include "util/CommonNumber.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using namespace engine;
using E = EventManager;
using S = preinstall::PreinSound;

namespace {

// The pattern must take exactly one int. Results longer than 63 characters are cut.
std::string format(const char* pattern, int value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

const char* kMedalPlist = "medal.plist";
const char* kNumberPlist = "number_w.plist";
// The remaining count of the next goal.
const Color3B kBrown(120, 70, 30);

// Where the comic's pieces come to rest, in the layer's points.
Vec2 framePlace(const Size& s) {
    // The resting places are offsets from the layer's centre. In a layer 640 high the frame rests
    // at y = 340, the caption at 525, the balloon at 425 and the info window at 105.
    return Vec2(s.width / 2.f, s.height / 2.f + 20.f);
}
Vec2 captionPlace(const Size& s) {
    return Vec2(s.width / 2.f, s.height / 2.f + 205.f);
}
Vec2 balloonPlace(const Size& s) {
    return Vec2(s.width / 2.f - 100.f, s.height / 2.f + 105.f);
}
Vec2 infoPlace(const Size& s) {
    return Vec2(s.width / 2.f, s.height / 2.f - 215.f);
}
// Used by both the entrance and setAnimationKomaTextEnd(), so that skipping the entrance does not
// change the window's size.
constexpr float kInfoScale = 0.8f;

// Drops from the top edge after the delay, then squashes and settles.
void dropIn(Node* node, const Vec2& place, float delay, float top) {
    // Starts half the node's height above the given top, so a node placed by its centre begins
    // just out of sight.
    node->setPosition(place.x, top + node->getContentSize().height / 2.f);
    // Takes 0.6 s after the delay: 0.3 s of fall and three scalings of 0.1 s. A delay of 0.1 s
    // thus ends at 0.7 s.
    node->runAction(Sequence::create(
        DelayTime::create(delay), MoveTo::create(0.3f, place), ScaleTo::create(0.1f, 1.1f, 0.9f),
        ScaleTo::create(0.1f, 0.9f, 1.1f), ScaleTo::create(0.1f, 1.f, 1.f)));
}

// Puts a piece into the final state of its entrance, whether that is still running, over or not
// yet begun. Actions are stopped first, or a running move or scale would overwrite these values.
// Null is accepted because many scenes lack some of the pieces.
void settle(Node* node, const Vec2& place, float scale) {
    if (!node) {
        return;
    }
    node->stopAllActions();
    node->setPosition(place);
    node->setScale(scale);
    node->setOpacity(255);
    node->setVisible(true);
}

// Takes 0.25 s, which fits in the 0.5 s the closing steps wait. The node stays in the tree at
// scale 0 until its parent or a later step removes it.
void shrink(Node* node) {
    if (node) {
        node->stopAllActions();
        node->runAction(Sequence::create(ScaleTo::create(0.05f, 1.1f), ScaleTo::create(0.2f, 0.f)));
    }
}

// The scene types that set characterPlist_ in loadComic(); the presents are left out because they
// use shared sheets only.
bool isComicWithCharacterSheet(int type) {
    return type == E::EVENT_ENCOUNTER || type == E::EVENT_MEDIAN || type == E::EVENT_CLEAR ||
           type == E::EVENT_TUTORIAL_MEDIAN || type == E::EVENT_TUTORIAL_CLEAR;
}

}  // namespace

// --- comics and presents

Node* EventLayer::createComic() {
    // Drops the comic of an earlier scene first, including one kept as a backdrop, so that lookups
    // by TAG_COMIC find the new container.
    removeChildByTag(TAG_COMIC);
    LayerRGBA* comic = LayerRGBA::create();
    comic->setContentSize(getContentSize());
    comic->setCascadeOpacityEnabled(true);
    addChild(comic, TAG_COMIC, TAG_COMIC);
    return comic;
}

// Acquires the sheets before openComic() creates sprites from them. Only the character sheet is
// remembered, for closeComicEnd() to release; the shared ones stay held until the layer is
// destroyed, so later scenes find them loaded.
void EventLayer::loadComic() {
    const S_EVENT& e = current();
    const int character = currentCharacter();
    // The presents set no name, and a stale one would load a sheet they do not need.
    characterPlist_.clear();
    switch (e.eventType) {
        case E::EVENT_ENCOUNTER:
            loadPlist("event_encounter.plist");
            loadPlist("event_face.plist");
            characterPlist_ = format("chara_%d_encounter.plist", character);
            break;
        case E::EVENT_MEDIAN:
            loadPlist("event_median.plist");
            // Character 4 gives chara_4_median.plist.
            characterPlist_ = format("chara_%d_median.plist", character);
            break;
        case E::EVENT_CLEAR:
            loadPlist("event_end.plist");
            loadPlist("event_face.plist");
            characterPlist_ = format("chara_%d_end.plist", character);
            break;
        // The lessons are tied to character 1, whatever id the event itself yields; the colours,
        // music and pictures below use 1 as well.
        case E::EVENT_TUTORIAL_MEDIAN:
            characterPlist_ = "chara_1_median.plist";
            break;
        case E::EVENT_TUTORIAL_CLEAR:
            characterPlist_ = "chara_1_end.plist";
            break;
        case E::EVENT_GET_PANEL:
            loadPlist("event_end.plist");
            loadPlist("thumbnail.plist");
            break;
        case E::EVENT_GET_BACKGROUND:
            loadPlist("event_median.plist");
            loadPlist("thumbnail.plist");
            loadPlist("event_face.plist");
            // The "NEW" sticker is drawn once, with the pad-set pictures.
            loadPlist("event_end.plist");
            break;
        default:
            break;
    }
    if (!characterPlist_.empty()) {
        loadPlist(characterPlist_);
    }
    // Load starts Open at once.
    openComic();
}

// Starts the scene's entrance and schedules openComicEnd() for when it should be over. The delay
// depends on the pieces the scene has, and a tap brings the same step forward.
void EventLayer::openComic() {
    const S_EVENT& e = current();
    const int character = currentCharacter();
    Node* comic = createComic();
    const Color3B light = CHARACTER_COLORS_LIGHT[character];
    switch (e.eventType) {
        case E::EVENT_ENCOUNTER: {
            openBG(light);
            callCharacterBGM(character);
            const Size size = getContentSize();
            const Vec2 centre(size.width / 2.f, size.height / 2.f);
            Sprite* rays =
                util::UI_Macro::createSprite("balloon_bg.png", TAG_SPLASH_BG, TAG_SPLASH_BG, comic);
            Sprite* splash = util::UI_Macro::createSprite(format("balloon_%d.png", character),
                                                          TAG_SPLASH, TAG_SPLASH, comic);
            for (Sprite* s : {rays, splash}) {
                if (!s) {
                    continue;
                }
                s->setPosition(centre);
                s->setScale(0.f);
                // The splash lasts 0.2 + 0.05 + 3.5 + 0.3 = 4.05 s and then removes itself, just
                // before the pictures come at 4.1 s.
                s->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f),
                                              ScaleTo::create(0.05f, 1.f), DelayTime::create(3.5f),
                                              FadeOut::create(0.3f), RemoveSelf::create()));
            }
            util::SoundManager::getInstance()->playSE(S::SE_STORY_ENCOUNTER);
            // Runs on the comic and not on the layer, so that openComicEnd() can cancel it with
            // comic->stopAllActions() when the splash is skipped.
            comic->runAction(Sequence::create(
                DelayTime::create(4.1f), CallFunc::create(this, &EventLayer::openComicPictures)));
            // 4.1 s of splash plus 2.3 s for the pictures, whose last piece, the info window, is
            // in place 2.0 s after they start.
            setNextAnimation(&EventLayer::openComicEnd, true, 4.1f + 2.3f);
            return;
        }
        case E::EVENT_MEDIAN:
            openBG(light);
            callCharacterBGM(character);
            openComicPictures();
            // This scene has no info window; its last piece is the balloon, done after 1.3 + 0.2 +
            // 0.05 + 0.05 = 1.6 s.
            setNextAnimation(&EventLayer::openComicEnd, true, 1.7f);
            return;
        case E::EVENT_CLEAR:
            openBG(light);
            callCharacterBGM(character);
            openComicPictures();
            // Leaves room for the info window, which settles at 2.0 s.
            setNextAnimation(&EventLayer::openComicEnd, true, 2.6f);
            return;
        case E::EVENT_TUTORIAL_MEDIAN:
        case E::EVENT_TUTORIAL_CLEAR:
            openBG(CHARACTER_COLORS_LIGHT[1]);
            callCharacterBGM(1);
            openComicPictures();
            setNextAnimation(&EventLayer::openComicEnd, true, 0.5f);
            return;
        default:  // the presents
            openBG(light);
            util::SoundManager::getInstance()->playSE(S::SE_STORY_PRESENT);
            openComicPictures();
            setNextAnimation(&EventLayer::openComicEnd, true, 2.6f);
            return;
    }
}

// The frame, caption, balloon and info window of the scene playing, and
// their entrance.
void EventLayer::openComicPictures() {
    Node* comic = getChildByTag(TAG_COMIC);
    // Reached both from the encounter's timer and from openComicEnd(). A frame already present
    // means the pictures are built, and a second call must not add them again or restart their
    // entrance.
    if (!comic || comic->getChildByTag(TAG_FRAME)) {
        return;
    }
    const S_EVENT& e = current();
    const int character = currentCharacter();
    switch (e.eventType) {
        case E::EVENT_ENCOUNTER:
            // The second argument is the stage in the picture names: 1 for the encounter, 2 for
            // halfway, 3 for the end. An empty name means the scene goes without that piece.
            buildComic(character, 1, "serif_1.png", e.showInfoWindow ? "window_1.png" : "");
            break;
        case E::EVENT_MEDIAN:
            buildComic(character, 2, "", "");
            break;
        case E::EVENT_CLEAR:
            buildComic(character, 3, "", e.showInfoWindow ? "window_3.png" : "");
            break;
        case E::EVENT_TUTORIAL_MEDIAN:
            buildComic(1, 2, "", "");
            break;
        case E::EVENT_TUTORIAL_CLEAR:
            buildComic(1, 3, "", "");
            break;
        case E::EVENT_GET_PANEL:
        case E::EVENT_GET_BACKGROUND: {
            const bool panel = e.eventType == E::EVENT_GET_PANEL;
            // The present is found through the event's presentIndex. If either record is missing,
            // the window still appears, just without thumbnail and sticker.
            const E::S_EVENT_DATA* event = E::getInstance()->getEventData(e.eventId);
            const E::S_PRESENT_DATA* present =
                event ? E::getInstance()->getPresentData(event->presentIndex) : nullptr;
            // Tagged as the frame, so the shared entrance, settling and closing move it, and the
            // check at the top of this method sees that the scene is built.
            Sprite* window = util::UI_Macro::createSprite(panel ? "window_4.png" : "window_2.png",
                                                          6, TAG_FRAME, comic);
            if (window && present) {
                const char* pattern = panel ? "panel_thumbnail_%d.png" : "BG_thumbnail_%d.png";
                if (Sprite* thumb = util::UI_Macro::createSprite(
                        format(pattern, present->presentId), 1, TAG_THUMBNAIL, window)) {
                    if (panel) {
                        thumb->setPosition(window->getContentSize().width / 2.f, 100.f);
                    } else {
                        // Smaller, in the corner the next goal leaves free.
                        thumb->setScale(0.7f);
                        thumb->setPosition(62.f, 112.f);
                    }
                    if (Sprite* sticker =
                            util::UI_Macro::createSprite("new.png", 2, TAG_NEW, window)) {
                        const Vec2 p = thumb->getPosition();
                        // The sticker sits up and to the right of the thumbnail by 40 points times
                        // its scale. For a background that is 40 * 0.7 = 28, so the sticker lands
                        // at (90, 140).
                        const float reach = 40.f * thumb->getScale();
                        sticker->setPosition(p.x + reach, p.y + reach);
                        sticker->setRotation(10.f);
                        // Rocks for as long as the sticker exists: settle() stops the actions of
                        // the window, not those of its children.
                        sticker->runAction(RepeatForever::create(Sequence::create(
                            RotateTo::create(0.2f, -10.f), RotateTo::create(0.2f, 10.f))));
                    }
                }
            }
            if (window && !panel) {
                // Only the background present shows the next goal, with the same positions
                // constants as the halfway scene's window.
                addNextGoal(window, true);
            }
            util::UI_Macro::createSprite(panel ? "serif_3.png" : "serif_2.png", 7, TAG_CAPTION,
                                         comic);
            break;
        }
        default:
            break;
    }
    // Has to come last, since it finds the pieces by their tags.
    setAnimationKomaText();
}

// Builds the pieces without placing them; setAnimationKomaText() does that. Requires the comic
// container to exist.
void EventLayer::buildComic(int characterId, int stage, const std::string& caption,
                            const std::string& window) {
    Node* comic = getChildByTag(TAG_COMIC);
    // format() takes a single number, so the stage is appended separately: character 5 at stage 3
    // gives frame_5_3.png.
    util::UI_Macro::createSprite(format("frame_%d_", characterId) + std::to_string(stage) + ".png",
                                 6, TAG_FRAME, comic);
    if (!caption.empty()) {
        util::UI_Macro::createSprite(caption, 7, TAG_CAPTION, comic);
    }
    util::UI_Macro::createSprite(
        format("balloon_%d_", characterId) + std::to_string(stage) + ".png", 7, TAG_BALLOON, comic);
    if (window.empty()) {
        return;
    }
    Sprite* info = util::UI_Macro::createSprite(window, 7, TAG_INFO_WINDOW, comic);
    if (!info) {
        return;
    }
    // Lets the face, medals and numbers fade in with the window, whose opacity the entrance
    // animates from 0.
    info->setCascadeOpacityEnabled(true);
    const bool end = stage == 3;
    if (end ? EVENT_EVENT_END_FACE_SHOW : EVENT_ENCOUNTER_FACE_SHOW) {
        // The joining character, or the one met.
        const E::S_EVENT_DATA* event = E::getInstance()->getEventData(current().eventId);
        // Stays the scene's own character unless this is the end scene and its present is a
        // character; then the face is that of presentId.
        int face = characterId;
        if (end && event) {
            if (const E::S_PRESENT_DATA* p =
                    E::getInstance()->getPresentData(event->presentIndex)) {
                face = p->presentType == E::PRESENT_CHARACTER ? p->presentId : characterId;
            }
        }
        if (Sprite* portrait =
                util::UI_Macro::createSprite(format("face_%d.png", face), 1, 1, info)) {
            portrait->setPosition(end ? EVENT_EVENT_END_FACE_POS : EVENT_ENCOUNTER_FACE_POS);
            portrait->setScale(end ? EVENT_EVENT_END_FACE_SCALE : EVENT_ENCOUNTER_FACE_SCALE);
        }
    }
    // The end window announces no next goal; only the encounter's does.
    if (!end) {
        addNextGoal(info, false);
    }
}

// Fills a window with the medal and count the next story step requires and how many are still
// missing. Without a further goal the window is left as it is. The median flag chooses which set
// of positions and switches applies.
void EventLayer::addNextGoal(Node* window, bool median) {
    E* story = E::getInstance();
    const E::S_STORY_DATA* goal = story->getNextRequire(current().eventId);
    if (!goal) {
        return;
    }
    // Loaded only when there is a goal to show. Repeated calls cost nothing, since loadPlist()
    // skips a sheet already held.
    loadPlist(kMedalPlist);
    loadPlist(kNumberPlist);
    // Requirement types other than silver and gold show as bronze. The choice of kind below must
    // follow the same mapping, or the picture and the count would be about different medals.
    const char* medal = goal->requireType == E::REQUIRE_SILVER ? "medal_silver.png"
                        : goal->requireType == E::REQUIRE_GOLD ? "medal_gold.png"
                                                               : "medal_bronze.png";
    const int kind = goal->requireType == E::REQUIRE_SILVER ? E::MEDAL_SILVER
                     : goal->requireType == E::REQUIRE_GOLD ? E::MEDAL_GOLD
                                                            : E::MEDAL_BRONZE;
    // With 10 required and 7 owned this is 3; with 12 owned it is 0 and not -2.
    const int remaining = std::max(0, goal->requireCount - E::getMedalNum(kind));
    const bool needBell = median ? EVENT_MEDIAN_NEED_BELL_SHOW : EVENT_ENCOUNTER_NEED_BELL_SHOW;
    const bool needNumber =
        median ? EVENT_MEDIAN_NEED_NUMBER_SHOW : EVENT_ENCOUNTER_NEED_NUMBER_SHOW;
    const bool moreBell = median ? EVENT_MEDIAN_MORE_BELL_SHOW : EVENT_ENCOUNTER_MORE_BELL_SHOW;
    const bool moreNumber =
        median ? EVENT_MEDIAN_MORE_NUMBER_SHOW : EVENT_ENCOUNTER_MORE_NUMBER_SHOW;
    if (needBell) {
        if (Sprite* s = util::UI_Macro::createSprite(medal, 2, 2, window)) {
            s->setPosition(median ? EVENT_MEDIAN_NEED_BELL_POS : EVENT_ENCOUNTER_NEED_BELL_POS);
        }
    }
    if (needNumber) {
        if (auto* n = common::CommonNumber::createNumber(goal->requireCount, Color3B(255, 255, 255),
                                                         1.f, window)) {
            // Inside the window the tags are 2 and 3 for the required medal and count, 4 and 5 for
            // the missing ones; the face in a comic's info window has 1.
            n->setTag(3);
            n->setPosition(median ? EVENT_MEDIAN_NEED_NUMBER_POS : EVENT_ENCOUNTER_NEED_NUMBER_POS);
        }
    }
    if (moreBell) {
        if (Sprite* s = util::UI_Macro::createSprite(medal, 2, 4, window)) {
            s->setPosition(median ? EVENT_MEDIAN_MORE_BELL_POS : EVENT_ENCOUNTER_MORE_BELL_POS);
        }
    }
    if (moreNumber) {
        if (auto* n = common::CommonNumber::createNumber(remaining, kBrown, 1.f, window)) {
            n->setTag(5);
            n->setPosition(median ? EVENT_MEDIAN_MORE_NUMBER_POS : EVENT_ENCOUNTER_MORE_NUMBER_POS);
        }
    }
}

void EventLayer::setAnimationKomaText() {
    // Not checked for null: the caller, openComicPictures(), has already found the comic. The
    // pieces come in turn, the frame from 0.1 s, the caption from 0.5 s, the balloon from 1.3 s
    // and the info window from 1.8 s, and those the scene lacks are passed over.
    Node* comic = getChildByTag(TAG_COMIC);
    const Size size = getContentSize();
    if (Node* frame = comic->getChildByTag(TAG_FRAME)) {
        dropIn(frame, framePlace(size), 0.1f, size.height);
    }
    if (Node* caption = comic->getChildByTag(TAG_CAPTION)) {
        dropIn(caption, captionPlace(size), 0.5f, size.height);
    }
    if (Node* balloon = comic->getChildByTag(TAG_BALLOON)) {
        balloon->setPosition(balloonPlace(size));
        balloon->setScale(0.f);
        balloon->runAction(Sequence::create(DelayTime::create(1.3f), ScaleTo::create(0.2f, 1.1f),
                                            ScaleTo::create(0.05f, 0.9f),
                                            ScaleTo::create(0.05f, 1.f)));
    }
    if (Node* info = comic->getChildByTag(TAG_INFO_WINDOW)) {
        const Vec2 place = infoPlace(size);
        // Set at once rather than animated: this piece only fades in while rising 40 points to its
        // place.
        info->setScale(kInfoScale);
        info->setOpacity(0);
        info->setPosition(place.x, place.y - 40.f);
        info->runAction(
            Sequence::create(DelayTime::create(1.8f),
                             Spawn::create(FadeIn::create(0.2f), MoveTo::create(0.2f, place))));
    }
}

// Uses the same place helpers as the entrance, so a scene that was tapped forward looks the same
// as one left to run.
void EventLayer::setAnimationKomaTextEnd() {
    Node* comic = getChildByTag(TAG_COMIC);
    if (!comic) {
        return;
    }
    const Size size = getContentSize();
    settle(comic->getChildByTag(TAG_FRAME), framePlace(size), 1.f);
    settle(comic->getChildByTag(TAG_CAPTION), captionPlace(size), 1.f);
    settle(comic->getChildByTag(TAG_BALLOON), balloonPlace(size), 1.f);
    settle(comic->getChildByTag(TAG_INFO_WINDOW), infoPlace(size), kInfoScale);
}

// For the last scene of a kept layer only the info window shrinks, because the other pieces stay
// as the backdrop. commonAnimationEnd() makes the same distinction when it removes nodes.
void EventLayer::setAnimationKomaTextClose() {
    Node* comic = getChildByTag(TAG_COMIC);
    if (!comic) {
        return;
    }
    if (isLastOfKeptLayer()) {
        shrink(comic->getChildByTag(TAG_INFO_WINDOW));
        return;
    }
    for (int tag : {TAG_FRAME, TAG_CAPTION, TAG_BALLOON, TAG_INFO_WINDOW}) {
        shrink(comic->getChildByTag(tag));
    }
}

// Brings the scene to its resting state, whether the timer or a tap led here. The order matters:
// cancel the delayed pictures, clear the splash, build the pictures if they are not there yet, and
// only then settle them.
void EventLayer::openComicEnd() {
    Node* comic = getChildByTag(TAG_COMIC);
    if (comic) {
        // A tap during the encounter's splash skips it.
        comic->stopAllActions();
        comic->removeChildByTag(TAG_SPLASH_BG);
        comic->removeChildByTag(TAG_SPLASH);
        // Returns at once when the pictures were already built, which is the case unless the
        // encounter's splash was skipped.
        openComicPictures();
    }
    const int type = current().eventType;
    // The lessons take the colour of character 1, as in openComic(); otherwise the rays would
    // change colour at this point.
    const bool lesson = type == E::EVENT_TUTORIAL_MEDIAN || type == E::EVENT_TUTORIAL_CLEAR;
    openBGForce(CHARACTER_COLORS_LIGHT[lesson ? 1 : currentCharacter()]);
    setAnimationKomaTextEnd();
    setNextAnimation(&EventLayer::closeComic, true, EVENT_WAIT_TIME);
}

// The rays stay lit behind a comic that is kept. The 0.5 s before the next step covers both the
// fade of the rays and the 0.25 s shrink.
void EventLayer::closeComic() {
    if (!isLastOfKeptLayer()) {
        closeBG();
    }
    setAnimationKomaTextClose();
    setNextAnimation(&EventLayer::closeComicEnd, true, 0.5f);
}

void EventLayer::closeComicEnd() {
    // A kept comic goes on showing pictures from its character sheet, so that sheet is not
    // released here but by the destructor.
    if (isComicWithCharacterSheet(current().eventType) && !characterPlist_.empty() &&
        !isLastOfKeptLayer()) {
        unloadPlist(characterPlist_);
    }
    // Must come before commonAnimationEnd(), which may start the next scene at once: clearing
    // afterwards would wipe the name that scene has just stored.
    characterPlist_.clear();
    commonAnimationEnd();
}

// --- opening and ending

Vec2 EventLayer::panelPlace(int index, int shown) const {
    // A column centred on the screen that grows towards y = 50, the earlier
    // panels moving up to make room.
    const Size size = getContentSize();
    // Panels are at most 140 points apart, and closer on low screens: a height of 480 gives (480 -
    // 100) / 4 = 95.
    const float step = std::min(140.f, (size.height - 100.f) / PANEL_COUNT);
    // Half the column lies above the centre. At height 960 a single panel sits at y = 480; with
    // two, the first is at 550 and the second at 410.
    const float top = size.height / 2.f + static_cast<float>(shown - 1) * step / 2.f;
    return Vec2(size.width / 2.f, top - static_cast<float>(index) * step);
}

void EventLayer::loadPanels() {
    const bool opening = current().eventType == E::EVENT_OPENNING;
    loadPlist(opening ? "event_opening.plist" : "event_ending.plist");
    callBGM(opening ? "BGM1.mp3" : "BGM5.mp3");
    openBG(CHARACTER_COLORS_LIGHT[1]);
    Node* comic = createComic();
    const Size size = getContentSize();
    // All panels are created up front and parked below the bottom edge; openPanel() brings them in
    // one by one. Files count from 1 and tags from TAG_PANEL_FIRST, so op_1.png has tag 10.
    for (int n = 0; n < PANEL_COUNT; ++n) {
        Sprite* panel =
            util::UI_Macro::createSprite(format(opening ? "op_%d.png" : "ed_%d.png", n + 1),
                                         TAG_PANEL_FIRST + n, TAG_PANEL_FIRST + n, comic);
        if (panel) {
            panel->setScale(1.2f);
            panel->setPosition(size.width / 2.f, -panel->getContentSize().height);
        }
    }
    // An earlier opening or ending on the same layer leaves this at its final count.
    panelsShown_ = 0;
    openPanel();
}

// Schedules itself as the next step, so each run, by timer or tap, adds one panel. The first four
// runs show panels, and the fifth closes the scene.
void EventLayer::openPanel() {
    Node* comic = getChildByTag(TAG_COMIC);
    if (!comic) {
        return;
    }
    if (panelsShown_ > 0) {
        // Whatever the last panel was doing, it is in place now.
        for (int i = 0; i < panelsShown_; ++i) {
            // Uses the count before the new panel is added, so the slide below starts from the
            // finished previous layout even if a tap interrupted it.
            settle(comic->getChildByTag(TAG_PANEL_FIRST + i), panelPlace(i, panelsShown_), 1.f);
        }
    }
    if (panelsShown_ >= PANEL_COUNT) {
        closePanels();
        return;
    }
    // Raised before the loop, because panelPlace() needs the new count to make room for the added
    // panel.
    const int shown = ++panelsShown_;
    for (int i = 0; i < shown; ++i) {
        Node* panel = comic->getChildByTag(TAG_PANEL_FIRST + i);
        if (!panel) {
            continue;
        }
        // Earlier panels slide up by half a step: with a step of 140, the first moves 70 points
        // when the second arrives.
        if (i + 1 < shown) {
            panel->runAction(MoveTo::create(0.3f, panelPlace(i, shown)));
            continue;
        }
        // The newest panel appears at its place, shrinking from 20 times its size while it fades
        // in.
        panel->setPosition(panelPlace(i, shown));
        panel->setScale(20.f);
        panel->setOpacity(0);
        panel->runAction(Spawn::create(ScaleTo::create(0.3f, 1.f), FadeIn::create(0.3f)));
    }
    util::SoundManager::getInstance()->playSE(S::SE_STORY_ENCOUNTER);
    // Untouched, four panels at 5 s each make the scene last 20 s before it starts to close.
    setNextAnimation(&EventLayer::openPanel, true, EVENT_OPENNING_WAIT_TIME);
}

// Shrinks the container as a whole, unlike the comics, which shrink piece by piece.
void EventLayer::closePanels() {
    if (Node* comic = getChildByTag(TAG_COMIC)) {
        shrink(comic);
    }
    closeBG();
    setNextAnimation(&EventLayer::closePanelsEnd, true, 0.5f);
}

void EventLayer::closePanelsEnd() {
    // Reads current(), so it has to run before commonAnimationEnd() pops this scene from the
    // queue.
    unloadPlist(current().eventType == E::EVENT_OPENNING ? "event_opening.plist"
                                                         : "event_ending.plist");
    commonAnimationEnd();
}

// --- staff roll

void EventLayer::loadStaffroll() {
    loadPlist("event_credit.plist");
    Node* comic = createComic();
    // Open: the rays, the music, the roll.
    openBG(CHARACTER_COLORS_LIGHT[1]);
    // Falls back to the ending's music when there is no BGM6.mp3.
    callBGM(FileUtils::getInstance()->isFileExist("BGM6.mp3") ? "BGM6.mp3" : "BGM5.mp3");
    StaffrollLayer* roll = StaffrollLayer::create();
    // Without a roll staffrollEnd() would never be called, so the scene goes straight to its
    // closing pictures.
    if (!roll) {
        openStaffroll2();
        return;
    }
    const Size size = getContentSize();
    roll->setPosition(size.width / 2.f, size.height / 2.f);
    roll->setDelegate(this);
    comic->addChild(roll, 7, TAG_STAFFROLL);
    // Nothing to skip to while the roll runs: holding a finger speeds it up.
    step_.clear(this);
}

// The way on from the roll: no step is pending while it runs, so taps on this layer do nothing
// until the roll reports its end.
void EventLayer::staffrollEnd(StaffrollLayer* /*layer*/) {
    openStaffroll2();
}

// Adds the three closing pictures over the roll's container. The band and the title fade in at
// once, the third after 1.5 s, so the last fade ends at 2.0 s, when the next step is due.
void EventLayer::openStaffroll2() {
    Node* comic = getChildByTag(TAG_COMIC);
    if (!comic) {
        return;
    }
    const Size size = getContentSize();
    if (Sprite* band =
            util::UI_Macro::createSprite("credit_character.png", 7, TAG_CREDIT_CHARACTER, comic)) {
        band->setPosition(size.width / 2.f, size.height / 2.f - 40.f);
        band->setOpacity(0);
        band->runAction(FadeIn::create(0.5f));
    }
    if (Sprite* title =
            util::UI_Macro::createSprite("credit_title.png", 7, TAG_CREDIT_TITLE, comic)) {
        title->setPosition(size.width / 2.f, size.height / 2.f + 90.f);
        title->setOpacity(0);
        title->runAction(FadeIn::create(0.5f));
    }
    if (Sprite* more =
            util::UI_Macro::createSprite("credit_continues.png", 7, TAG_CREDIT_CONTINUES, comic)) {
        more->setPosition(size.width / 2.f, size.height / 2.f - 150.f);
        more->setOpacity(0);
        more->runAction(Sequence::create(DelayTime::create(1.5f), FadeIn::create(0.5f)));
    }
    setNextAnimation(&EventLayer::openStaffroll2End, true, 2.0f);
}

// Only the opacity needs finishing, as the pictures were created in their final places.
void EventLayer::openStaffroll2End() {
    if (Node* comic = getChildByTag(TAG_COMIC)) {
        for (int tag : {TAG_CREDIT_CHARACTER, TAG_CREDIT_TITLE, TAG_CREDIT_CONTINUES}) {
            if (Node* n = comic->getChildByTag(tag)) {
                n->stopAllActions();
                n->setOpacity(255);
            }
        }
    }
    // The last picture stays until the child taps.
    setNextAnimation(&EventLayer::closeStaffroll, false, 0.f);
}

// Reached only by a tap or the Back key, since the step before it does not run by itself.
void EventLayer::closeStaffroll() {
    if (Node* comic = getChildByTag(TAG_COMIC)) {
        for (int tag : {TAG_CREDIT_CHARACTER, TAG_CREDIT_TITLE, TAG_CREDIT_CONTINUES}) {
            shrink(comic->getChildByTag(tag));
        }
    }
    closeBG();
    setNextAnimation(&EventLayer::closeStaffrollEnd, true, 0.5f);
}

void EventLayer::closeStaffrollEnd() {
    // Must precede commonAnimationEnd(): if another staff roll came next, unloading afterwards
    // would drop the sheet it had just asked for, and after the last scene the layer may no longer
    // exist.
    unloadPlist("event_credit.plist");
    commonAnimationEnd();
}

}  // namespace music_select
