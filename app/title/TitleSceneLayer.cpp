/*
 * Runs the title screen from its first frame to the change of scene. createView() builds the
 * picture, starts the start-up task and the home scene's preload, and fades a white cover out;
 * when that fade ends, checkLoaded() begins polling both jobs and feeding the progress bar.
 * Meanwhile update() drifts the clouds and sends the characters off one after another, each going
 * through rest, take-off, away and return. Once both jobs are done and the bar has reached its
 * end, the white cover fades back in and nextScene() replaces the scene.
 */
#include "app/title/TitleSceneLayer.h"

#include <cmath>
#include <cstdio>

#include "app/services/GameServices.h"
#include "app/title/InitialTask.h"
#include "app/title/TitleProgress.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "util/MathUtil.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace title {

namespace {

constexpr float SWAY_PERIOD = 5.f;
constexpr float TAKE_OFF_TIME = 1.5f;
constexpr float AWAY_TIME = 2.f;
constexpr float RETURN_TIME = 3.f;
constexpr float CLOUD_SPEED = 7.5f;  // points per second at scale 1
constexpr const char* CHECK_LOADED_KEY = "TitleSceneLayer::checkLoaded";
constexpr float PI = 3.14159265358979f;

// Where character i rests, in visible sixths across and twelfths up.
constexpr int BASE_COLUMN[TitleSceneLayer::CHARACTER_COUNT] = {4, 2, 3, 1, 5};
constexpr int BASE_ROW[TitleSceneLayer::CHARACTER_COUNT] = {0, 0, 1, 1, 1};

// Gives -1..1 for a phase in seconds: 1.25 of the 5 seconds is a quarter turn and yields 1.
float sway(const TitleSceneLayer::S_OSCILLATOR& o) {
    return std::sin(2.f * PI * o.phase / SWAY_PERIOD);
}

}  // namespace

TitleSceneLayer* TitleSceneLayer::create() {
    auto* l = new TitleSceneLayer();
    return engine::finishCreate(l, l->init());
}

bool TitleSceneLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    util::Random* random = util::Random::getInstance();
    // Drawn here rather than in createView() because the owning scene asks for the set while
    // collecting textures, before the view exists.
    characterSetSp_ = random->nextDouble() < 0.5;
    launchIndex_ = random->nextInt(CHARACTER_COUNT);
    depthBase_ = random->nextInt(CHARACTER_COUNT);
    return true;
}

TitleSceneLayer::~TitleSceneLayer() {
    // Non-null only if the layer goes away before nextScene() has passed the scene on; this drops
    // the reference taken in createView().
    if (nextScene_) {
        nextScene_->release();
    }
}

TitleProgress* TitleSceneLayer::getProgress() const {
    return static_cast<TitleProgress*>(getChildByTag(TAG_PROGRESS));
}

void TitleSceneLayer::createView() {
    if (viewCreated_) {
        return;
    }
    viewCreated_ = true;
    InitialTask::getInstance()->startInitialize();
    util::SoundManager::getInstance()->playBgm("BGM1.mp3", true, 0.f, 0.f);

    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();

    auto* sky = engine::LayerGradient::create(engine::Color4B(100, 230, 255, 255),
                                              engine::Color4B(255, 255, 255, 255));
    // Half as tall again as the window: at a height of 800 the sky is 1200 high and starts at
    // -400, so the gradient's lowest third lies out of sight.
    sky->setContentSize(engine::Size(win.width, win.height * 1.5f));
    // Its top centre at the window's top centre.
    sky->setPosition(engine::Vec2(0.f, win.height - win.height * 1.5f));
    addChild(sky, 1);

    if (engine::Sprite* opening = util::UI_Macro::createSprite("opening.png", 2, 0, this)) {
        opening->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        opening->setPosition(engine::Vec2(win.width / 2.f, 0.f));
    }
    if (engine::Sprite* logo = util::UI_Macro::createSprite("title.png", 10, TAG_TITLE, this)) {
        logo->setPosition(engine::Vec2(win.width / 2.f, win.height * 0.75f - 20.f));
    }
    if (TitleProgress* bar = TitleProgress::create()) {
        bar->setPosition(engine::Vec2(win.width / 2.f, win.height / 2.f - 200.f));
        addChild(bar, 3, TAG_PROGRESS);
    }
    createClouds();
    createCharacters();

    auto* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
    // One above the highest depth setDepth() gives out (20), so the cover hides the characters
    // too.
    addChild(white, 21, TAG_WHITE);
    // Polling starts only when the fade has finished, so the hand-over can't use the white cover
    // while it is still fading out.
    white->runAction(
        engine::Sequence::create(engine::FadeOut::create(0.2f),
                                 engine::CallFunc::create(this, &TitleSceneLayer::didFadeinScene)));
    scheduleUpdate();

    // The home scene loads while the chain runs.
    nextScene_ = GameServices::current().homeScene();
    if (nextScene_) {
        // Keeps the scene alive while it loads, as it is not part of the running scene yet.
        // nextScene() or the destructor gives the reference back.
        nextScene_->retain();
        nextScene_->preloadAsync();
    }
}

void TitleSceneLayer::createClouds() {
    util::Random* random = util::Random::getInstance();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    for (int i = 0; i < CLOUD_COUNT; ++i) {
        double roll = random->nextDouble();
        // Eight in ten clouds are kind 1, and kinds 2 and 3 share the rest equally.
        int kind = roll < 0.8 ? 1 : (roll < 0.9 ? 2 : 3);
        char name[32];
        std::snprintf(name, sizeof name, "cloud_%d.png", kind);
        engine::Sprite* cloud = util::UI_Macro::createSprite(name);
        if (!cloud) {
            continue;
        }
        if (kind == 1) {
            // Only kind 1 varies in size. Since speed follows scale, these drift at 3.75 to 7.5
            // points per second and the other kinds at the full 7.5.
            cloud->setScale(0.5f + random->nextFloat() * 0.5f);
        }
        float w = cloud->getContentSize().width * cloud->getScaleX();
        // May start partly beyond either edge.
        float x = -w / 2.f + random->nextFloat() * (win.width + w);
        // Somewhere in the upper half of the window, measured at the cloud's centre.
        float y = (0.5f + random->nextFloat() * 0.5f) * win.height;
        cloud->setPosition(engine::Vec2(x, y));
        addChild(cloud, 4);
        // A cloud whose picture failed leaves its slot null, which updateClouds() skips.
        clouds_[i] = cloud;
    }
}

void TitleSceneLayer::createCharacters() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();
    const engine::Size visible = director->getVisibleSize();
    util::Random* random = util::Random::getInstance();
    const char* sp = characterSetSp_ ? "_sp" : "";
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (int i = 0; i < CHARACTER_COUNT; ++i) {
        S_PROGRAM_BALOON& c = characters_[i];
        // The columns and rows count within the visible area, while the sums shift them into
        // window space. With both areas 600 by 960, character 0 rests at x = 600 * 4 / 6 = 400 and
        // y = 480 - 40 - 40 = 400, and character 2 at x = 300 and y = 80 + 480 - 40 = 520.
        c.base = engine::Vec2(
            visible.width * BASE_COLUMN[i] / 6.f + (win.width - visible.width) / 2.f,
            visible.height * BASE_ROW[i] / 12.f + win.height / 2.f - 40.f - (i < 2 ? 40.f : 0.f));
        // Separate random phases for each axis and character keep the group from swaying in step.
        c.swayX.phase = random->nextFloat() * SWAY_PERIOD;
        c.swayY.phase = random->nextFloat() * SWAY_PERIOD;
        char name[32];
        std::snprintf(name, sizeof name, "op%d_1%s.png", CHARACTER_IDS[i], sp);
        c.sprite = util::UI_Macro::createSprite(name);
        if (!c.sprite) {
            continue;
        }
        c.sprite->setScale(1.2f);
        c.sprite->setPosition(c.base);
        auto* animation = engine::Animation::create();
        for (int f = 1; f <= 4; ++f) {
            std::snprintf(name, sizeof name, "op%d_%d%s.png", CHARACTER_IDS[i], f, sp);
            // A frame that isn't in the cache is left out, and the loop gets shorter. With all
            // four at 0.25 seconds it lasts one second.
            if (engine::SpriteFrame* frame = frames->spriteFrameByName(name)) {
                animation->addSpriteFrame(frame);
            }
        }
        animation->setDelayPerUnit(0.25f);
        c.sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        addChild(c.sprite, 15);
        // Replaces the 15 given above with the depth for this character's place in the order.
        setDepth(i);
    }
}

void TitleSceneLayer::setDepth(int i) {
    S_PROGRAM_BALOON& c = characters_[i];
    if (!c.sprite) {
        return;
    }
    // Distance behind depthBase_ in flying order, going round. The second modulo is for negative
    // differences: i = 1 with base 3 gives -2, then 3.
    int k = ((i - depthBase_) % CHARACTER_COUNT + CHARACTER_COUNT) % CHARACTER_COUNT;
    // Three bands that don't overlap: 16..20 for take-off, 11..15 at rest, 5..9 away or returning.
    // The last lies between the clouds at 4 and the logo at 10, so distant characters pass behind
    // the logo while resting ones stand before it.
    int z = c.state == 1 ? 20 - k : (c.state == 0 ? 15 - k : 9 - k);
    if (c.sprite->getZOrder() != z) {
        c.sprite->setZOrder(z);
    }
}

void TitleSceneLayer::didFadeinScene() {
    schedule([this](float dt) { checkLoaded(dt); }, CHECK_LOADED_KEY);
}

engine::Vec2 TitleSceneLayer::farPoint(int i) const {
    // High in the sky above the side the character left by, small and far.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    bool left = characters_[i].base.x < win.width / 2.f;
    return engine::Vec2(win.width * (left ? 0.3f : 0.7f), win.height * 0.92f);
}

void TitleSceneLayer::update(float dt) {
    updateClouds(dt);
    // Delays the first launch only. It is not set again, and from then on the landed flag of one
    // character paces the next.
    if (launchCountdown_ > 0.f) {
        launchCountdown_ -= dt;
    } else {
        S_PROGRAM_BALOON& next = characters_[launchIndex_];
        // A character that is still away or returning matches neither branch, so the queue waits
        // for it. A round trip takes 1.5 + 2 + 3 = 6.5 seconds and five launches about 5, so the
        // first one is waited for in each new round.
        if (next.sprite && next.state == 0) {
            next.state = 1;
            // The timer also runs at rest, so it has to be zeroed or the take-off would be over at
            // once.
            next.timer = 0.f;
            next.landed = false;
            next.soundPlayed = false;
            setDepth(launchIndex_);
        } else if (next.landed || !next.sprite) {
            next.landed = false;
            launchIndex_ = (launchIndex_ + 1) % CHARACTER_COUNT;
        }
    }
    for (int i = 0; i < CHARACTER_COUNT; ++i) {
        updateCharacter(i, dt);
    }
}

void TitleSceneLayer::updateClouds(float dt) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    for (engine::Sprite* cloud : clouds_) {
        if (!cloud) {
            continue;
        }
        float scale = cloud->getScaleX();
        float half = cloud->getContentSize().width * scale / 2.f;
        engine::Vec2 p = cloud->getPosition();
        p.x -= CLOUD_SPEED * scale * dt;
        // Wraps only when the right edge has left the window, and re-enters with the left edge
        // just outside the other side, so no cloud pops in or out of view.
        if (p.x + half < 0.f) {
            p.x = win.width + half;
        }
        cloud->setPosition(p);
    }
}

void TitleSceneLayer::updateCharacter(int i, float dt) {
    S_PROGRAM_BALOON& c = characters_[i];
    if (!c.sprite) {
        return;
    }
    c.swayX.phase = std::fmod(c.swayX.phase + dt, SWAY_PERIOD);
    c.swayY.phase = std::fmod(c.swayY.phase + dt, SWAY_PERIOD);
    c.timer += dt;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    bool left = c.base.x < win.width / 2.f;
    engine::Vec2 at = c.base;
    float scale = 1.2f;
    switch (c.state) {
        case 1: {
            float t = std::fmin(c.timer / TAKE_OFF_TIME, 1.f);
            // Up and out past the side, growing as if flying at the viewer.
            engine::Vec2 p1(c.base.x, c.base.y + 120.f);
            // Characters resting left of the middle leave by the left side, the others by the
            // right.
            engine::Vec2 p2(left ? -40.f : win.width + 40.f, c.base.y + 260.f);
            engine::Vec2 p3(left ? -260.f : win.width + 260.f, win.height * 0.85f);
            util::MathUtil::bezier(t, at, c.base, p1, p2, p3);
            // The cube holds the growth back until late: 1.2 at the start, 1.8 halfway, 6 at the
            // end.
            scale = 1.2f + 4.8f * t * t * t;
            if (!c.soundPlayed && c.timer >= 0.5f) {
                c.soundPlayed = true;
                onCallTakeCopterSE();
            }
            // True only in the call where the timer crosses one second. update() clears the flag
            // on the next call; setting it again would leave it up, and the queue would skip this
            // character in the next round.
            if (c.timer >= 1.f && !c.landed && c.timer - dt < 1.f) {
                c.landed = true;
            }
            if (c.timer >= TAKE_OFF_TIME) {
                c.state = 2;
                c.timer = 0.f;
                // The one that just left becomes the front of the order. The depths of all
                // characters count from this base, so each is set anew.
                depthBase_ = i;
                for (int j = 0; j < CHARACTER_COUNT; ++j) {
                    setDepth(j);
                }
            }
            break;
        }
        case 2:
            at = farPoint(i);
            scale = 0.36f;
            if (c.timer >= AWAY_TIME) {
                c.state = 3;
                c.timer = 0.f;
                // Away and return share a depth band, so this leaves the depth as it was.
                setDepth(i);
            }
            break;
        case 3: {
            float t = std::fmin(c.timer / RETURN_TIME, 1.f);
            // Fast at first, then settling: halfway through the time, e is 1 - 0.125 = 0.875 and
            // the scale 1.065. At e = 1 the character is at its base with scale 1.2, exactly the
            // resting values, so the change to state 0 doesn't show.
            float e = 1.f - (1.f - t) * (1.f - t) * (1.f - t);
            engine::Vec2 from = farPoint(i);
            at = engine::Vec2(from.x + (c.base.x - from.x) * e, from.y + (c.base.y - from.y) * e);
            scale = 0.12f + 1.08f * e;
            if (c.timer >= RETURN_TIME) {
                c.state = 0;  // back at rest (the brief fourth state)
                c.timer = 0.f;
                setDepth(i);
            }
            break;
        }
        default:
            break;
    }
    c.sprite->setScale(scale);
    // The sway, up to 5 points across and 10 up or down, is added in every state, so it runs on
    // unbroken when the state changes.
    c.sprite->setPosition(engine::Vec2(at.x + sway(c.swayX) * 5.f, at.y + sway(c.swayY) * 10.f));
}

void TitleSceneLayer::onCallTakeCopterSE() {
    util::SoundManager::getInstance()->playSE("se8809.mp3");
}

void TitleSceneLayer::checkLoaded(float) {
    TitleProgress* bar = getProgress();
    InitialTask* task = InitialTask::getInstance();
    // With no home scene there is nothing to wait for, and it counts as loaded in full.
    bool homeLoaded = !nextScene_ || nextScene_->isLoaded();
    if (!homeLoaded || !task->isEndInitialize()) {
        float home = nextScene_ ? nextScene_->progressPreload() : 1.f;
        if (bar) {
            // Start-up makes up 80 percent of the bar and the home scene 20: half the start-up
            // with a loaded home scene gives 0.4 + 0.2 = 0.6.
            bar->setTarget(task->getProgress() * 0.8f + home * 0.2f);
        }
        return;
    }
    if (bar) {
        bar->setTarget(1.f);
        // The jobs may finish well before the easing does, so polling goes on until the bar is
        // seen full. If there is no bar, nothing is waited for.
        if (!bar->isReachedEnd()) {
            return;
        }
    }
    music_select::ShopMusicsManager::getInstance()->cancelDownloadMusicTexture();
    // Must happen before the fade starts, or the next poll would start a second one and
    // nextScene() would run twice.
    unschedule(CHECK_LOADED_KEY);
    handingOver_ = true;
    if (engine::Node* white = getChildByTag(TAG_WHITE)) {
        // The change of scene comes one second later, half of it waiting and half fading to white.
        white->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeIn::create(0.5f),
                                     engine::CallFunc::create(this, &TitleSceneLayer::nextScene)));
    } else {
        nextScene();
    }
    util::SoundManager::getInstance()->stopBgm(0.5f, false);
}

void TitleSceneLayer::nextScene() {
    // Polling has stopped by now, so checkLoaded() no longer asks for the task.
    InitialTask::deleteInstance();
    SceneWithPreload* next = nextScene_;
    // Cleared first so that the destructor, which may run as a result of the replacement, doesn't
    // release the scene a second time.
    nextScene_ = nullptr;
    if (next) {
        engine::Director::getInstance()->replaceScene(next);
        // Balances the retain in createView(), and only after the director has been given the
        // scene. With no next scene the title simply stays white.
        next->release();
    }
}

}  // namespace title
