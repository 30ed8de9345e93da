/*
 * Gives the information tests a common start: the engine's own SetUp runs first, then the server
 * addresses, the current host bridge and the audio backend are replaced. Tests then drive the
 * game's shared objects and read what reached the browser from the recorded calls. A refused
 * address ends SetUp early, with the bridge and audio pointers still null, and the test body does
 * not run.
 */
#pragma once
// The game's servers as the information tests configure them, a host bridge
// that records what the game asks of the browser, and a silent audio backend.

#include <memory>
#include <string>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/host/fake_host_bridge.h"
#include "server/ServerSettings.h"
#include "tests/support/engine_fixture.h"

namespace tapband_test {

class InformationTest : public EngineTest {
protected:
    static constexpr const char* INFO = "https://info.example/";
    static constexpr const char* CONTENT = "https://content.example/";

    void SetUp() override {
        EngineTest::SetUp();
        std::string error;
        auto& servers = server::ServerSettings::current();
        ASSERT_TRUE(servers.setBaseUrl(server::ServerSettings::BASE_INFORMATION, INFO, error));
        ASSERT_TRUE(servers.setBaseUrl(server::ServerSettings::BASE_CONTENT, CONTENT, error));
        ASSERT_TRUE(servers.setBaseUrl(server::ServerSettings::BASE_API, "none", error));
        bridge_ = std::make_shared<engine::FakeHostBridge>();
        bridge_->setVoidMethod("TovaloActivity", "browserCloseWebView");
        bridge_->setVoidMethod("TovaloActivity", "browserAddWebView");
        bridge_->setVoidMethod("TovaloActivity", "go_app");
        engine::HostBridge::setCurrent(bridge_);
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        // Taken before the move empties the unique_ptr; the audio engine gets the ownership and
        // this pointer only looks on.
        audio_ = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
    }

    // Counts from this test's SetUp on, as each test gets a new bridge.
    size_t closes() const {
        return bridge_->callsOf("TovaloActivity", "browserCloseWebView").size();
    }

    std::shared_ptr<engine::FakeHostBridge> bridge_;
    engine::VirtualAudioBackend* audio_ = nullptr;
};

}  // namespace tapband_test
