/*
 * Shows an animation as a set of child sprites, one for each track. init takes the parsed file
 * from SamCache, creates the timeline and fills sprites_ in track order; applyFrame pairs sprites
 * and tracks by index, so the two orders must stay the same. Playback calls move the timeline, and
 * applyFrame then copies the evaluated track states to the sprites. They all stay hidden until a
 * first section is played.
 */
#include "engine/anim/sam_node.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/sam_cache.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace engine {

namespace {

// "x.sam" -> "x.plist": the name up to and including its last '.', then "plist".
std::string sheetNameFor(const std::string& file) {
    size_t dot = file.rfind('.');
    size_t slash = file.rfind('/');
    // A dot before the last slash belongs to a folder, not to an extension: "ui.v/hero" becomes
    // "ui.v/hero.plist", while "ui/hero.sam" becomes "ui/hero.plist".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return file + ".plist";
    }
    return file.substr(0, dot + 1) + "plist";
}

// getCurrentSectionName returns a reference, so its fallback needs an object that outlives the
// call.
const std::string kNoSection;

}  // namespace

SamNode* SamNode::create(const std::string& file, int id, SamListener* listener) {
    auto* n = new SamNode();
    return finishCreate(n, n->init(file, id, listener));
}

bool SamNode::init(const std::string& file, int id, SamListener* listener) {
    if (!Node::init()) {
        return false;
    }
    SamCache* cache = SamCache::getInstance();
    if (!cache->load(file)) {
        return false;
    }
    file_ = file;
    id_ = id;
    listener_ = listener;
    // The node holds its own reference, so unloading the file from the cache does not disturb it.
    anim_ = cache->get(file);
    timeline_ = std::make_unique<SamTimeline>(anim_);

    setContentSize(Size(anim_->width, anim_->height));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    std::string sheet = sheetNameFor(file);
    for (size_t i = 0; i < anim_->tracks.size(); ++i) {
        Sprite* s = makeTrackSprite(anim_->tracks[i].image, sheet);
        s->setVisible(false);
        // All sprites get the same local z; the tracks are already sorted, so the order of adding
        // carries the drawing order.
        addChild(s, 0);
        sprites_.push_back(s);
    }
    applyFrame();
    return true;
}

void SamNode::onEnter() {
    Node::onEnter();
    // Scheduled on every entry: removal with cleanup drops schedules, and a
    // node put back on stage must keep playing.
    scheduleUpdate();
}

// Tries a cached sprite frame first, then the sheet named after the animation, then a picture file
// of that name, and ends with an empty sprite. The check for a loaded sheet avoids adding it again
// for each picture it does not contain.
Sprite* SamNode::makeTrackSprite(const std::string& image, const std::string& sheet) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (!frames->spriteFrameByName(image) && !frames->isSpriteFramesWithFileLoaded(sheet) &&
        FileUtils::getInstance()->isFileExist(sheet)) {
        frames->addSpriteFramesWithFile(sheet);
    }
    if (frames->spriteFrameByName(image)) {
        if (Sprite* s = Sprite::createWithSpriteFrameName(image)) {
            return s;
        }
    }
    if (Sprite* s = Sprite::create(image)) {
        return s;
    }
    // A missing picture leaves its track blank; the timeline still runs, so
    // a screen waiting for the section end is not stuck.
    log("SamNode: %s: no picture %s", file_.c_str(), image.c_str());
    return Sprite::create();
}

bool SamNode::playSection(const std::string& name, bool loop) {
    if (!timeline_ || !timeline_->play(name, loop)) {
        log("SamNode: %s has no section %s", file_.c_str(), name.c_str());
        return false;
    }
    applyFrame();
    return true;
}

void SamNode::pause() {
    if (timeline_) {
        timeline_->pause();
    }
}

void SamNode::resume() {
    if (timeline_) {
        timeline_->resume();
    }
}

bool SamNode::isPlaying() const {
    return timeline_ && timeline_->isPlaying() && !timeline_->isPaused();
}

bool SamNode::hasSection(const std::string& name) const {
    return anim_ && anim_->findSection(name) != nullptr;
}

void SamNode::setSpeedFactor(float factor) {
    if (timeline_) {
        timeline_->setSpeedFactor(factor);
    }
}

float SamNode::getSpeedFactor() const {
    return timeline_ ? timeline_->getSpeedFactor() : 1.f;
}

int SamNode::getCurrentFrame() const {
    return timeline_ ? timeline_->currentFrame() : 0;
}

const std::string& SamNode::getCurrentSectionName() const {
    return timeline_ ? timeline_->currentSection() : kNoSection;
}

Sprite* SamNode::getTrackSprite(size_t index) const {
    return index < sprites_.size() ? sprites_[index] : nullptr;
}

void SamNode::update(float dt) {
    if (!timeline_) {
        return;
    }
    // The listener may remove (and so release) this node from its callback.
    retain();
    // When a plain section ends, the timeline is already on its last frame as this callback runs,
    // so posing first puts that frame on the sprites before the listener hears of the end.
    timeline_->advance(dt, [this](const std::string& section) {
        applyFrame();
        if (listener_) {
            listener_->OnAnimSectionEnd(id_, section);
        }
    });
    applyFrame();
    // Must stay last: it may drop the final reference and destroy the node, after which no member
    // can be touched.
    release();
}

void SamNode::applyFrame() {
    if (!anim_) {
        return;
    }
    // The section name is empty only before the first play. It remains after a section ends, so
    // the last frame stays on screen.
    const bool started = !timeline_->currentSection().empty();
    const float frame = static_cast<float>(timeline_->currentFrame());
    for (size_t i = 0; i < sprites_.size() && i < anim_->tracks.size(); ++i) {
        Sprite* s = sprites_[i];
        SamTrackState st = evaluateSamTrack(anim_->tracks[i], frame);
        if (!started || !st.visible) {
            s->setVisible(false);
            continue;
        }
        s->setVisible(true);
        s->setPosition(st.x, st.y);
        s->setScale(st.sx, st.sy);
        s->setRotation(st.rot);
        // Clamped and rounded before narrowing, since blended values are fractional: 127.6 becomes
        // 128.
        s->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(st.alpha, 0.f, 255.f))));
    }
}

}  // namespace engine
