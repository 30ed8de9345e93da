/*
 * Builds the result screen from an input struct and plays it as a chain of timed steps.
 * createView() lays out either papers with a title and comic, or a character with lines and a
 * caption, in their hidden starting states. onOpenAnimation() then picks the first step. A step
 * starts actions on nodes it finds by tag and hands its successor to setNextAnimation(); the End
 * steps stop those actions and set the final values. createView() has to run first, because the
 * steps read the answers, places, medal and story flags it fills.
 */
#include "game/result/GameResultLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/services/GameServices.h"
#include "draw/GameConcentratedLinework.h"
#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/anim/sam_cache.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "game/play/GameStatus.h"
#include "game/result/GameResultNumber.h"
#include "util/PreinSound.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;
using D = GameDefine;
using S = preinstall::PreinSound;

const Vec2 GameResultLayer::NAME_POS(106.f, 292.f);
const Vec2 GameResultLayer::SCORE_POS(250.f, 297.f);
// Indexed by question and shared by the question picture and the mark laid over it, so both move
// together when an entry changes. The rows hold four, four and two questions.
const Vec2 GameResultLayer::ANSWER_CENTER_POS[QUESTION_NUM] = {
    {59.f, 210.f},  {128.f, 210.f}, {197.f, 210.f}, {266.f, 210.f}, {59.f, 129.f},
    {128.f, 129.f}, {197.f, 129.f}, {266.f, 129.f}, {90.f, 38.f},   {228.f, 38.f},
};
const Vec2 GameResultLayer::RESULT_GET_BELL_TEXT_POS(132.f, 125.f);
const Color3B GameResultLayer::DEFAULT_PANEL_COLOR(70, 72, 104);

namespace {

// The pattern must contain exactly one int conversion. Results longer than 63 characters are cut
// off by snprintf.
std::string format(const char* pattern, int value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

double uniform01() {
    return util::Random::getInstance()->nextDouble();
}

Vec2 centreOf(const Size& size) {
    return Vec2(size.width / 2.f, size.height / 2.f);
}

}  // namespace

// --- creation

GameResultLayer::S_RESULT_INPUT GameResultLayer::inputFromStatus() {
    GameStatus* status = GameStatus::getInstance();
    S_RESULT_INPUT in;
    // Every type other than tap becomes play, so the rest of the class has only two cases to tell
    // apart.
    in.gameType = status->getGameType() == D::GAME_TYPE_TAP ? D::GAME_TYPE_TAP : D::GAME_TYPE_PLAY;
    in.playerType = status->playerType;
    in.score = status->getGameScore();
    in.sideScore[0] = status->getGameScore(0);
    in.sideScore[1] = status->getGameScore(1);
    in.resultState = status->getResultState();
    in.previousBest = status->previousResult;
    in.timingSetting = status->timingSetting;
    in.tutorial = status->tutorial;
    in.effectPointReached = status->feverReached;
    // The clamp keeps the letter built in createViewTap() between 'a' and 'c'.
    in.characterLetter = std::clamp(status->resultVariant, 0, 2);
    in.musicId = status->getMusicID();
    in.genreId = status->genreId;
    return in;
}

GameResultLayer* GameResultLayer::create() {
    return create(inputFromStatus());
}

GameResultLayer* GameResultLayer::create(const S_RESULT_INPUT& input) {
    auto* layer = new GameResultLayer();
    return engine::finishCreate(layer, layer->initWithInput(input));
}

bool GameResultLayer::initWithInput(const S_RESULT_INPUT& input) {
    if (!Layer::init()) {
        return false;
    }
    setName("GameResultLayer");
    input_ = input;
    setTouchEnabled(true);
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setKeypadEnabled(true);

    std::vector<int> found;
    // Only comics whose file is present take part in the draw, so a missing file narrows the
    // choice instead of leaving a gap. With 5 and 7 found, a random 0.6 gives 0.6 * 2 = 1.2, entry
    // 1, comic 7. With none found the number stays -1, which means no comic.
    for (int n : mangaCandidates(input_.score, input_.resultState)) {
        if (FileUtils::getInstance()->isFileExist(format("result_sac_%d.sam", n))) {
            found.push_back(n);
        }
    }
    mangaNumber_ = -1;
    if (!found.empty()) {
        const size_t pick = std::min(
            found.size() - 1, static_cast<size_t>(uniform01() * static_cast<double>(found.size())));
        mangaNumber_ = found[pick];
    }
    if (input_.gameType == D::GAME_TYPE_PLAY) {
        if (mangaNumber_ >= 1) {
            const std::string file = format("result_sac_%d.sam", mangaNumber_);
            // A file is listed only after it loaded, so the destructor unloads just what this
            // layer loaded. On failure the number goes back to -1 and createViewPlay() makes no
            // comic node.
            if (SamCache::getInstance()->load(file)) {
                loadedAnimations_.push_back(file);
            } else {
                mangaNumber_ = -1;
            }
        }
    } else if (FileUtils::getInstance()->isFileExist("serif_good.png")) {
        if (Texture2D* texture = TextureCache::getInstance()->addImage("serif_good.png")) {
            // The layer holds its own reference so the texture stays in memory until the
            // destructor releases it, even if the cache lets go earlier.
            texture->retain();
            retainedTextures_.push_back(texture);
        }
    }
    return true;
}

GameResultLayer::~GameResultLayer() {
    for (const std::string& file : loadedAnimations_) {
        SamCache::getInstance()->unload(file);
    }
    for (Texture2D* texture : retainedTextures_) {
        texture->release();
    }
}

// --- view

void GameResultLayer::createView() {
    setContentSize(Director::getInstance()->getVisibleSize());
    // Starts fully transparent; the opening steps fade it to COVER_OPACITY.
    LayerColor* cover = LayerColor::create(Color4B(0, 0, 0, 0));
    cover->setContentSize(getContentSize());
    addChild(cover, 1, TAG_COVER);
    if (input_.gameType == D::GAME_TYPE_PLAY) {
        createViewPlay();
    } else {
        createViewTap();
    }
}

void GameResultLayer::createViewPlay() {
    GameStoryEvents* stories = GameServices::current().story.get();
    // Read before the tutorial return below, so the flag is set in that case too.
    storyPending_ = stories && stories->canDoNextStory();
    if (input_.tutorial) {
        return;
    }
    const bool two = input_.playerType == D::GAME_PLAYER_2P;
    for (int side = 0; side < 2; ++side) {
        // In a two-player game each side's score is doubled to fit the 0 to 100 paper: 40 becomes
        // 80, eight correct answers. calcAnswer() cuts anything above 100. With one player both
        // papers are computed from the same score, but only the first is shown.
        const int score = two ? input_.sideScore[side] * 2 : input_.score;
        calcAnswer(score, answers_[side], uniform01);
    }
    newMedal_ = calcMedal(input_.gameType, input_.previousBest, input_.resultState);

    const Size size = getContentSize();
    if (!two) {
        Node* paper =
            createPaper(input_.nameNumber[0], answers_[0], TAG_PAPER_1, TAG_PAPER_1, this);
        const float paperH = paper ? paper->getContentSize().height : 0.f;
        paperPlace_[0] = centreOf(size);
        if (paper) {
            // Starts 10 units right of its place; openScore2() slides it to paperPlace_[0] while
            // it fades in.
            paper->setPosition(size.width / 2.f + 10.f, size.height / 2.f);
        }
        if (Sprite* title = util::UI_Macro::createSprite("result_title.png", TAG_TITLE, this)) {
            const float th = title->getContentSize().height;
            // The title sits 10 above the paper, but its top stays at least 20 below the screen
            // edge. With a screen 480 high, a paper of 360 and a title of 40, the first term is
            // 450 and the limit 440, so 440 is used.
            title->setPosition(size.width / 2.f,
                               std::min(paperH / 2.f + size.height / 2.f + th / 2.f + 10.f,
                                        size.height - 20.f - th / 2.f));
            title->setScale(0.f);
        }
        if (mangaNumber_ >= 1) {
            SamNode* manga =
                SamNode::create(format("result_sac_%d.sam", mangaNumber_), mangaNumber_, this);
            if (manga) {
                manga->setPosition(centreOf(size));
                // Stays hidden until onCallPlayManga() shows it and starts its first section.
                manga->setVisible(false);
                addChild(manga, TAG_MANGA, TAG_MANGA);
            }
        }
        return;
    }

    float titleH = 0.f;
    if (Sprite* title = util::UI_Macro::createSprite("result_title.png", TAG_TITLE, this)) {
        title->setPosition(centreOf(size));
        title->setScale(0.f);
        titleH = title->getContentSize().height;
    }
    // The title takes the middle of the screen, and each paper's top edge lies 40 beyond the
    // title's edge on its own side. Without a title picture the height is 0 and the papers simply
    // move closer.
    paperPlace_[0] = Vec2(size.width / 2.f, size.height / 2.f - titleH / 2.f - 40.f);
    paperPlace_[1] = Vec2(size.width / 2.f, size.height / 2.f + titleH / 2.f + 40.f);
    for (int side = 0; side < 2; ++side) {
        const int tag = TAG_PAPER_1 + side;
        if (Node* paper = createPaper(input_.nameNumber[side], answers_[side], tag, tag, this)) {
            paper->setAnchorPoint(Vec2(0.5f, 1.f));
            paper->setPosition(paperPlace_[side]);
            // The node turns about its anchor, here the top edge, so the second paper extends
            // upwards and faces a player at the opposite end.
            paper->setRotation(side == 0 ? 0.f : 180.f);
            // Each paper hangs from its place towards its own edge of the
            // screen; on a short screen it shrinks so that no question is cut off.
            const float room = size.height / 2.f - titleH / 2.f - 40.f;
            const float h = paper->getContentSize().height;
            // With a screen 480 high and a title of 40 the room is 240 - 20 - 40 = 180, so a paper
            // of 360 is drawn at half size. The test for positive room prevents a zero or negative
            // scale.
            if (h > room && room > 0.f) {
                paper->setScale(room / h);
            }
        }
    }
}

void GameResultLayer::createViewTap() {
    newMedal_ = calcMedal(input_.gameType, input_.previousBest, input_.resultState);
    const Size size = getContentSize();
    const Vec2 centre = centreOf(size);
    if (auto* lines = GameConcentratedLinework::create(
            Color4B(255, 255, 255, 0), Color4B(255, 255, 255, 255), 200.f, 150.f, 9, 10)) {
        lines->setPosition(centre);
        lines->setOpacity(0);
        lines->setVisible(false);
        // The rotation runs from the start although the lines are hidden, so they are already
        // turning when openCongraturation() fades them in.
        lines->runAction(RepeatForever::create(GCLRotateBy::create(10.f, 360.f)));
        addChild(lines, TAG_LINES, TAG_LINES);
    }
    const char letter = static_cast<char>('a' + input_.characterLetter);
    char name[32];
    std::snprintf(name, sizeof name, "good_%c_1.png", letter);
    float charH = 0.f;
    if (Sprite* character = util::UI_Macro::createSprite(name, TAG_CHARACTER, this)) {
        charH = character->getContentSize().height;
        // Half its height below zero puts the character just under the bottom edge, from where
        // openCongraturation() lifts it to the centre.
        character->setPosition(centre.x, -charH / 2.f);
        std::vector<SpriteFrame*> frames;
        // Frames that can't be found are left out; the remaining ones alternate every quarter of a
        // second, and with none the still picture stays.
        for (int i = 1; i <= 2; ++i) {
            std::snprintf(name, sizeof name, "good_%c_%d.png", letter, i);
            if (SpriteFrame* frame = util::UI_Macro::getSpriteFrame(name)) {
                frames.push_back(frame);
            }
        }
        if (!frames.empty()) {
            character->runAction(RepeatForever::create(
                Animate::create(Animation::createWithSpriteFrames(frames, 0.25f))));
        }
    }
    if (Sprite* serif = util::UI_Macro::createSprite("serif_good.png", TAG_TITLE, this)) {
        const float h = serif->getContentSize().height;
        // Goes 10 above the character once that stands in the centre, limited so that the
        // caption's top keeps 10 from the screen edge. charH is 0 if the character picture is
        // missing.
        serif->setPosition(centre.x, std::min(charH / 2.f + size.height / 2.f + 10.f + h / 2.f,
                                              size.height - 10.f - h / 2.f));
        serif->setScale(0.f);
    }
}

Node* GameResultLayer::createPaper(int nameNumber, const S_ANSWER& answer, int z, int tag,
                                   Node* parent) {
    // Returns null when the paper picture is missing, and callers have to allow for that. Missing
    // child pictures only leave their spot empty.
    Sprite* paper = util::UI_Macro::createSprite("result_test.png", z, tag, parent);
    if (!paper) {
        return nullptr;
    }
    // Lets one fade of the paper carry its children along. The score and line have zero opacity of
    // their own, so they remain unseen until createPaperAnimation() fades them in.
    paper->setCascadeOpacityEnabled(true);
    if (Sprite* name = util::UI_Macro::createSprite(format("result_name_%d.png", nameNumber),
                                                    TAG_PAPER_NAME, paper)) {
        name->setPosition(NAME_POS);
    }
    for (int q = 0; q < QUESTION_NUM; ++q) {
        const char* suffix = "_OK";
        if (answer.marks[q] != MARK_CORRECT) {
            // A wrong answer shows one of two question pictures with equal chance; the mark added
            // later is of the wrong kind for both.
            suffix = uniform01() < 0.5 ? "_NG" : "";
        }
        char name[48];
        std::snprintf(name, sizeof name, "result_A_column%d%s.png", q + 1, suffix);
        if (Sprite* question = util::UI_Macro::createSprite(name, TAG_PAPER_QUESTION + q,
                                                            TAG_PAPER_QUESTION + q, paper)) {
            question->setPosition(ANSWER_CENTER_POS[q]);
        }
    }
    if (GameResultNumber* number = GameResultNumber::create(answer.score)) {
        number->setAnchorPoint(Vec2(0.5f, 0.f));
        number->setOpacity(0);
        number->setPosition(SCORE_POS);
        paper->addChild(number, TAG_PAPER_SCORE, TAG_PAPER_SCORE);
    }
    if (Sprite* line = util::UI_Macro::createSprite("result_line.png", TAG_PAPER_LINE, paper)) {
        line->setAnchorPoint(Vec2(0.5f, 1.f));
        line->setOpacity(0);
        line->setPosition(SCORE_POS);
    }
    paper->setOpacity(0);
    return paper;
}

float GameResultLayer::createPaperAnimation(Node* paper, const S_ANSWER& answer, float t,
                                            bool withSound) {
    if (!paper) {
        return t;
    }
    // All actions start together and wait out their own delay, so t is a running offset from now.
    // For t = 0.6 the marks begin at 0.6 to 2.4, the score at 2.9 and the line at 3.1, and 4.1 is
    // returned. t advances even when a picture is missing, which keeps the timing the same for
    // both papers.
    for (int k = 0; k < QUESTION_NUM; ++k) {
        char name[32];
        // Gives variants 1 to 3; the cap at 2 keeps a random value of 1.0 from producing a fourth.
        const int variant = 1 + std::min(2, static_cast<int>(uniform01() * 3.0));
        std::snprintf(name, sizeof name,
                      answer.marks[k] == MARK_CORRECT ? "result_maru_%d.png" : "result_batu_%d.png",
                      variant);
        // Drops a mark left from an earlier run, because lookups by tag expect one node per tag.
        paper->removeChildByTag(TAG_PAPER_MARK + k);
        if (Sprite* mark =
                util::UI_Macro::createSprite(name, TAG_PAPER_MARK + k, TAG_PAPER_MARK + k, paper)) {
            mark->setPosition(ANSWER_CENTER_POS[k]);
            mark->setOpacity(0);
            std::vector<FiniteTimeAction*> steps{DelayTime::create(t)};
            if (withSound) {
                steps.push_back(CallFunc::create(this, &GameResultLayer::onCallCheckSE));
            }
            steps.push_back(FadeIn::create(0.2f));
            Action* fade = Sequence::create(steps);
            fade->setTag(ACTION_FADE);
            mark->runAction(fade);
        }
        t += 0.2f;
    }
    t += 0.3f;
    if (Node* number = paper->getChildByTag(TAG_PAPER_SCORE)) {
        std::vector<FiniteTimeAction*> steps{DelayTime::create(t), FadeIn::create(0.2f)};
        if (withSound) {
            // Placed after the fade in the sequence, so the sound comes when the score is fully
            // visible.
            steps.push_back(CallFunc::create(this, &GameResultLayer::onCallTestResultSE));
        }
        Action* fade = Sequence::create(steps);
        fade->setTag(ACTION_FADE);
        number->runAction(fade);
    }
    t += 0.2f;
    if (Node* line = paper->getChildByTag(TAG_PAPER_LINE)) {
        Action* fade = Sequence::create(DelayTime::create(t), FadeIn::create(0.2f));
        fade->setTag(ACTION_FADE);
        line->runAction(fade);
    }
    t += 1.0f;
    return t;
}

void GameResultLayer::createPaperAnimationEnd(Node* paper) {
    if (!paper) {
        return;
    }
    const int tags[] = {TAG_PAPER_SCORE, TAG_PAPER_LINE};
    for (int k = 0; k < QUESTION_NUM; ++k) {
        if (Node* mark = paper->getChildByTag(TAG_PAPER_MARK + k)) {
            // Stopping the actions also cancels check sounds that have not played yet, so cutting
            // the sequence short leaves none trailing behind.
            mark->stopAllActions();
            mark->setOpacity(255);
        }
    }
    for (int tag : tags) {
        if (Node* node = paper->getChildByTag(tag)) {
            node->stopAllActions();
            node->setOpacity(255);
        }
    }
}

void GameResultLayer::setCharacter(Node* character, int side) {
    if (!character || (side != 0 && side != 1)) {
        return;
    }
    // Taken while the old parent is still attached, since its transform is needed to find where
    // the character stands on screen. The position is converted back below, so the character does
    // not jump when it changes parent.
    const Vec2 world = character->getParent()
                           ? character->getParent()->convertToWorldSpace(character->getPosition())
                           : character->getPosition();
    // Detaching may drop the last reference, so this one keeps the character alive until
    // addChild() has taken its own. Passing false to the removal keeps its running actions.
    character->retain();
    if (character->getParent()) {
        character->removeFromParentAndCleanup(false);
    }
    addChild(character, TAG_BEAT_CHARACTER + side, TAG_BEAT_CHARACTER + side);
    character->release();
    character->setPosition(convertToNodeSpace(world));
    character->setRotation(side == 0 ? 0.f : 180.f);
}

// --- helpers of the steps

void GameResultLayer::popNode(Node* node) {
    if (!node) {
        return;
    }
    // Removes an unfinished pop first, otherwise two would fight over the scale. A whole pop lasts
    // 0.725 seconds, shorter than the wait that follows it in each calling step.
    node->stopActionByTag(ACTION_MOVE);
    node->setScale(0.f);
    Action* pop = Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.4f, 1.2f),
                                   ScaleTo::create(0.1f, 0.85f), ScaleTo::create(0.075f, 1.1f),
                                   ScaleTo::create(0.05f, 1.0f));
    pop->setTag(ACTION_MOVE);
    node->runAction(pop);
}

void GameResultLayer::finishNode(Node* node, const Vec2& place, uint8_t opacity) {
    if (!node) {
        return;
    }
    // Leaves the scale alone, so a paper shrunk to fit a short screen keeps its size.
    node->stopAllActions();
    node->setPosition(place);
    node->setOpacity(opacity);
}

void GameResultLayer::playSE(int slot) {
    // A slot outside the table is ignored silently instead of reading past its end.
    if (slot >= 0 && slot < preinstall::PreinSound::SE_NUM) {
        util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_FILENAME[slot]);
    }
}

void GameResultLayer::onCallCheckSE() {
    playSE(S::SE_RESULT_CHECK);
}

void GameResultLayer::onCallTestResultSE() {
    if (input_.gameType != D::GAME_TYPE_PLAY) {
        playSE(S::SE_RESULT_TEST_TAP);
        return;
    }
    const int state = input_.resultState;
    // The offset relies on the clear, full combo and perfect sounds lying in consecutive slots, in
    // the same order as the result states. Any other state gets the plain sound.
    playSE(state >= D::GAME_RESULT_CLEAR && state <= D::GAME_RESULT_PURFECT
               ? S::SE_RESULT_TEST_CLEAR + (state - D::GAME_RESULT_CLEAR)
               : S::SE_RESULT_TEST_PLAYED);
}

void GameResultLayer::onCallGameResultSE() {
    const int state = input_.resultState;
    playSE(state >= D::GAME_RESULT_CLEAR && state <= D::GAME_RESULT_PURFECT
               ? S::SE_RESULT_GAME_CLEAR + (state - D::GAME_RESULT_CLEAR)
               : S::SE_RESULT_GAME_PLAYED);
}

void GameResultLayer::onCallBellSE() {
    playSE(S::SE_RESULT_BELL);
}

void GameResultLayer::onCallPlayManga() {
    auto* manga = dynamic_cast<SamNode*>(getChildByTag(TAG_MANGA));
    if (!manga || mangaNumber_ < 1) {
        return;
    }
    manga->setVisible(true);
    // Section names count from 0 while comics count from 1, so comic 3 plays "score_2".
    mangaSectionName_ = format("score_%d", mangaNumber_ - 1);
    manga->playSection(mangaSectionName_, false);
    // Tells openScoreEnd() that the comic is already running, so it isn't started from the
    // beginning again.
    mangaStarted_ = true;
    static const int sounds[] = {S::SE_RESULT_GAME_PLAYED, S::SE_RESULT_GAME_PLAYED,
                                 S::SE_RESULT_GAME_CLEAR, S::SE_RESULT_GAME_FULL_COMBO,
                                 S::SE_RESULT_GAME_PERFECT};
    // The table is indexed by result state; its first two states share a sound, and the clamp
    // guards against values outside it.
    playSE(sounds[std::clamp(static_cast<int>(input_.resultState), 0, 4)]);
}

void GameResultLayer::OnAnimSectionEnd(int /*id*/, const std::string& name) {
    // Reacts only to the end of the opening section. That of comic 3 is followed by
    // "score_2_repeat" in a loop, whose different name doesn't pass this test.
    if (mangaSectionName_.empty() || name != mangaSectionName_) {
        return;
    }
    if (auto* manga = dynamic_cast<SamNode*>(getChildByTag(TAG_MANGA))) {
        manga->playSection(mangaSectionName_ + "_repeat", true);
    }
}

// --- step machine

void GameResultLayer::onOpenAnimation() {
    // The order of these tests matters: timing setting wins over tutorial, and both are settled
    // before the game type is looked at.
    if (input_.timingSetting) {
        openButton();
        return;
    }
    if (input_.tutorial) {
        if (Node* cover = getChildByTag(TAG_COVER)) {
            Action* fade = Sequence::create(FadeTo::create(2.0f, COVER_OPACITY),
                                            CallFunc::create(this, &GameResultLayer::openStory));
            fade->setTag(ACTION_FADE);
            cover->runAction(fade);
        } else {
            // Without a cover there is no fade to call the story, so it is opened directly and the
            // chain doesn't stall.
            openStory();
        }
        return;
    }
    if (input_.gameType == D::GAME_TYPE_PLAY) {
        if (input_.playerType == D::GAME_PLAYER_2P) {
            openScoreDouble();
        } else {
            openScore();
        }
    } else {
        openCongraturation();
    }
}

GameResultLayer::Step GameResultLayer::stepAfterScore() const {
    // A new medal goes before a waiting story, and the buttons come next only when there is
    // neither.
    if (newMedal_) {
        return &GameResultLayer::openMedal;
    }
    if (storyPending_) {
        return &GameResultLayer::openStory;
    }
    return &GameResultLayer::openButton;
}

void GameResultLayer::openScore() {
    if (Node* cover = getChildByTag(TAG_COVER)) {
        Action* fade = FadeTo::create(2.0f, COVER_OPACITY);
        fade->setTag(ACTION_FADE);
        cover->runAction(fade);
    }
    popNode(getChildByTag(TAG_TITLE));
    // The next step comes after 1.0 second, when the title's pop is over but the cover is still
    // fading; that fade simply runs on beneath the paper.
    setNextAnimation(&GameResultLayer::openScore2, true, 1.0f);
}

void GameResultLayer::openScore2() {
    Node* paper = getChildByTag(TAG_PAPER_1);
    if (paper) {
        Action* in = Sequence::create(
            DelayTime::create(0.1f),
            Spawn::create(FadeIn::create(0.3f), MoveTo::create(0.3f, paperPlace_[0])));
        in->setTag(ACTION_MOVE);
        paper->runAction(in);
    }
    // The paper has arrived at 0.4 seconds, before the first mark at 0.6. The returned 4.1 starts
    // the comic and the next step follows 2 seconds later. A missing paper returns 0.6 unchanged,
    // so the chain still goes on.
    const float t = createPaperAnimation(paper, answers_[0], 0.6f, true);
    if (Node* manga = getChildByTag(TAG_MANGA)) {
        Action* start = Sequence::create(DelayTime::create(t),
                                         CallFunc::create(this, &GameResultLayer::onCallPlayManga));
        start->setTag(ACTION_FADE);
        manga->runAction(start);
    }
    setNextAnimation(&GameResultLayer::openScoreEnd, true, t + 2.0f);
}

void GameResultLayer::openScoreEnd() {
    if (Node* cover = getChildByTag(TAG_COVER)) {
        // From here on final values are set outright, so the picture is the same however far the
        // earlier actions had got.
        cover->stopAllActions();
        cover->setOpacity(COVER_OPACITY);
    }
    Node* paper = getChildByTag(TAG_PAPER_1);
    finishNode(paper, paperPlace_[0], 255);
    createPaperAnimationEnd(paper);
    if (Node* title = getChildByTag(TAG_TITLE)) {
        title->stopAllActions();
        title->setScale(1.f);
    }
    if (Node* manga = getChildByTag(TAG_MANGA)) {
        // Cancels a start that is still waiting, which would otherwise play the comic a second
        // time after the direct call below. Only that tag is stopped, so the node's other actions
        // are untouched.
        manga->stopActionByTag(ACTION_FADE);
    }
    if (!mangaStarted_) {
        onCallPlayManga();
    }
    setNextAnimation(stepAfterScore(), true, STAGE_HOLD_TIME);
}

void GameResultLayer::openScoreDouble() {
    const Size size = getContentSize();
    if (Node* cover = getChildByTag(TAG_COVER)) {
        Action* fade = FadeTo::create(2.0f, COVER_OPACITY);
        fade->setTag(ACTION_FADE);
        cover->runAction(fade);
    }
    Node* title = getChildByTag(TAG_TITLE);
    popNode(title);
    // The papers wait for the title to pop; without a title they come in at once.
    const float t0 = title ? 1.0f : 0.f;
    const Vec2 from[2] = {Vec2(size.width / 2.f, 0.f), Vec2(size.width / 2.f, size.height)};
    for (int side = 0; side < 2; ++side) {
        Node* paper = getChildByTag(TAG_PAPER_1 + side);
        if (!paper) {
            continue;
        }
        paper->setPosition(from[side]);
        Action* in = Sequence::create(
            DelayTime::create(t0),
            Spawn::create(FadeIn::create(0.3f), MoveTo::create(0.3f, paperPlace_[side])));
        in->setTag(ACTION_MOVE);
        paper->runAction(in);
        // Both papers run on the same times, so only the first makes sounds; otherwise each would
        // be heard twice.
        createPaperAnimation(paper, answers_[side], t0 + 0.5f, side == 0);
    }
    for (int side = 0; side < 2; ++side) {
        Node* character = getChildByTag(TAG_BEAT_CHARACTER + side);
        if (!character) {
            continue;
        }
        // A mirrored character has a negative x scale, so the absolute value is needed for its
        // width. A width of 80 gives x = 60 on the left and, on a screen 320 wide, 260 on the
        // right.
        const float w = character->getContentSize().width * std::fabs(character->getScaleX());
        const float x = side == 0 ? w * 0.75f : size.width - w * 0.75f;
        // Kept for openScoreDoubleEnd(), which puts the character there even if the move was cut
        // short.
        characterPlace_[side] = Vec2(x, character->getPositionY());
        Action* move =
            Sequence::create(DelayTime::create(t0), MoveTo::create(0.3f, characterPlace_[side]));
        move->setTag(ACTION_MOVE);
        character->runAction(move);
    }
    // The marking starts at t0 + 0.5 and takes 3.5 seconds including its closing pause, hence 4.0.
    // A change to the times in createPaperAnimation() has to be carried over here by hand.
    setNextAnimation(&GameResultLayer::openScoreDoubleEnd, true, t0 + 4.0f);
}

void GameResultLayer::openScoreDoubleEnd() {
    if (Node* cover = getChildByTag(TAG_COVER)) {
        cover->stopAllActions();
        cover->setOpacity(COVER_OPACITY);
    }
    for (int side = 0; side < 2; ++side) {
        Node* paper = getChildByTag(TAG_PAPER_1 + side);
        finishNode(paper, paperPlace_[side], 255);
        createPaperAnimationEnd(paper);
    }
    if (Node* title = getChildByTag(TAG_TITLE)) {
        title->stopAllActions();
        title->setScale(1.f);
    }
    onCallGameResultSE();
    for (int side = 0; side < 2; ++side) {
        Node* character = getChildByTag(TAG_BEAT_CHARACTER + side);
        if (!character) {
            continue;
        }
        character->stopActionByTag(ACTION_MOVE);
        // Has to precede the jump, which moves relative to the current position: started halfway,
        // it would hop at the wrong spot. The jump repeats every 0.4 seconds, slowing as it rises
        // and speeding up as it falls.
        character->setPosition(characterPlace_[side]);
        if (input_.effectPointReached) {
            Action* jump = RepeatForever::create(
                Sequence::create(EaseOut::create(MoveBy::create(0.1f, Vec2(0.f, 40.f)), 3.f),
                                 EaseIn::create(MoveBy::create(0.1f, Vec2(0.f, -40.f)), 3.f),
                                 DelayTime::create(0.2f)));
            jump->setTag(ACTION_MOVE);
            character->runAction(jump);
        }
    }
    setNextAnimation(stepAfterScore(), true, STAGE_HOLD_TIME);
}

void GameResultLayer::openCongraturation() {
    const Vec2 centre = centreOf(getContentSize());
    playSE(S::SE_RESULT_TEST_FULL_COMBO);
    if (Node* cover = getChildByTag(TAG_COVER)) {
        Action* fade = FadeTo::create(2.0f, COVER_OPACITY);
        fade->setTag(ACTION_FADE);
        cover->runAction(fade);
    }
    if (Node* character = getChildByTag(TAG_CHARACTER)) {
        BezierConfig path;
        path.controlPoint_1 = centre;
        // The second control point lies 10 above the centre, so the character rises slightly past
        // its place near the end and settles back.
        path.controlPoint_2 = centre + Vec2(0.f, 10.f);
        path.endPosition = centre;
        Action* move = Sequence::create(DelayTime::create(0.3f), BezierTo::create(1.0f, path));
        move->setTag(ACTION_MOVE);
        character->runAction(move);
    }
    if (Node* lines = getChildByTag(TAG_LINES)) {
        lines->setVisible(true);
        // 1.3 seconds is the moment the character arrives, 0.3 of delay plus 1.0 of flight. The
        // fade is over at 1.5, before the next step at 1.75.
        Action* fade = Sequence::create(DelayTime::create(1.3f), FadeIn::create(0.2f));
        fade->setTag(ACTION_FADE);
        lines->runAction(fade);
    }
    setNextAnimation(&GameResultLayer::openCongraturation2, true, 1.75f);
}

void GameResultLayer::openCongraturation2() {
    playSE(S::SE_RESULT_GAME_FULL_COMBO);
    popNode(getChildByTag(TAG_TITLE));
    setNextAnimation(&GameResultLayer::openCongraturationEnd, true, 1.35f);
}

void GameResultLayer::openCongraturationEnd() {
    const Vec2 centre = centreOf(getContentSize());
    if (Node* cover = getChildByTag(TAG_COVER)) {
        cover->stopAllActions();
        cover->setOpacity(COVER_OPACITY);
    }
    if (Node* character = getChildByTag(TAG_CHARACTER)) {
        // Stops the flight by its tag only, so the frame animation on the same node keeps running.
        character->stopActionByTag(ACTION_MOVE);
        character->setPosition(centre);
    }
    if (Node* lines = getChildByTag(TAG_LINES)) {
        // Likewise only the fade ends here; the endless rotation must go on.
        lines->stopActionByTag(ACTION_FADE);
        lines->setVisible(true);
        lines->setOpacity(255);
    }
    if (Node* title = getChildByTag(TAG_TITLE)) {
        title->stopAllActions();
        title->setScale(1.f);
    }
    // Chooses between medal and buttons directly, because storyPending_ is worked out only for the
    // play view.
    setNextAnimation(newMedal_ ? &GameResultLayer::openMedal : &GameResultLayer::openButton, true,
                     STAGE_HOLD_TIME);
}

// --- input

bool GameResultLayer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    // Claiming the touch is what makes the engine deliver its end to onTouchEnded(); as the layer
    // swallows touches, listeners after it don't receive them.
    return true;
}

void GameResultLayer::onTouchEnded(Touch* touch, Event* /*event*/) {
    // onNextAnimation() is asked first, so a tap it accepts does nothing else. Only a tap it turns
    // down, with the buttons shown and no closing under way, can lead home.
    if (onNextAnimation() || !buttonsShown_ || closing_) {
        return;
    }
    // Converted to this layer's space because boundingBox() is expressed in the parent's
    // coordinates.
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    const int panels[] = {TAG_BUTTON_PANEL, TAG_PAPER_1, TAG_PAPER_2};
    for (int tag : panels) {
        Node* node = getChildByTag(tag);
        // The box as drawn: papers hang from their top edge and the second
        // one is turned round, so the bare position is not their middle.
        if (node && node->isVisible() && node->boundingBox().containsPoint(point)) {
            return;
        }
    }
    // Reached only when the tap missed the button panel and both papers, so a tap on the empty
    // surroundings counts as the home button.
    onTapHome(nullptr);
}

void GameResultLayer::keyBackClicked() {
    // The back key also goes to the running steps first and leads home only once the buttons are
    // shown.
    if (onNextAnimation() || !buttonsShown_) {
        return;
    }
    onTapHome(nullptr);
}

}  // namespace game
