/*
 * Runs the splash as a chain of steps: get the device identifier, preload the pictures, play the
 * animation, fade to white, then replace the scene. Each step starts the next through a callback,
 * an action or a scheduled check. The title scene is created and preloaded when the animation
 * starts, and the switch waits until both the fade and that preload are done.
 */
#include "app/splash/SplashScene.h"

#include "app/services/GameServices.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/actions/actions.h"
#include "engine/anim/sam_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace {

constexpr const char* CHECK_UUID_KEY = "SplashScene::checkUuid";
constexpr const char* CHECK_PRELOAD_KEY = "SplashScene::checkPreload";

// The scene the splash layer runs in; the switch protocol needs a scene that
// is always loaded.
class SplashStage : public SceneWithPreload {
public:
    static SplashStage* create() {
        auto* s = new SplashStage();
        return engine::finishCreate(s, s->init());
    }
    bool init() override {
        if (!SceneWithPreload::init()) {
            return false;
        }
        setName("SplashScene");
        SplashScene* layer = SplashScene::create();
        if (!layer) {
            return false;
        }
        addChild(layer);
        return true;
    }
    void preloadAsync() override {}
    float progressPreload() override { return 0.f; }
    bool isLoaded() override { return true; }
};

}  // namespace

SceneWithPreload* SplashScene::scene() {
    return SplashStage::create();
}

SplashScene* SplashScene::create() {
    auto* s = new SplashScene();
    return engine::finishCreate(s, s->init());
}

bool SplashScene::init() {
    if (!engine::LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255))) {
        return false;
    }
    setKeypadEnabled(true);
    // The veil starts transparent at z 2, above the animation at z 1, so fading it in covers the
    // animation with white.
    auto* veil = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0));
    addChild(veil, 2, TAG_VEIL);

    users_ = Tovalo::TovaloUsers::create();
    users_->retain();
    // With an identifier already stored there is nothing to wait for, so neither the observer nor
    // the poll is set up.
    if (Tovalo::Users::checkUuidStored()) {
        proceed();
        return true;
    }
    // The observer and the poll are in place before the request, so an answer that comes during
    // the call is not missed.
    users_->addObserver(this, &SplashScene::onUsers);
    schedule([this](float dt) { checkUuid(dt); }, CHECK_UUID_KEY);
    if (!users_->getUuidAsync()) {
        engine::log("SplashScene: the host cannot be asked for the device identifier");
    }
    return true;
}

SplashScene::~SplashScene() {
    if (users_) {
        // Unregisters before releasing, so that users_ cannot call back into a destroyed layer if
        // something else still holds it.
        users_->deleteObserver(this);
        users_->release();
    }
    // Still set only when the splash goes away before nextScene has handed the title scene over.
    if (titleScene_) {
        titleScene_->release();
    }
}

void SplashScene::checkUuid(float) {
    if (Tovalo::Users::checkUuidStored()) {
        proceed();
    }
}

int SplashScene::onUsers(Tovalo::TovaloUsers*, Tovalo::TovaloUsers::NOTIFICATION_TYPE type) {
    if (type == Tovalo::TovaloUsers::NOTIFICATION_IDENTIFIER) {
        proceed();
    }
    return 0;
}

// Reached from init, the poll or the notification, whichever comes first; the flag keeps a second
// arrival from starting the jingle and the preload again.
void SplashScene::proceed() {
    if (proceeding_) {
        return;
    }
    proceeding_ = true;
    unschedule(CHECK_UUID_KEY);
    util::SoundManager::getInstance()->prepareBgm(JINGLE, false);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create(this, &SplashScene::preloadAsync)));
}

void SplashScene::preloadAsync() {
    if (preload_.isStarted()) {
        return;
    }
    for (const std::string& anim : animationFiles_) {
        // The sheet shares the animation's base name: "a.sam" is cut to "a." and becomes
        // "a.plist", and a name without a dot, "a", gives the same.
        size_t dot = anim.rfind('.');
        std::string sheet =
            (dot == std::string::npos ? anim + "." : anim.substr(0, dot + 1)) + "plist";
        std::string texture;
        if (preload_.addSheet(sheet, &texture)) {
            // Remembers which animation belongs to the sheet's texture, so the callback below can
            // load it once that texture has arrived.
            animationByTexture_[texture] = anim;
        }
    }
    for (const std::string& sheet : sheetFiles_) {
        preload_.addSheet(sheet);
    }
    for (const std::string& image : imageFiles_) {
        preload_.addImage(image);
    }
    // Failures count as arrivals: a missing picture must not stop the launch.
    preload_.start(this, [this](engine::Texture2D* texture, const std::string& file) {
        // A null texture is a failed load: its animation is not cached, but the arrival can still
        // complete the preload.
        if (auto it = animationByTexture_.find(file); texture && it != animationByTexture_.end()) {
            engine::SamCache::getInstance()->load(it->second);
        }
        if (preload_.isLoaded()) {
            startAnimation();
        }
    });
    // With nothing to load no arrival would ever call back, so the animation is started from here.
    if (preload_.getExpectedCount() == 0) {
        startAnimation();
    }
}

void SplashScene::startAnimation() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::SamNode* anim = engine::SamNode::create("splash.sam", 0, this)) {
        anim->setPosition(engine::Vec2(win.width / 2.f, win.height / 2.f));
        anim->setScale(1.4f);
        addChild(anim, 1, TAG_ANIMATION);
        if (!anim->playSection(SECTION)) {
            // Without its section the animation never ends by itself.
            engine::log("SplashScene: splash.sam has no section %s", SECTION);
            // Called by hand to keep the chain going; the same is done below when the animation
            // cannot be created at all.
            OnAnimSectionEnd(0, SECTION);
        }
    } else {
        OnAnimSectionEnd(0, SECTION);
    }
    util::SoundManager::getInstance()->playBgm(JINGLE, false, 0.f, 0.f);
    if (const auto& create = GameServices::current().createTitleScene) {
        titleScene_ = create();
    }
    if (titleScene_) {
        // The scene is held across frames until nextScene, so it needs a reference of its own.
        titleScene_->retain();
        titleScene_->preloadAsync();
    }
}

// Holds the animation on its last state, waits 1.0 s and fades the veil in over 0.5 s, so endFade
// comes about 1.5 s after the section ends. Without a veil only the delay runs.
void SplashScene::OnAnimSectionEnd(int, const std::string& name) {
    if (name != SECTION) {
        return;
    }
    if (auto* anim = static_cast<engine::SamNode*>(getChildByTag(TAG_ANIMATION))) {
        anim->pause();
    }
    engine::Node* veil = getChildByTag(TAG_VEIL);
    auto* delay = engine::DelayTime::create(1.0f);
    auto* done = engine::CallFunc::create(this, &SplashScene::endFade);
    if (veil) {
        veil->runAction(engine::Sequence::create(delay, engine::FadeIn::create(0.5f), done));
    } else {
        runAction(engine::Sequence::create(delay, done));
    }
}

void SplashScene::endFade() {
    // Polls from here on because the title scene may still be loading when the fade is over.
    schedule([this](float dt) { checkPreload(dt); }, CHECK_PRELOAD_KEY);
}

void SplashScene::checkPreload(float) {
    if (!titleScene_ || titleScene_->isLoaded()) {
        nextScene();
    }
}

void SplashScene::nextScene() {
    unschedule(CHECK_PRELOAD_KEY);
    SceneWithPreload* next = titleScene_;
    // Cleared first, so the destructor does not release the same reference again; the local
    // pointer gives it up once the director has taken the scene.
    titleScene_ = nullptr;
    if (next) {
        engine::Director::getInstance()->replaceScene(next);
        next->release();
    }
}

void SplashScene::keyBackClicked() {
    engine::log("keyBackClicked");
    engine::Director::getInstance()->end();
}

void SplashScene::keyMenuClicked() {
    engine::log("keyMenuClicked");
}
