// The real in-app browser program on a virtual display: it starts, asks the
// game about the navigation to a local page, loads it when allowed and closes
// when told, saying so. Skipped when the program was not built (no WebKitGTK)
// or there is no xvfb-run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/engine/host/browser_process_support.h"
#include "tests/engine/platform/test_files.h"

namespace {

namespace proto = engine::browser_protocol;

std::string xvfbRun() {
    for (const char* p : {"/usr/bin/xvfb-run", "/bin/xvfb-run"}) {
        if (::access(p, X_OK) == 0) {
            return p;
        }
    }
    return "";
}

TEST(BrowserHelperXvfbTest, StartsAsksAboutALocalPageAndCloses) {
    const std::string helper = std::string(TAPBAND_BINARY_DIR) + "/main/tapband-browser";
    const std::string xvfb = xvfbRun();
    if (::access(helper.c_str(), X_OK) != 0 || xvfb.empty()) {
        GTEST_SKIP() << "needs tapband-browser (WebKitGTK) and xvfb-run";
    }
    tapband_test::ScratchDir dir;
    const std::string page = dir.file("page.html");
    std::ofstream(page) << "<html><body><p>hello</p></body></html>";
    const std::string url = "file://" + page;

    tapband_test::BrowserProcessDriver driver;
    ASSERT_TRUE(driver.start({xvfb, "-a", helper, url}));
    auto nav = driver.next();
    ASSERT_FALSE(nav.closed);
    EXPECT_EQ(nav.url, url);
    driver.process().send({proto::GameMessage::ALLOW, nav.id});
    driver.process().requestClose();
    // Whatever else the page asked on its way, the window closes and says so.
    for (;;) {
        auto e = driver.next();
        if (e.closed) {
            break;
        }
        driver.process().send({proto::GameMessage::CANCEL, e.id});
    }
}

}  // namespace
