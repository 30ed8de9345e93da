/*
 * Checks the calls between the game and its host in both directions. The game calls the host by
 * class, method and signature through a bridge, either a scripted fake or the desktop one, and the
 * host answers through the process-wide native entry points, which pass each report to a handler
 * the game has set. Many desktop answers are not given inside the call but on the next frame, so
 * the tests step the engine before they look. The fixture gives each test its own writable
 * directory and collects the log.
 */
#include "engine/host/host_bridge.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/desktop_host_bridge.h"
#include "engine/host/fake_host_bridge.h"
#include "engine/platform/file_utils.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::DesktopHostBridge;
using engine::FakeHostBridge;
using engine::HostBridge;
using engine::NativeEntryPoints;

// JNI notation for a method that takes no arguments and returns a string.
constexpr const char* STRING_SIG = "()Ljava/lang/String;";

// Sends files the engine writes to a scratch directory, so a stored identifier neither leaks into
// nor comes from another test, and keeps the log lines for logged() to search.
class HostBridgeTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setWritablePath(dir_.path());
        engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        // The sink writes into logs_, a member of this fixture, so it is taken out before the
        // fixture goes away.
        engine::setLogSink(nullptr);
        EngineTest::TearDown();
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logs_) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    tapband_test::ScratchDir dir_;
    std::vector<std::string> logs_;
};

TEST_F(HostBridgeTest, FakeAnswersScriptedMethodsAndRecordsEveryCall) {
    auto fake = std::make_shared<FakeHostBridge>();
    HostBridge::setCurrent(fake);
    fake->setStringResult("DeviceUtil", "getModel", "Pixel");
    fake->setBoolResult("TovaloActivity", "browserIsOpen", true);
    fake->setVoidMethod("TovaloActivity", "browserAddWebView");

    auto bridge = HostBridge::current();
    // The script names the class without its package, yet the full path finds it: the last part of
    // the path is what has to match.
    EXPECT_EQ(bridge->callStaticStringMethod("org/example/DeviceUtil", "getModel", STRING_SIG),
              "Pixel");
    EXPECT_EQ(bridge->callStaticBooleanMethod("TovaloActivity", "browserIsOpen", "()Z"), true);
    // The signature asks for a string and a boolean and returns nothing, and the two arguments
    // match it in number, order and type.
    EXPECT_TRUE(bridge->callStaticVoidMethod("TovaloActivity", "browserAddWebView",
                                             "(Ljava/lang/String;Z)V", {"https://a.b/", false}));
    // Not scripted, wrong arguments for the signature, or a return type the
    // method does not have: all "not found".
    EXPECT_EQ(bridge->callStaticStringMethod("DeviceUtil", "getDevice", STRING_SIG), std::nullopt);
    // One argument where the signature wants two.
    EXPECT_FALSE(bridge->callStaticVoidMethod("TovaloActivity", "browserAddWebView",
                                              "(Ljava/lang/String;Z)V", {"https://a.b/"}));
    // The count is right, but an integer stands where the string belongs.
    EXPECT_FALSE(bridge->callStaticVoidMethod("TovaloActivity", "browserAddWebView",
                                              "(Ljava/lang/String;Z)V", {1, false}));
    // getModel is scripted with a string, and the signature says string too, so asking for a
    // boolean finds nothing rather than converting the value.
    EXPECT_EQ(bridge->callStaticBooleanMethod("DeviceUtil", "getModel", STRING_SIG), std::nullopt);

    // Refused calls are recorded as well: three were answered and four were not. That is also why
    // browserAddWebView shows up three times below.
    ASSERT_EQ(fake->calls().size(), 7u);
    const auto adds = fake->callsOf("TovaloActivity", "browserAddWebView");
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_EQ(adds[0].signature, "(Ljava/lang/String;Z)V");
    ASSERT_EQ(adds[0].args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(adds[0].args[0]), "https://a.b/");
    EXPECT_EQ(std::get<bool>(adds[0].args[1]), false);
    // The record keeps the class as the caller wrote it, package included.
    EXPECT_EQ(fake->calls()[0].cls, "org/example/DeviceUtil");

    // Without a host every call is skipped.
    HostBridge::setCurrent(nullptr);
    // current() still gives a bridge that can be called after the host was set to null, so callers
    // need no null check of their own.
    EXPECT_EQ(HostBridge::current()->callStaticStringMethod("DeviceUtil", "getModel", STRING_SIG),
              std::nullopt);
}

TEST_F(HostBridgeTest, NativeEntryPointsUseHandlersAndDefaults) {
    auto* native = NativeEntryPoints::getInstance();
    // No handlers, or unreadable arguments.
    EXPECT_FALSE(native->nativeRequestUrl(std::string("http://x/#se=3")));
    // An address that could not be read counts as handled for a request but not for an override.
    // The same two answers come back further down, when handlers are set.
    EXPECT_TRUE(native->nativeRequestUrl(std::nullopt));
    EXPECT_FALSE(native->nativeShouldOverrideUrlLoading(std::nullopt));

    std::vector<std::string> seen;
    // Each of these two handlers returns the opposite of the answer for a missing address, false
    // here and true for the override, so the results show whether the handler was asked.
    native->setRequestUrlHandler([&](const std::string& u) {
        seen.push_back("request " + u);
        return false;
    });
    native->setShouldOverrideUrlLoadingHandler([&](const std::string& u) {
        seen.push_back("override " + u);
        return true;
    });
    native->setStoreUuidHandler([&](const std::string& u) { seen.push_back("uuid " + u); });
    native->setResumePlaySceneHandler([&] { seen.push_back("resume"); });
    EXPECT_FALSE(native->nativeRequestUrl(std::string("a")));
    EXPECT_TRUE(native->nativeRequestUrl(std::nullopt));  // handler not asked
    EXPECT_TRUE(native->nativeShouldOverrideUrlLoading(std::string("b")));
    EXPECT_FALSE(native->nativeShouldOverrideUrlLoading(std::nullopt));
    // The fake delivers through the same shared entry points, so the handler set above hears it
    // even though this fake was never made current.
    FakeHostBridge().deliverUuid("id-1");
    // A missing identifier is dropped without a call, which is why the list below holds a single
    // uuid entry.
    native->nativeStoreUuid(std::nullopt);
    native->nativeResumePlayScene();
    EXPECT_EQ(seen, (std::vector<std::string>{"request a", "override b", "uuid id-1", "resume"}));

    // Shutdown without a handler ends the engine.
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    native->nativeShutdown();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(HostBridgeTest, DesktopReportsDeviceFacts) {
    DesktopHostBridge desktop;
    for (const char* method : {"getModel", "getDevice", "getAppVersion", "getOsVersion"}) {
        auto v = desktop.callStaticStringMethod("DeviceUtil", method, STRING_SIG);
        ASSERT_TRUE(v.has_value()) << method;
        EXPECT_FALSE(v->empty()) << method;
    }
    // The account is a known method with an empty answer until it is set. That differs from
    // getSerial below, which is unknown and gives no value at all.
    EXPECT_EQ(desktop.callStaticStringMethod("DeviceUtil", "getAccountID", STRING_SIG), "");
    desktop.setAccountId("acct");
    EXPECT_EQ(desktop.callStaticStringMethod("DeviceUtil", "getAccountID", STRING_SIG), "acct");
    EXPECT_EQ(desktop.callStaticStringMethod("DeviceUtil", "getSerial", STRING_SIG), std::nullopt);
    // The method name exists, but not on this class, so both have to match.
    EXPECT_FALSE(desktop.callStaticVoidMethod("Nowhere", "getUuidAsync", "()V"));

    EXPECT_TRUE(desktop.callStaticVoidMethod("TovaloActivity", "registGCM", "(I)V", {12}));
    EXPECT_TRUE(desktop.callStaticVoidMethod("TovaloActivity", "fromNative_showMemory", "()V"));
    // The memory report has no return value; its effect is a log line, which the fixture's sink
    // has caught.
    EXPECT_TRUE(logged("memory: resident"));
    std::vector<bool> keep;
    desktop.setKeepScreenHook([&](bool on) { keep.push_back(on); });
    desktop.callStaticVoidMethod("TovaloActivity", "fromNative_setKeepScreen", "(Z)V", {true});
    desktop.callStaticVoidMethod("TovaloActivity", "fromNative_setKeepScreen", "(Z)V", {false});
    EXPECT_EQ(keep, (std::vector<bool>{true, false}));
}

TEST_F(HostBridgeTest, UuidArrivesAFrameLaterAndStaysTheSame) {
    std::vector<std::string> got;
    NativeEntryPoints::getInstance()->setStoreUuidHandler(
        [&](const std::string& u) { got.push_back(u); });
    {
        // This bridge is gone before the second one asks, so the second cannot take the identifier
        // from the first one's members.
        DesktopHostBridge first;
        EXPECT_TRUE(first.callStaticVoidMethod("Users", "getUuidAsync", "()V"));
        // Nothing is delivered inside the call, so a caller may finish its own work before the
        // handler runs; the frame stepped next brings it.
        EXPECT_TRUE(got.empty());
        step();
    }
    ASSERT_EQ(got.size(), 1u);
    const std::string uuid = got[0];
    // A version 4 UUID in text form has 32 hex digits and 4 hyphens. Character 14 is the version
    // digit, and character 19 holds the variant, which leaves only 8, 9, a or b.
    ASSERT_EQ(uuid.size(), 36u);
    EXPECT_EQ(uuid[14], '4');
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);

    DesktopHostBridge second;
    second.callStaticVoidMethod("Users", "getUuidAsync", "()V");
    step();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], uuid);

    // A damaged identifier file is replaced by a new identifier.
    tapband_test::writeBytes(dir_.file(DesktopHostBridge::UUID_FILE), {'x', '\n'});
    std::string fresh = DesktopHostBridge::loadOrCreateUuid();
    EXPECT_NE(fresh, uuid);
    // Loading again gives the same value, so the replacement was stored and not just returned.
    EXPECT_EQ(DesktopHostBridge::loadOrCreateUuid(), fresh);
}

TEST_F(HostBridgeTest, ABrowserThatCannotShowThePageReportsClosedAtOnce) {
    DesktopHostBridge desktop;
    desktop.setBrowserHelperPath("");  // no helper program
    int resumed = 0;
    NativeEntryPoints::getInstance()->setResumePlaySceneHandler([&] { ++resumed; });
    const char* addSig = "(Ljava/lang/String;Z)V";

    // Only the first address is a plain web page with a host, and it fails for want of a helper.
    // Whatever was asked for, the game gets its report and can resume.
    for (const char* url : {"https://example.com/page", "javascript:alert(1)", "file:///etc/passwd",
                            "http://", "http://a b", "ftp://host/", ""}) {
        SCOPED_TRACE(url);
        desktop.callStaticVoidMethod("TovaloActivity", "browserAddWebView", addSig,
                                     {std::string(url), false});
        // Until the report is delivered the browser still counts as open, so the game never sees
        // it closed before it is told.
        EXPECT_EQ(desktop.callStaticBooleanMethod("TovaloActivity", "browserIsOpen", "()Z"), true);
        int before = resumed;
        step();  // reported like the host's own report: on the next frame
        EXPECT_EQ(resumed, before + 1);
        EXPECT_FALSE(desktop.isBrowserOpen());
    }
    desktop.callStaticVoidMethod("TovaloActivity", "browserCloseWebView", "()V");
    step();
    // One report for each of the seven addresses; closing with no browser open adds none.
    EXPECT_EQ(resumed, 7);  // nothing was open
}

TEST_F(HostBridgeTest, NavigationsAreCommandsPagesOrRefused) {
    NativeEntryPoints* native = NativeEntryPoints::getInstance();
    EXPECT_FALSE(DesktopHostBridge::decideNavigation("https://info.example/"));  // nobody vets it

    std::vector<std::string> commands;
    // This handler only tells commands from pages. A command then goes to the request handler, and
    // a page to the allow handler.
    native->setShouldOverrideUrlLoadingHandler(
        [](const std::string& u) { return u.find("#badge=") != std::string::npos; });
    native->setRequestUrlHandler([&](const std::string& u) {
        commands.push_back(u);
        return true;
    });
    native->setAllowNavigationHandler(
        [](const std::string& u) { return u.rfind("https://info.example/", 0) == 0; });
    EXPECT_TRUE(DesktopHostBridge::decideNavigation("https://info.example/page"));
    EXPECT_FALSE(DesktopHostBridge::decideNavigation("https://other.example/page"));
    EXPECT_TRUE(commands.empty());
    // The address has the allowed prefix, but it is a command, and that is settled first. It
    // reaches the game and the page does not load, even though the request handler returned true.
    EXPECT_FALSE(DesktopHostBridge::decideNavigation("https://info.example/page#badge=2"));
    EXPECT_EQ(commands, (std::vector<std::string>{"https://info.example/page#badge=2"}));
}

// The whole desktop path with a stand-in helper: the page is started with
// its address, each navigation gets the game's verdict, a command goes to
// the game, and the helper's "closed" ends the web view.
TEST_F(HostBridgeTest, TheBrowserHelperGetsAVerdictForEveryNavigation) {
    const std::string answers = dir_.file("answers.txt");
    const std::string helper = dir_.file("helper.sh");
    // Each read waits for the verdict on the navigation just sent, so a, b and c hold the answers
    // in order. The answers are written before "closed" goes out, so the file is complete by the
    // time the test hears of the end. $1 is the address the bridge passes when it starts the
    // helper.
    std::ofstream(helper) << "#!/bin/sh\n"
                             "echo ready\n"
                             "echo \"navigate 1 $1\"\n"
                             "read a\n"
                             "echo 'navigate 2 https://elsewhere.example/'\n"
                             "read b\n"
                             "echo \"navigate 3 $1#badge=4\"\n"
                             "read c\n"
                             "echo \"$a|$b|$c\" > '"
                          << answers << "'\necho closed\n";
    ::chmod(helper.c_str(), 0700);

    NativeEntryPoints* native = NativeEntryPoints::getInstance();
    std::vector<std::string> commands;
    int resumed = 0;
    native->setShouldOverrideUrlLoadingHandler(
        [](const std::string& u) { return u.find("#badge=") != std::string::npos; });
    native->setRequestUrlHandler([&](const std::string& u) {
        commands.push_back(u);
        return true;
    });
    native->setAllowNavigationHandler(
        [](const std::string& u) { return u.rfind("https://info.example/", 0) == 0; });
    native->setResumePlaySceneHandler([&] { ++resumed; });

    DesktopHostBridge desktop;
    desktop.setBrowserHelperPath(helper);
    desktop.callStaticVoidMethod("TovaloActivity", "browserAddWebView", "(Ljava/lang/String;Z)V",
                                 {std::string("https://info.example/page"), false});
    EXPECT_TRUE(desktop.isBrowserOpen());
    // The helper is a real process that runs at its own pace, so the loop waits for its report
    // instead of counting frames.
    while (resumed == 0) {
        step();  // the helper's lines arrive on the main thread, frame by frame
    }
    EXPECT_FALSE(desktop.isBrowserOpen());
    std::ifstream in(answers);
    // Verdicts carry the id of the navigation they answer. The first page has the allowed prefix,
    // the second does not, and the third has it but is a command, so it is cancelled and shows up
    // in the commands instead.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "allow 1|cancel 2|cancel 3\n");
    EXPECT_EQ(commands, (std::vector<std::string>{"https://info.example/page#badge=4"}));
    EXPECT_EQ(resumed, 1);
}

TEST_F(HostBridgeTest, AnotherAppOpensOnlyAWebAddressWithoutAShell) {
    DesktopHostBridge desktop;
    std::vector<std::vector<std::string>> launched;
    // Keeps the argument list instead of starting a program.
    desktop.setLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    const char* goSig = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    // These have another scheme, no host, a space or line break, or a leading dash that a launched
    // program could read as an option.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://", "https:///x",
                            "-http://x", "http://a b", "http://a\nb", "ftp://host/", ""}) {
        SCOPED_TRACE(bad);
        desktop.callStaticVoidMethod("TovaloActivity", "go_app", goSig,
                                     {std::string(bad), std::string("pkg"), std::string("cls")});
    }
    EXPECT_TRUE(launched.empty());

    // The quotes, semicolon, $() and backticks would all mean something to a shell. As a single
    // element of the argument list the address arrives unchanged.
    const std::string url = "https://store.example/app?id=1&x=';$(id)`id`'";
    desktop.callStaticVoidMethod("TovaloActivity", "go_app", goSig,
                                 {url, std::string("org.example.app"), std::string("Main")});
    ASSERT_EQ(launched.size(), 1u);
    // The package and class names do not take part; the address alone goes to the desktop's
    // opener.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
    EXPECT_FALSE(desktop.isBrowserOpen());
}

}  // namespace
