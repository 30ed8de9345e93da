// The static parts of the play screen: backgrounds, bars with characters,
// the band, the timing-setting overlay and the tutorial hint overlay.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <GLES2/gl2.h>

#include "draw/CircleDraw.h"
#include "draw/OffscreenTextureNode.h"
#include "engine/actions/actions.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/play/GameScene.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "game/play/PlaySceneHelpers.h"
#include "game/play/field/GameBackground.h"
#include "game/play/field/GameBeatSprite.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GamePanel.h"
#include "util/PreinSound.h"
#include "util/Random.h"
#include "util/SoundManager.h"

namespace game {

using play_helpers::makeSprite;

// Builds the play screen around the pads and keeps its moving parts up to date. The builders
// attach nodes under fixed tags, and the update methods look them up again by tag and skip what is
// absent, so a tag must change in both places. Each beat sprite made here also goes into
// beatSprites_, and band figures give their resting place to fever_, whose dance moves them
// through updateFeverCharacter. The bars must exist before characters are put on them, and
// sheetHeight_ must be set before addBand. The fever background is made hidden here and faded by
// updateFeverEffect.
void GameSceneLayer::addBackgrounds() {
    const engine::Size size = getContentSize();
    const engine::Vec2 centre(size.width / 2.f, size.height / 2.f);
    char far[32];
    char near[32];
    std::snprintf(far, sizeof far, "BGB_%d.png", GameScene::selectedBackgroundId());
    std::snprintf(near, sizeof near, "BGF_%d.png", GameScene::selectedBackgroundId());

    // The scrolling backgrounds lay their tiles out in window coordinates.
    if (GameBackground* farBg = GameBackground::create(far)) {
        farBg->setPosition(0.f, 0.f);
        farBg->moveAnimation(0.5f);
        addChild(farBg, 1, TAG_FAR_BG);
    }

    engine::Sprite* nearBg = makeSprite(near);
    nearBg->setPosition(centre);
    const engine::Size ns = nearBg->getContentSize();
    // An empty picture would divide by zero. Otherwise the larger ratio is taken so that no edge
    // stays bare: a 320x480 picture on a 384x640 layer gives 1.2 and 1.33, and 1.33 wins. A
    // picture larger than the layer keeps its own size.
    if (ns.width > 0 && ns.height > 0) {
        const float cover = std::max(size.width / ns.width, size.height / ns.height);
        nearBg->setScale(std::max(1.f, cover));
    }
    addChild(nearBg, 2, TAG_NEAR_BG);

    if (GameBackground* fever = GameBackground::create("bg_effect_1.png")) {
        fever->setPosition(0.f, 0.f);
        fever->moveAnimation(1.0f);
        fever->setVisible(false);
        fever->setOpacity(0);
        addChild(fever, 3, TAG_FEVER_BG);
    }
}

void GameSceneLayer::addBars() {
    GameStatus* status = GameStatus::getInstance();
    const engine::Size size = getContentSize();
    const bool twoPlayerPlay = status->getGameType() == GameDefine::GAME_TYPE_PLAY &&
                               status->playerType == GameDefine::GAME_PLAYER_2P;
    auto makeBar = [&](const engine::Color4B& colour, bool top) {
        engine::LayerColor* bar = engine::LayerColor::create(colour, size.width, 40.f);
        bar->ignoreAnchorPointForPosition(false);
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        if (top) {
            // The anchor is the middle of the bar's lower edge, so half a turn about the top of
            // the layer makes the bar hang down into view. Its children turn with it and face a
            // player sitting at the far side.
            bar->setPosition(size.width / 2.f, size.height);
            bar->setRotation(180.f);
        } else {
            bar->setPosition(size.width / 2.f, 0.f);
        }
        addChild(bar, 4, top ? TAG_TOP_BAR : TAG_BOTTOM_BAR);
        return bar;
    };
    engine::LayerColor* bottom = makeBar(engine::Color4B(0, 178, 255, 153), false);
    engine::LayerColor* top =
        twoPlayerPlay ? makeBar(engine::Color4B(40, 140, 71, 153), true) : nullptr;
    // A timing run keeps the plain bar but gets no characters, so nothing is added to beatSprites_
    // here.
    if (status->timingSetting) {
        return;
    }
    auto addCharacter = [&](engine::Node* bar, int character, bool player, bool big, bool levelUp,
                            int side) {
        createCharacter(character, player, big, levelUp, bar, side);
    };
    addCharacter(bottom, status->playerCharacter, true, status->playerCharacterBig,
                 status->playerCharacterLevelUp, GameDefine::PLAY_SIDE_C);
    if (twoPlayerPlay) {
        addCharacter(top, status->partnerCharacter, false, status->partnerCharacterBig,
                     status->partnerCharacterLevelUp, GameDefine::PLAY_SIDE_P);
        // A band on each bar, from its right end leftwards: tags 10, 9, 8.
        for (engine::Node* bar :
             {static_cast<engine::Node*>(bottom), static_cast<engine::Node*>(top)}) {
            const int side = bar == bottom ? GameDefine::PLAY_SIDE_C : GameDefine::PLAY_SIDE_P;
            // The kind counts up while the tag counts down: k = 0 gets TAG_BAR_BAND_0 + 2, which
            // createKotekitai turns back into index 2, the rightmost place.
            for (int k = 0; k < 3; ++k) {
                createKotekitai(bar, TAG_BAR_BAND_0 + 2 - k, k, side);
            }
        }
    } else {
        // With one player both characters share the bottom bar, yet the partner still belongs to
        // side P.
        addCharacter(bottom, status->partnerCharacter, false, status->partnerCharacterBig,
                     status->partnerCharacterLevelUp, GameDefine::PLAY_SIDE_P);
    }
}

// Puts one beat character on a bar and lists it in beatSprites_. A negative character number means
// that nobody was chosen, and a sprite that cannot be made is left out in the same quiet way.
void GameSceneLayer::createCharacter(int character, bool player, bool big, bool levelUp,
                                     engine::Node* bar, int side) {
    if (character < 0 || !bar) {
        return;
    }
    GameStatus* status = GameStatus::getInstance();
    // As preloaded: the partner of a one-player game faces the player; the
    // partner of a two-player game stands on the turned-over top bar.
    const bool twoPlayerPlay = status->getGameType() == GameDefine::GAME_TYPE_PLAY &&
                               status->playerType == GameDefine::GAME_PLAYER_2P;
    const char facing = player || twoPlayerPlay ? 'R' : 'L';
    std::vector<std::string> frames;
    for (int frame = 1; frame <= 4; ++frame) {
        frames.push_back(GameScene::characterFrameName(status->getGameType(), character, facing,
                                                       frame, big, levelUp));
    }
    const engine::Size size = getContentSize();
    const float tapSize = GameMusicSheet::getTapSize();
    // A quarter of the height left over by the tap area, but at least 40. A height of 640 with a
    // tap area of 360 gives 70; a height of 480 would give 30 and is raised to 40.
    const float jumpRoom = std::max(40.f, (size.height - tapSize) / 4.f);
    GameBeatSprite* sprite =
        GameBeatSprite::create(side, frames, {}, preinstall::PreinSound::SE_VOICE_JUMP,
                               engine::Size(jumpRoom, jumpRoom), engine::Color3B(255, 255, 255));
    if (!sprite) {
        return;
    }
    // levelUp is set only when the level-up art itself was loaded.
    sprite->setScale(levelUp ? 1.25f : 2.5f);
    // Halves whichever scale was just set: 2.5 becomes 1.25, and 1.25 for level-up art becomes
    // 0.625.
    if (big) {
        sprite->setScale(sprite->getScale() / 2.f);  // the big art is drawn at double size
    }
    const float margin = GameMusicSheet::DEFAULT_MARGIN;
    // Half of a third of the width between the margins, which puts the player at the centre of the
    // left third and the partner at the centre of the right one. With a width of 384 and a margin
    // of 12 this is 60, so x is 72 or 312. These are the bar's own coordinates; on the turned top
    // bar the right end appears at the screen's left.
    const float inner = (size.width - 2.f * margin) / 3.f / 2.f;
    const float x = player ? margin + inner : size.width - margin - inner;
    sprite->setPosition(x, 20.f);
    bar->addChild(sprite, 5, TAG_CHARACTER);
    beatSprites_.push_back(sprite);
}

// Makes one band figure, either on the layer itself or on a bar. The kind picks pictures and voice
// and must be 0 to 2, as it indexes both tables unchecked. The tag must come from the range that
// fits the parent, because the place is worked out from it.
void GameSceneLayer::createKotekitai(engine::Node* parent, int tag, int kind, int side) {
    const engine::Size size = getContentSize();
    static const char letters[3] = {'R', 'c', 'L'};
    static const int voices[3] = {preinstall::PreinSound::SE_BAND_CENTRE,
                                  preinstall::PreinSound::SE_BAND_LEFT,
                                  preinstall::PreinSound::SE_BAND_RIGHT};
    // Kind 1 has one action picture more than the others: its action runs through pictures 3 to 8,
    // theirs through 3 to 7.
    const int actionCount = kind == 1 ? 8 : 7;
    char buf[32];
    std::vector<std::string> frames;
    for (int f : {1, 2, 1, 2}) {
        std::snprintf(buf, sizeof buf, "mood_%c_%d.png", letters[kind], f);
        frames.push_back(buf);
    }
    std::vector<std::string> actions;
    for (int f = 3; f <= actionCount; ++f) {
        std::snprintf(buf, sizeof buf, "mood_%c_%d.png", letters[kind], f);
        actions.push_back(buf);
    }
    // The action closes with picture 1, the first of the resting frames, so the figure goes back
    // to its beat without a jump in pose.
    std::snprintf(buf, sizeof buf, "mood_%c_%d.png", letters[kind], 1);
    actions.push_back(buf);
    GameBeatSprite* figure =
        GameBeatSprite::create(side, frames, actions, voices[kind], engine::Size(48.f, 64.f),
                               engine::Color3B(255, 255, 255));
    if (!figure) {
        return;
    }
    engine::Vec2 home;
    int index = 0;
    if (parent == this) {
        // On the layer the figures stand at two, three and four sixths of the width, a quarter of
        // the free height below the top, the middle one 8 lower. A 384x640 layer with a sheet
        // height of 360 gives x 128, 192 and 256, and y 570, 562 and 570.
        index = tag - TAG_BAND_0;
        const float yOffsets[3] = {0.f, 8.f, 0.f};
        home = engine::Vec2(size.width * static_cast<float>(index + 2) / 6.f,
                            size.height - (size.height - sheetHeight_) / 4.f - yOffsets[index]);
    } else {
        // Side by side from the bar's right end leftwards (tag 10 first).
        index = tag - TAG_BAR_BAND_0;
        // Index 2 stands 24 from the right end and each lower index 40 further left: on a width of
        // 384, x is 360, 320 and 280 for indexes 2, 1 and 0.
        const float step = 40.f;
        home = engine::Vec2(size.width - 24.f - step * static_cast<float>(2 - index), 20.f);
    }
    figure->setPosition(home);
    figure->setScale(0.8f);
    parent->addChild(figure, 5, tag);
    // The home is in the parent's coordinates, the same ones in which BeatFigure reads and sets
    // the sprite's position. Side and index must match the slots that updateFeverCharacter fills,
    // or a figure would be tied to another one's home.
    fever_.setHome(side, index, home);
    beatSprites_.push_back(figure);
}

void GameSceneLayer::addBand() {
    // Kind and index agree here, so kind 0 stands leftmost. On the bars the order is the other way
    // round.
    for (int i = 0; i < 3; ++i) {
        createKotekitai(this, TAG_BAND_0 + i, i, GameDefine::PLAY_SIDE_C);
    }
}

// Lays out the counter, buttons and caption around the square tap area, which takes 360 parts of a
// width of 384. On a 384x640 layer its lower edge is at 320 - 180 = 140, so the counter row is at
// 90 and OK at 20.
void GameSceneLayer::addSettingOverlay() {
    const engine::Size size = getContentSize();
    const float tapSize = size.width / 384.f * 360.f;
    const float belowGrid = size.height / 2.f - tapSize / 2.f;

    engine::Sprite* counter = makeSprite("btn_count.png");
    counter->setPosition(size.width / 2.f, belowGrid - 50.f);
    addChild(counter, 12, TAG_SETTING_COUNTER);
    for (int tag : {TAG_SETTING_SIGN, TAG_SETTING_TENS, TAG_SETTING_ONES}) {
        engine::Sprite* digit = makeSprite("number_w_0.png");
        digit->setScale(0.5f);
        digit->setColor(engine::Color3B(100, 50, 0));
        addChild(digit, 13, tag);
    }

    auto button = [this](const char* name, int tag, void (GameSceneLayer::*handler)()) {
        return play_helpers::makeButton(name, tag,
                                        [this, handler](engine::Ref*) { (this->*handler)(); });
    };
    engine::MenuItemSprite* minus =
        button("btn_minus.png", TAG_SETTING_MINUS, &GameSceneLayer::onTapSettingMinus);
    engine::MenuItemSprite* plus =
        button("btn_plus.png", TAG_SETTING_PLUS, &GameSceneLayer::onTapSettingPlus);
    engine::MenuItemSprite* ok =
        button("btn_ok.png", TAG_SETTING_OK, &GameSceneLayer::onTapSettingDecide);
    minus->setPosition(size.width / 2.f - 110.f, belowGrid - 50.f);
    plus->setPosition(size.width / 2.f + 110.f, belowGrid - 50.f);
    ok->setPosition(size.width / 2.f, belowGrid - 120.f);
    // Kept in a member because the end menu later copies the place of this OK button and switches
    // the whole menu off.
    settingMenu_ = engine::Menu::create(minus, plus, ok);
    settingMenu_->setPosition(0.f, 0.f);
    addChild(settingMenu_, 12, TAG_SETTING_MENU);

    engine::Sprite* caption = makeSprite("txt_timing.png");
    caption->setPosition(size.width / 2.f, size.height / 2.f + tapSize / 2.f + 40.f);
    addChild(caption, 12, TAG_SETTING_CAPTION);
    // Must come after the counter and the three digit sprites have been added, since the update
    // returns without effect if one of them is not found.
    updateSettingNumber();
}

// Shows the current offset as a sign and one or two digits, centred on the counter. A value of -7
// shows minus and 7, 12 shows plus, 1 and 2, and 0 shows a lone 0 without a sign.
void GameSceneLayer::updateSettingNumber() {
    engine::Node* counter = getChildByTag(TAG_SETTING_COUNTER);
    auto* sign = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_SETTING_SIGN));
    auto* tens = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_SETTING_TENS));
    auto* ones = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_SETTING_ONES));
    if (!counter || !sign || !tens || !ones) {
        return;
    }
    const int value = clock_.startSetting();
    const int magnitude = std::abs(value);
    auto show = [](engine::Sprite* s, const std::string& name) {
        // If the frame is not in the cache, the sprite keeps its former picture but is still
        // shown.
        if (engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            s->setSpriteFrame(frame);
        }
        s->setVisible(true);
    };
    // Sign and tens are hidden first because they may be left over from the last value, as when 10
    // goes down to 9. The ones digit is always shown.
    sign->setVisible(false);
    tens->setVisible(false);
    std::vector<engine::Sprite*> row;
    if (value < 0) {
        show(sign, "number_w_minus.png");
        row.push_back(sign);
    } else if (value > 0) {
        show(sign, "number_w_plus.png");
        row.push_back(sign);
    }
    char buf[32];
    if (magnitude >= 10) {
        std::snprintf(buf, sizeof buf, "number_w_%d.png", magnitude / 10 % 10);
        show(tens, buf);
        row.push_back(tens);
    }
    std::snprintf(buf, sizeof buf, "number_w_%d.png", magnitude % 10);
    show(ones, buf);
    row.push_back(ones);
    // A centred row over the counter.
    float total = 0.f;
    // The content size does not include scaling, so the 0.5 here has to match the scale given to
    // the digits in addSettingOverlay. Three pictures 40 wide take 20 each: the row of 60 starts
    // 30 left of the counter, with centres at -20, 0 and +20.
    for (engine::Sprite* s : row) {
        total += s->getContentSize().width * 0.5f;
    }
    float x = counter->getPositionX() - total / 2.f;
    for (engine::Sprite* s : row) {
        const float w = s->getContentSize().width * 0.5f;
        s->setPosition(x + w / 2.f, counter->getPositionY());
        x += w;
    }
}

void GameSceneLayer::addHintOverlay() {
    // A spotlight: a half-dark cover drawn into a texture, with a soft hole
    // cut over each pad whose note is due, a caption and a pointing hand.
    const engine::Size size = getContentSize();
    draw::OffscreenTextureNode* target = draw::OffscreenTextureNode::create(
        static_cast<int>(size.width), static_cast<int>(size.height), engine::PixelFormat::RGBA4444);
    // Without the offscreen target there is no hint at all: neither of the two hint tags is added
    // to the layer.
    if (!target) {
        return;
    }
    target->setAutoDraw(true);
    // The cover is half transparent, so drawing it again over old contents would make it ever
    // darker and leave earlier holes behind. Clearing the colour first prevents both.
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    target->setVisible(false);
    addChild(target, 14, TAG_HINT_TEXTURE);
    target->addChild(
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 127), size.width, size.height));

    GameStatus* status = GameStatus::getInstance();
    // At least one column, so that an unset grid does not divide by zero below.
    const int n = std::max(1, status->gridColumns);
    const float tapSize = size.width / 384.f * 360.f;
    const float cell = tapSize / static_cast<float>(n);
    const float padSize = GamePanel::getDefaultSize() * GamePanel::getScaleByTapNum(n);
    for (int pad = 0; pad < n * n; ++pad) {
        const int c = pad % n;
        const int r = pad / n;
        engine::Node* node = engine::Node::create();
        // The centre of the pad's cell in a tap area centred on the layer, with row 0 at the
        // bottom. With three columns on 384x640 a cell is 120 and the first centre is (72, 200),
        // so pad 4, column 1 and row 1, lies at (192, 320).
        node->setPosition((cell + (size.width - tapSize)) / 2.f + static_cast<float>(c) * cell,
                          (cell + (size.height - tapSize)) / 2.f + static_cast<float>(r) * cell);
        node->setVisible(false);
        const float radius = padSize / 2.f;
        if (draw::CircleDraw* hole = draw::CircleDraw::create(engine::Color4B(255, 255, 255, 255),
                                                              radius, radius * 0.2f, 36, 1.f)) {
            hole->subtract = true;
            // Moved back by its radius so that the circle's centre falls on the pad node's origin.
            // It is added before the caption and the hand, which are therefore drawn after the cut
            // and not erased by it.
            hole->setPosition(-radius, -radius);
            node->addChild(hole);
        }
        engine::Sprite* caption = makeSprite("text_tutorial.png");
        caption->setPosition(0.f, cell / 2.f);
        node->addChild(caption);
        engine::Sprite* hand = makeSprite("handpoint.png");
        hand->setRotation(90.f);
        hand->setScale(1.5f);
        // The four moves add up to zero, so the hand ends each round where it began and does not
        // drift however long it repeats. One round takes 1.5 seconds.
        hand->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(0.4f, engine::Vec2(15.f, -15.f)),
                                     engine::DelayTime::create(0.5f),
                                     engine::MoveBy::create(0.2f, engine::Vec2(-15.f, 15.f)),
                                     engine::MoveBy::create(0.2f, engine::Vec2(15.f, -15.f)),
                                     engine::MoveBy::create(0.2f, engine::Vec2(-15.f, 15.f)))));
        node->addChild(hand);
        // The tag carries the pad number, so a single pad's spotlight can be found and shown on
        // its own.
        target->addChild(node, 15, play_helpers::TAG_HINT_PAD_0 + pad);
    }

    // The texture's rows run bottom-up: shown flipped, premultiplied.
    engine::Sprite* display = target->getTexture()
                                  ? engine::Sprite::createWithTexture(target->getTexture())
                                  : engine::Sprite::create();
    // When the target has no texture an empty sprite is used instead, so TAG_HINT_SPRITE is
    // present whenever the hint texture node is.
    display->setContentSize(size);
    display->setPosition(size.width / 2.f, size.height / 2.f);
    display->setScaleY(-1.f);
    display->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    display->setVisible(false);
    addChild(display, 15, TAG_HINT_SPRITE);
}

// Fades the fever background in while fever is on and out when it is off. The level moves by 2 per
// second within 0 to 1, so a full fade takes half a second: after 0.25 s it is 0.5, and the
// opacity is 127.
void GameSceneLayer::updateFeverEffect(float dt) {
    // A negative step would turn the fade round, so it counts as no time passed.
    if (dt < 0.f) {
        dt = 0.f;
    }
    const bool fever = GameStatus::getInstance()->feverReached;
    feverLevel_ += fever ? 2.f * dt : -2.f * dt;
    feverLevel_ = std::clamp(feverLevel_, 0.f, 1.f);
    if (engine::Node* bg = getChildByTag(TAG_FEVER_BG)) {
        // Hidden entirely at level 0, so a background that could not be seen is not drawn.
        bg->setVisible(feverLevel_ > 0.f);
        bg->setOpacity(static_cast<uint8_t>(feverLevel_ * 255.f));
    }
}

namespace {

// The fever dance's view of a beat character.
class BeatFigure final : public GameFeverFigure {
public:
    // Has to be called before the other methods, as they use the sprite without a null test.
    // updateFeverCharacter hands on only adapters that it has bound.
    void bind(GameBeatSprite* s) { sprite_ = s; }
    engine::Vec2 getFigurePosition() const override { return sprite_->getPosition(); }
    void setFigurePosition(const engine::Vec2& p) override { sprite_->setPosition(p); }
    float getFigureWidth() const override { return sprite_->getContentSize().width; }
    void onJumpAction(float amount) override { sprite_->onJumpAction(amount); }
    void setFigureBusy(bool busy) override {
        // Only the end of the busy state matters to the sprite; the start is ignored.
        if (!busy) {
            sprite_->endTapForJump();
        }
    }

private:
    GameBeatSprite* sprite_ = nullptr;
};

}  // namespace

// Gathers the band figures and the state of the game into one frame and lets fever_ move them. The
// adapters live on this call's stack and the frame points to them, so those pointers are good only
// until the call returns.
void GameSceneLayer::updateFeverCharacter(float dt) {
    BeatFigure adapters[GameDefine::PLAY_SIDE_NUM][GameFeverDance::FIGURES];
    GameStatus* status = GameStatus::getInstance();
    GameFeverDance::Frame frame;
    frame.twoPlayer = status->playerType == GameDefine::GAME_PLAYER_2P;
    frame.feverReached = status->feverReached;
    frame.playing = playing_;
    frame.layerSize = getContentSize();
    for (int side = 0; side < GameDefine::PLAY_SIDE_NUM; ++side) {
        for (int i = 0; i < GameFeverDance::FIGURES; ++i) {
            engine::Node* node = nullptr;
            // With two players the figures are children of the two bars; with one they hang on the
            // layer itself and only side 0 has any. Slots without a figure keep the frame's
            // initial value.
            if (frame.twoPlayer) {
                if (engine::Node* bar = getChildByTag(side == 0 ? TAG_BOTTOM_BAR : TAG_TOP_BAR)) {
                    node = bar->getChildByTag(TAG_BAR_BAND_0 + i);
                }
            } else if (side == 0) {
                node = getChildByTag(TAG_BAND_0 + i);
            }
            // The cast gives null both for an absent node and for a node of another type, so
            // either leaves the slot alone.
            if (auto* sprite = dynamic_cast<GameBeatSprite*>(node)) {
                adapters[side][i].bind(sprite);
                frame.figures[side][i] = &adapters[side][i];
            }
        }
    }
    frame.tapped = status->feverCharacterShown;
    frame.random = [] { return util::Random::getInstance()->nextFloat(); };
    frame.runSound = [] {
        util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_FEVER_CHARACTER);
    };
    fever_.update(dt, frame);
}

}  // namespace game
