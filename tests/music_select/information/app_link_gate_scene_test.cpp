// The app-link button on a screen, and the parents' gate in front of what it
// opens: a tap shows the gate, only a three-second hold and the right sum let
// the link start; a short hold, a wrong answer or a child's taps do not.

#include <gtest/gtest.h>

#include "app/shell/HeadlessScript.h"
#include "engine/director/director.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "music_select/information/AppLinkButtonLayer.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationManager.h"
#include "music_select/information/InformationPages.h"
#include "music_select/information/ParentsGateLayer.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/music_select/information/information_fixture.h"
#include "tests/support/scene_script.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using music_select::AppLinkButtonLayer;
using music_select::AppLinkManager;
using music_select::ParentsGateLayer;

// What the music select layer does with the button.
class OpensThroughTheGate : public music_select::AppLinkButtonLayerDelegate {
public:
    explicit OpensThroughTheGate(engine::Node* screen) : screen_(screen) {}
    void onAppLinkButton(AppLinkButtonLayer* layer) override {
        music_select::InformationPages::openAppLink(screen_, layer);
    }

private:
    engine::Node* screen_;
};

class AppLinkGateSceneTest : public tapband_test::InformationTest {
protected:
    void SetUp() override {
        InformationTest::SetUp();
        useView(384.f, 683.f, 384.f, 683.f, engine::ResolutionPolicy::SHOW_ALL);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }
    void TearDown() override {
        thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
        InformationTest::TearDown();
    }

    AppLinkButtonLayer* addButton() {
        AppLinkManager* links = AppLinkManager::getInstance();
        picojson::value reply;
        picojson::parse(reply, R"({"status": true, "link": {"url": "https://info.example/app",
            "image1": "b1", "image2": "b2", "schema": "app://", "package_name": "org.example.app",
            "class_name": "Main"}})");
        EXPECT_TRUE(links->takeReply(reply));
        auto solid = [](int, int) { return engine::Color4B(250, 120, 30, 255); };
        EXPECT_TRUE(tapband_test::makePicture(60, 40, solid).saveToFile(links->getImagePath(0, 1)));
        EXPECT_TRUE(tapband_test::makePicture(60, 40, solid).saveToFile(links->getImagePath(0, 2)));
        AppLinkButtonLayer* button = AppLinkButtonLayer::create();
        if (button) {
            button->setPosition(engine::Vec2(300, 200));
            button->setDelegate(&delegate_);
            scene_->addChild(button, 116, 116);
        }
        step();
        return button;
    }
    ParentsGateLayer* gate() {
        for (engine::Node* child : scene_->getChildren()) {
            if (auto* g = dynamic_cast<ParentsGateLayer*>(child)) {
                return g;
            }
        }
        return nullptr;
    }
    void passGate() {
        hold(gate()->holdButtonPoint(), 3 * 60 + 2);
        ASSERT_EQ(gate()->getPhase(), ParentsGateLayer::PHASE_QUESTION);
        answer(gate()->getAnswer());
    }
    bool gateShown() { return HeadlessScript::isDialogVisible("ParentsGateLayer"); }
    size_t appsStarted() { return bridge_->callsOf("TovaloActivity", "go_app").size(); }
    void hold(const engine::Vec2& p, int frames) {
        touchDown(1, p);
        steps(frames);
        touchUp(1, p);
        step();
    }
    void answer(int value) {
        for (char digit : std::to_string(value)) {
            tapAndStep(gate()->keyPoint(digit - '0'));
        }
    }

    engine::Scene* scene_ = nullptr;
    OpensThroughTheGate delegate_{nullptr};
};

TEST_F(AppLinkGateSceneTest, TheButtonShowsOnlyWithALinkAndOpensItThroughTheGate) {
    EXPECT_EQ(AppLinkButtonLayer::create(), nullptr);  // no link yet
    delegate_ = OpensThroughTheGate(scene_);
    AppLinkButtonLayer* button = addButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(HeadlessScript::isDialogVisible("AppLinkButtonLayer"));
    EXPECT_GT(button->getContentSize().width, 0.f);

    tapAndStep(engine::Vec2(300, 200));
    ASSERT_TRUE(gateShown());
    EXPECT_EQ(appsStarted(), 0u);
    // The screen under the gate takes no taps: the button does not open a second gate.
    tapAndStep(engine::Vec2(300, 200));
    EXPECT_EQ(appsStarted(), 0u);

    hold(gate()->holdButtonPoint(), 3 * 60 + 2);
    ASSERT_EQ(gate()->getPhase(), ParentsGateLayer::PHASE_QUESTION);
    answer(gate()->getAnswer());
    EXPECT_FALSE(gateShown());
    auto calls = bridge_->callsOf("TovaloActivity", "go_app");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "https://info.example/app");
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), "org.example.app");
    EXPECT_EQ(std::get<std::string>(calls[0].args[2]), "Main");

    // With the gate turned off by the configuration the tap opens at once.
    engine::UserDefault::getInstance()->setBoolForKey(ParentsGateLayer::GATE_KEY, false);
    tapAndStep(engine::Vec2(300, 200));
    EXPECT_FALSE(gateShown());
    EXPECT_EQ(appsStarted(), 2u);
}

TEST_F(AppLinkGateSceneTest, TheGateRefusesAShortHoldAWrongAnswerAndAChildsTaps) {
    int opened = 0;
    auto open = [&] { ++opened; };

    ASSERT_NE(ParentsGateLayer::runGuarded(scene_, open), nullptr);
    step();
    ASSERT_TRUE(gateShown());
    ParentsGateLayer* g = gate();
    EXPECT_NE(g->getQuestion().find(" plus "), std::string::npos);
    EXPECT_EQ(g->getQuestion().find_first_of("0123456789"), std::string::npos);  // written out

    // A child's taps and short holds: taps everywhere, holds of up to 2.9 s.
    for (int y = 20; y < 683; y += 60) {
        for (int x = 20; x < 384; x += 60) {
            tapAndStep(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
            if (!gate()) {
                break;
            }
        }
    }
    // (a tap may have hit the close button: that closes without opening)
    if (!gate()) {
        ASSERT_NE(ParentsGateLayer::runGuarded(scene_, open), nullptr);
        step();
    }
    for (int frames : {30, 120, 174}) {
        hold(gate()->holdButtonPoint(), frames);
        EXPECT_EQ(gate()->getPhase(), ParentsGateLayer::PHASE_HOLD) << frames;
    }
    // Sliding off the button lets go too.
    touchDown(1, gate()->holdButtonPoint());
    steps(120);
    touchMove(1, engine::Vec2(5, 5));
    steps(120);
    touchUp(1, engine::Vec2(5, 5));
    step();
    EXPECT_EQ(gate()->getPhase(), ParentsGateLayer::PHASE_HOLD);
    EXPECT_EQ(opened, 0);

    // A wrong answer closes the gate, and nothing opens.
    hold(gate()->holdButtonPoint(), 3 * 60 + 2);
    ASSERT_EQ(gate()->getPhase(), ParentsGateLayer::PHASE_QUESTION);
    const int right = gate()->getAnswer();
    answer(right < 10 ? right - 1 : right + 1);  // as many digits as the right one
    EXPECT_FALSE(gateShown());
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(opened, 0);

    // The close button closes it too, and so does the Back key, even once
    // the question is up.
    ASSERT_NE(ParentsGateLayer::runGuarded(scene_, open), nullptr);
    step();
    tapAndStep(gate()->closeButtonPoint());
    EXPECT_EQ(gate(), nullptr);
    ASSERT_NE(ParentsGateLayer::runGuarded(scene_, open), nullptr);
    step();
    hold(gate()->holdButtonPoint(), 3 * 60 + 2);
    ASSERT_EQ(gate()->getPhase(), ParentsGateLayer::PHASE_QUESTION);
    pressBack();
    step();
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(opened, 0);
}

TEST_F(AppLinkGateSceneTest, PagesOpenBehindTheGateAndOnlyFromTheServers) {
    using music_select::InformationPages;
    std::vector<std::string> opened;
    auto open = [&](const std::string& url) { opened.push_back(url); };
    EXPECT_FALSE(InformationPages::openNoticePage(scene_, open));  // no notice page yet
    EXPECT_FALSE(InformationPages::openForcedPage(scene_, open));

    picojson::value reply;
    picojson::parse(reply, R"({"status": true,
        "information": {"url": "https://info.example/notices", "badge": 1},
        "browser": {"url": "https://info.example/forced", "start_from": 0}})");
    music_select::InformationManager::getInstance()->takeReply(reply);

    ASSERT_TRUE(InformationPages::openForcedPage(scene_, open));
    step();
    EXPECT_TRUE(gateShown());
    EXPECT_TRUE(opened.empty());
    passGate();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://info.example/forced"}));
    EXPECT_FALSE(InformationPages::openForcedPage(scene_, open));  // asked once

    ASSERT_TRUE(InformationPages::openNoticePage(scene_, open));
    step();
    passGate();
    ASSERT_TRUE(InformationPages::openParentsPage(scene_, open));
    step();
    passGate();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], "https://info.example/notices");
    EXPECT_EQ(opened[2].rfind("https://info.example/parents?ru=", 0), 0u) << opened[2];
}

}  // namespace
