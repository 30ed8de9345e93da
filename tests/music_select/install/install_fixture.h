#pragma once
// The install jobs against a package and a writable directory of their own:
// archives are built in memory, the database is a copy of the packaged one,
// and jobs run through the real dispatcher, polled by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/file_utils.h"
#include "tests/engine/platform/zip_builder.h"
#include "tests/music_select/db/db_fixture.h"
#include "tests/support/engine_fixture.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace install_test {

inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// Every file below dir (relative path -> content), folders as "<dir>".
inline std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> m;
    if (!fs::exists(dir)) {
        return m;
    }
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        m[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<dir>" : readFile(e.path());
    }
    return m;
}

// Records the end callback of each job it is given.
class Owner : public engine::Ref {
public:
    int onEnd(thread_worker::ThreadJob* job) {
        ++ends;
        ok = job->isSucceed();
        return 0;
    }
    int ends = 0;
    bool ok = false;
};

class InstallTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        tapband_test::EngineTest::SetUp();
        root_ = dir_.path();
        pkg_ = root_ / "pkg";
        w_ = root_ / "w";
        fs::create_directories(pkg_ / "musics");
        fs::create_directories(w_);
        fs::copy_file(fs::path(TAPBAND_PACKAGE_DIR) / "musics" / "musics.db",
                      pkg_ / "musics" / "musics.db");
        auto* files = engine::FileUtils::getInstance();
        files->setPackageRoot(pkg_.string() + "/");
        files->setWritablePath(w());
        files->setSearchPaths({w(), pkg_.string() + "/"});
        owner_ = new Owner();
        ASSERT_FALSE(db()->getPath().empty());
    }
    void TearDown() override {
        for (engine::Ref* r : kept_) {
            r->release();
        }
        owner_->release();
        tapband_test::EngineTest::TearDown();
    }

    std::string w() const { return w_.string() + "/"; }
    music_select::MusicDB* db() { return music_select::MusicDB::getInstance(); }
    std::string query(const std::string& statement) {
        return db_test::sql(w() + "musics.db", statement);
    }
    void package(const std::string& name, const std::vector<tapband_test::ZipEntrySpec>& entries) {
        const std::vector<uint8_t> bytes = tapband_test::buildZip(entries);
        writeFile(pkg_ / name, std::string(bytes.begin(), bytes.end()));
    }

    // Queues the jobs, lets every idle worker start one, waits for the
    // workers and polls once more for the end callbacks. The jobs stay
    // alive for the test (retained here, released by the fixture).
    template <typename Job>
    void run(const std::vector<Job*>& jobs) {
        auto* mgr = thread_worker::ThreadWorkerManager::shareObject();
        for (Job* job : jobs) {
            job->retain();
            kept_.push_back(job);
            job->setEndCallback(owner_, &Owner::onEnd);
            mgr->addJobRequest(job);
        }
        mgr->checkThread(0.f);
        mgr->waitUntilSettled();
        mgr->checkThread(0.f);
    }
    template <typename Job>
    bool run(Job* job) {
        const int before = owner_->ends;
        run(std::vector<Job*>{job});
        EXPECT_EQ(owner_->ends, before + 1);
        return owner_->ok;
    }

    tapband_test::ScratchDir dir_;
    fs::path root_, pkg_, w_;
    Owner* owner_ = nullptr;
    std::vector<engine::Ref*> kept_;
};

}  // namespace install_test
