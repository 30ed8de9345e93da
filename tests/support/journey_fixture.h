#pragma once
// The fixture of the journeys on the real binary: a scratch folder for the
// run, a 1x window (the archives come from the server's "iPhone" folder), a
// child who has been here before (play mode chosen, both lessons taken), a
// run of a script against a local server, and the dumps it writes.

#include <gtest/gtest.h>
#include <picojson.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/journey_dump.h"

namespace tapband_test {

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "no devserver built";
        }
        options_.folder = dir_.path();
        options_.extra = {"--size", "384x683"};
        writeReturningChildSettings(writable());
    }

    std::string writable() const { return dir_.path() + "/writable"; }

    ScriptRun run(const DevServerProcess& server, const std::string& script) {
        options_.servers = serverOptions(server);
        return runScript(script, options_);
    }

    picojson::value dump(const std::string& name) {
        picojson::object o;
        std::string error;
        EXPECT_TRUE(readDump(dir_.file(name), &o, &error)) << error;
        return picojson::value(o);
    }

    // Whether the writable folder holds a staging folder with anything in it.
    bool somethingStaged() const {
        const std::filesystem::path temp = writable() + "/temp";
        std::error_code ec;
        return std::filesystem::exists(temp, ec) &&
               std::filesystem::recursive_directory_iterator(temp, ec) !=
                   std::filesystem::recursive_directory_iterator();
    }

    ScratchDir dir_;
    ScriptOptions options_;
};

}  // namespace tapband_test
