/*
 * Plays the credits as a clock over a fixed list of entries. Each frame update advances the time
 * inside the current entry; past its end showEntry swaps in the next pair of sprites, and
 * applyTime turns the time into their two opacities. Touches only change a finger count, which
 * update reads to scale the clock and which sets the band's speed. After the last entry the layer
 * detaches itself first and calls the delegate second.
 */
#include "music_select/story/StaffrollLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/anim/sam_cache.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "music_select/story/SpriteSheetUses.h"
#include "util/UI_Macro.h"

namespace music_select {

using namespace engine;

// File name parts, not numbers: index 6 gives "credit_text_job_x.png", and from there on the key
// is one behind the index, so index 7 gives "6".
const char* const StaffrollLayer::ENTRY_KEYS[ENTRY_COUNT] = {"0", "1", "2", "3", "4", "5",
                                                             "x", "6", "7", "8", "9"};
// Adds up to 6 seconds an entry. applyTime tests the first five phases; in the sixth no branch
// matches and both opacities stay 0.
const float StaffrollLayer::ANIMATION_TIME[PHASE_COUNT] = {0.5f, 0.5f, 0.5f, 3.0f, 0.5f, 1.0f};

namespace {

float entryDuration() {
    float total = 0.f;
    for (float t : StaffrollLayer::ANIMATION_TIME) {
        total += t;
    }
    return total;
}

// The added 0.5 rounds to the nearest step, since the cast cuts off: 0.25 of 0.5 seconds gives
// 127.5 + 0.5 = 128. The duration must not be 0.
uint8_t fraction(float t, float duration) {
    return static_cast<uint8_t>(std::clamp(t / duration, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

StaffrollLayer* StaffrollLayer::create() {
    auto* layer = new StaffrollLayer();
    return finishCreate(layer, layer->init());
}

bool StaffrollLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const Size size = Director::getInstance()->getVisibleSize();
    setContentSize(size);
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(-128);
    // The story layer underneath still needs the taps.
    setSwallowsTouches(false);

    // The result is kept so that the destructor releases the sheet only if it was acquired here.
    sheetLoaded_ = SpriteSheetUses::getInstance()->acquire(SHEET);
    // The sprites get a parent of their own, so showEntry can clear them all without touching the
    // band.
    Node* credits = Node::create();
    credits->setContentSize(size);
    addChild(credits, TAG_CREDITS, TAG_CREDITS);

    if (FileUtils::getInstance()->isFileExist(ANIMATION_FILE) &&
        SamCache::getInstance()->load(ANIMATION_FILE)) {
        // Set before the node is created: the destructor must unload the file even when no band
        // came out of it.
        animationLoaded_ = true;
        if (SamNode* band = SamNode::create(ANIMATION_FILE, TAG_ANIMATION, this)) {
            // Its bottom edge 20 points above the screen's.
            band->setAnchorPoint(Vec2(0.5f, 0.f));
            band->setPosition(size.width / 2.f, 20.f);
            addChild(band, TAG_ANIMATION, TAG_ANIMATION);
            band->playSection(ANIMATION_SECTION, true);
        }
    }
    // Needs the credits node and the content size set above. It also applies time 0, so the first
    // sprites start out transparent.
    showEntry(0);
    scheduleUpdate();
    return true;
}

StaffrollLayer::~StaffrollLayer() {
    if (sheetLoaded_) {
        SpriteSheetUses::getInstance()->release(SHEET);
    }
    if (animationLoaded_) {
        SamCache::getInstance()->unload(ANIMATION_FILE);
    }
    TextureCache* textures = TextureCache::getInstance();
    // Runs whether or not the animation was loaded; the names come from textureName, so both must
    // agree on the count.
    for (int n = 0; n < TEXTURE_COUNT; ++n) {
        textures->removeTextureForKey(textureName(n));
    }
}

// The number in a name starts at 2 in each group: n = 1 gives "staffroll_180x220_2.png", n = 40
// ends the group with _41, n = 42 gives "staffroll_400x200_2.png" and n = 61 ends with _21.
std::string StaffrollLayer::textureName(int n) {
    // 41 characters, then 21 clouds; the first of each has no number.
    char name[64];
    if (n < 41) {
        n == 0 ? std::snprintf(name, sizeof name, "staffroll_180x220.png")
               : std::snprintf(name, sizeof name, "staffroll_180x220_%d.png", n + 1);
    } else {
        n == 41 ? std::snprintf(name, sizeof name, "staffroll_400x200.png")
                : std::snprintf(name, sizeof name, "staffroll_400x200_%d.png", n - 40);
    }
    return name;
}

// The index must lie in 0..ENTRY_COUNT - 1, as it is not checked. A picture that cannot be created
// is left out, and applyTime copes with the gap.
void StaffrollLayer::showEntry(int index) {
    Node* credits = getChildByTag(TAG_CREDITS);
    credits->removeAllChildren();
    const Size size = getContentSize();
    char name[64];
    std::snprintf(name, sizeof name, "credit_text_job_%s.png", ENTRY_KEYS[index]);
    if (Sprite* job = util::UI_Macro::createSprite(name, TAG_JOB, TAG_JOB, credits)) {
        job->setPosition(size.width / 2.f, size.height / 2.f + 30.f);
    }
    std::snprintf(name, sizeof name, "credit_text_name_%s.png", ENTRY_KEYS[index]);
    if (Sprite* person = util::UI_Macro::createSprite(name, TAG_NAME, TAG_NAME, credits)) {
        person->setPosition(size.width / 2.f, size.height / 2.f - 20.f);
    }
    entry_ = index;
    time_ = 0.f;
    applyTime();
}

// Opacities at the time inside the entry.
void StaffrollLayer::applyTime() {
    Node* credits = getChildByTag(TAG_CREDITS);
    Node* job = credits->getChildByTag(TAG_JOB);
    Node* person = credits->getChildByTag(TAG_NAME);
    const float* p = ANIMATION_TIME;
    // Each failed test below has already taken its phase off t, so t is the time inside the phase
    // being tested and the order of the branches matters. At 1.25 seconds t goes 1.25, 0.75, 0.25:
    // the third phase, with the job at 255 and the name at 128.
    float t = time_;
    uint8_t jobAlpha = 0, nameAlpha = 0;
    if (t < p[0]) {
        jobAlpha = fraction(t, p[0]);
    } else if ((t -= p[0]) < p[1]) {
        jobAlpha = 255;
    } else if ((t -= p[1]) < p[2]) {
        jobAlpha = 255;
        nameAlpha = fraction(t, p[2]);
    } else if ((t -= p[2]) < p[3]) {
        jobAlpha = nameAlpha = 255;
    } else if ((t -= p[3]) < p[4]) {
        jobAlpha = nameAlpha = static_cast<uint8_t>(255 - fraction(t, p[4]));
    }
    if (job) {
        job->setOpacity(jobAlpha);
    }
    if (person) {
        person->setOpacity(nameAlpha);
    }
}

void StaffrollLayer::update(float dt) {
    if (ended_) {
        return;
    }
    time_ += dt * (fingers_ > 0 ? FAST_FORWARD : 1.f);
    const float duration = entryDuration();
    // A loop, because one long frame can span several entries: 1.5 seconds at sixfold speed are 9,
    // which from the start of entry 0 lands 3 seconds into entry 1.
    while (time_ >= duration) {
        const float over = time_ - duration;
        if (entry_ + 1 >= ENTRY_COUNT) {
            ended_ = true;
            entry_ = ENTRY_COUNT;
            unscheduleUpdate();
            // The delegate may drop its own reference; keep this alive until done.
            retain();
            removeFromParent();
            if (delegate_) {
                delegate_->staffrollEnd(this);
            }
            release();
            // No member may be touched after the release, which can destroy the layer.
            return;
        }
        showEntry(entry_ + 1);
        // showEntry has set the time to 0; the surplus is put back so that the roll keeps its
        // pace.
        time_ = over;
    }
    applyTime();
}

bool StaffrollLayer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    // Only the first finger speeds up the band; further ones are just counted. The band is looked
    // up by tag because it may not exist.
    if (++fingers_ == 1) {
        if (auto* band = dynamic_cast<SamNode*>(getChildByTag(TAG_ANIMATION))) {
            band->setSpeedFactor(FAST_FORWARD);
        }
    }
    return true;
}

void StaffrollLayer::fingerUp() {
    // Stays at 0 for an unmatched release, so the next finger down still counts as the first.
    fingers_ = std::max(0, fingers_ - 1);
    if (fingers_ == 0) {
        if (auto* band = dynamic_cast<SamNode*>(getChildByTag(TAG_ANIMATION))) {
            band->setSpeedFactor(1.f);
        }
    }
}

void StaffrollLayer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    fingerUp();
}

void StaffrollLayer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    fingerUp();
}

// Required by the listener interface; the roll's end is decided by the clock in update, not by the
// band.
void StaffrollLayer::OnAnimSectionEnd(int /*id*/, const std::string& /*name*/) {}

}  // namespace music_select
