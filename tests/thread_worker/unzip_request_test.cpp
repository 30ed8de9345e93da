// Extraction of archives as three zip makers write them (Info-ZIP's zip, also
// streaming with data descriptors and with ZIP64 records; Python's zipfile,
// also unseekable and ZIP64; libzip's ziptool), and every way an archive is
// refused or fails part-way: each failure leaves the directory exactly as it
// was. The archives are made here by the tools themselves.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "thread_worker/UnZipRequest.h"

namespace {

namespace fs = std::filesystem;
using thread_worker::UnZipRequest;
using thread_worker::WALK_RESULT;

// One entry to put in an archive. A name ending in '/' stands for a folder, and its content is
// then ignored. make() looks at the last character, so a name must not be empty.
struct S_FILE {
    std::string name;  // as stored: folders with '/'
    std::string content;
};

// The same size and seed give the same bytes on each run, because the sequence of mt19937 is fixed
// by the standard. About three bytes in four are one of the letters a to d, and the rest can have
// any value.
std::string noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) {
        // Half-compressible, like sound and picture data.
        c = static_cast<char>(rng() % 4 == 0 ? rng() & 0xff : 'a' + rng() % 4);
    }
    return s;
}

// A file that can't be opened reads as an empty string, so a caller that must tell the two apart
// has to check that the file exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces a file that is already there. The stream is a temporary, closed at the end of its
// statement, so the content is on its way to the file system before a tool started afterwards
// reads it.
void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// The shell's exit status is the answer: "command -v" ends with 0 when it finds the tool on the
// PATH.
bool haveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

enum class MAKER { ZIP, ZIP_STREAMED, ZIP_ZIP64, PYTHON, PYTHON_STREAMED_ZIP64, LIBZIP };

// Arguments are the output file, the mode, then name=path pairs split at the first '=', so a
// stored name can't contain one. Unseekable offers only write and flush. With no tell or seek to
// use, zipfile can't go back to fill in sizes and puts them in a data descriptor after the data.
const char* PYTHON_MAKER = R"(import sys, zipfile
out, mode = sys.argv[1], sys.argv[2]
class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()
with open(out, 'wb') as raw:
    sink = Unseekable(raw) if mode == 'streamed' else raw
    with zipfile.ZipFile(sink, 'w', zipfile.ZIP_DEFLATED) as z:
        for arg in sys.argv[3:]:
            name, path = arg.split('=', 1)
            if name.endswith('/'):
                z.writestr(name, b'')
                continue
            with open(path, 'rb') as f:
                data = f.read()
            with z.open(zipfile.ZipInfo(name), 'w', force_zip64=(mode == 'streamed')) as e:
                e.write(data)
)";

// Each test works in a temporary folder of its own. Archives and their sources lie directly under
// root_, outside out_, so whatever shows up in out_ beyond a test's own files came from the job.
class UnZipRequestTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        tapband_test::EngineTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tapband-unzip-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        out_ = root_ / "out";
        fs::create_directories(out_);
    }
    void TearDown() override {
        fs::remove_all(root_);
        tapband_test::EngineTest::TearDown();
    }

    // The archive as the maker writes it; empty when the maker is missing.
    fs::path make(MAKER maker, const std::vector<S_FILE>& files,
                  const std::string& zipName = "a.zip") {
        // A new source folder for each call keeps the files of an earlier archive from mixing with
        // this one's.
        const fs::path src = root_ / ("src-" + std::to_string(counter_++));
        fs::create_directories(src);
        const fs::path zip = root_ / zipName;
        // zip adds to an archive that already exists. Without the removal, a second call with the
        // same zipName would carry over old entries.
        fs::remove(zip);
        std::string args;
        for (const S_FILE& f : files) {
            if (f.name.back() == '/') {
                fs::create_directories(src / f.name);
            } else {
                writeFile(src / f.name, f.content);
            }
        }
        std::string cmd;
        switch (maker) {
            case MAKER::ZIP:
            case MAKER::ZIP_STREAMED:
            case MAKER::ZIP_ZIP64: {
                if (!haveTool("zip")) {
                    return {};
                }
                for (const S_FILE& f : files) {
                    // The single quotes let a name with spaces pass through the shell as one
                    // argument. A name with a single quote in it would break the command.
                    args += " '" + f.name + "'";
                }
                const char* opt = maker == MAKER::ZIP_ZIP64 ? " -fz" : "";
                // Writing to a pipe makes zip use data descriptors.
                cmd = maker == MAKER::ZIP_STREAMED ? "cd '" + src.string() + "' && zip -q -" +
                                                         args + " | cat > '" + zip.string() + "'"
                                                   : "cd '" + src.string() + "' && zip -q" + opt +
                                                         " '" + zip.string() + "'" + args;
                break;
            }
            case MAKER::PYTHON:
            case MAKER::PYTHON_STREAMED_ZIP64: {
                if (!haveTool("python3")) {
                    return {};
                }
                writeFile(root_ / "maker.py", PYTHON_MAKER);
                for (const S_FILE& f : files) {
                    // For a folder entry the path part is passed too, but the script sees the
                    // trailing '/' in the name and never opens it.
                    args += " '" + f.name + "=" + (src / f.name).string() + "'";
                }
                cmd = "python3 '" + (root_ / "maker.py").string() + "' '" + zip.string() + "' " +
                      (maker == MAKER::PYTHON ? "plain" : "streamed") + args;
                break;
            }
            case MAKER::LIBZIP:
                if (!haveTool("ziptool")) {
                    return {};
                }
                for (const S_FILE& f : files) {
                    // libzip adds the trailing '/' of a folder itself, so it is cut off here:
                    // "songs/12/" is passed as "songs/12".
                    if (f.name.back() == '/') {
                        args += " add_dir '" + f.name.substr(0, f.name.size() - 1) + "'";
                    } else {
                        args += " add_file '" + f.name + "' '" + (src / f.name).string() + "' 0 0";
                    }
                }
                cmd = "ziptool -n '" + zip.string() + "'" + args;
                break;
        }
        // This is EXPECT because GoogleTest's ASSERT macros can only be used in functions that
        // return void. After a failed command the path is still returned, and the test goes on
        // with a failure recorded.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return zip;
    }

    // Runs the job's two steps as the dispatcher does, on this thread.
    bool extract(const fs::path& zip, UnZipRequest** jobOut = nullptr) {
        UnZipRequest* job = UnZipRequest::create();
        EXPECT_TRUE(job->setZipFile(zip.string()));
        job->outputDir = out_.string() + "/";
        // The second step runs only if the first succeeded, so a false result can come from either
        // one.
        const bool ok = job->previousThreadExecute() && job->ThreadExecute();
        // The job is handed out after a failure too, since the tests then read its report.
        if (jobOut) {
            *jobOut = job;
        }
        return ok;
    }

    // Lists the top level only. A folder appears as "<dir>", so a staging folder left behind makes
    // the comparison with the expected files fail.
    std::map<std::string, std::string> outContents() const {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(out_)) {
            m[e.path().filename().string()] = e.is_regular_file() ? readFile(e.path()) : "<dir>";
        }
        return m;
    }

    fs::path root_;
    fs::path out_;
    int counter_ = 0;
};

// The second value names the maker in the SCOPED_TRACE message when a check in the loop fails.
const std::vector<std::pair<MAKER, const char*>> MAKERS = {
    {MAKER::ZIP, "zip"},
    {MAKER::ZIP_STREAMED, "zip to a pipe (data descriptors)"},
    {MAKER::ZIP_ZIP64, "zip -fz (ZIP64)"},
    {MAKER::PYTHON, "python zipfile"},
    {MAKER::PYTHON_STREAMED_ZIP64, "python zipfile, unseekable, ZIP64"},
    {MAKER::LIBZIP, "libzip ziptool"},
};

TEST_F(UnZipRequestTest, EveryMakersArchiveArrivesFlatWithoutFoldersOrDotFiles) {
    const std::string big = noise(300 * 1024, 7);  // spans many chunks
    for (const auto& [maker, label] : MAKERS) {
        SCOPED_TRACE(label);
        // Each maker starts with an empty output folder. Otherwise the files extracted from the
        // previous maker's archive could hide a missing one.
        fs::remove_all(out_);
        fs::create_directories(out_);
        const fs::path zip = make(maker, {{"songs/", ""},
                                          {"songs/12/", ""},
                                          {"songs/12/12.mp3", big},
                                          {"songs/.hidden", "x"},
                                          {"M12.plist", "<plist/>"},
                                          {".DS_Store", "junk"},
                                          {"empty.json", ""}});
        if (zip.empty()) {
            // A missing tool counts as a failure rather than a skip, and the loop goes on so that
            // the other makers are still tried.
            ADD_FAILURE() << "the maker is not installed (scripts/bootstrap installs it)";
            continue;
        }
        UnZipRequest* job = nullptr;
        ASSERT_TRUE(extract(zip, &job));
        std::vector<std::string> names = job->getExtractedNames();
        // Sorted so that the check doesn't depend on the order in which a maker stored the
        // entries.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"12.mp3", "M12.plist", "empty.json"}));
        EXPECT_EQ(outContents(),
                  (std::map<std::string, std::string>{
                      {"12.mp3", big}, {"M12.plist", "<plist/>"}, {"empty.json", ""}}));
        EXPECT_FLOAT_EQ(job->getProgress(), 1.f);
    }
}

TEST_F(UnZipRequestTest, RefusedArchivesWriteNothingAndReplaceNothing) {
    writeFile(out_ / "1.mp3", "installed before");
    const std::string longName = std::string(129, 'a');
    // Each archive begins with a harmless 1.mp3 that would replace the installed one. The bad name
    // comes later, so a job that wrote entries before checking all the names would be caught. The
    // "a.zip" case relies on make()'s default archive name.
    const std::vector<std::pair<std::vector<S_FILE>, const char*>> cases = {
        {{{"1.mp3", "new"}, {"a/x.png", "1"}, {"b/x.png", "2"}}, "one name twice after flattening"},
        {{{"1.mp3", "new"}, {"musics.db", "x"}}, "the database"},
        {{{"1.mp3", "new"}, {"d/musics.db-journal", "x"}}, "a database journal"},
        {{{"1.mp3", "new"}, {"UserDefault.txt", "x"}}, "the key-value store"},
        {{{"1.mp3", "new"}, {"TEMP", "x"}}, "the staging folder"},
        {{{"1.mp3", "new"}, {"info", "x"}}, "the notice folder"},
        {{{"1.mp3", "new"}, {"a.zip", "x"}}, "the archive itself"},
        {{{"1.mp3", "new"}, {longName, "x"}}, "a name over 128 characters"},
        {{{"1.mp3", "new"}, {"two words.png", "x"}}, "a space"},
        {{{"1.mp3", "new"}, {"caf\xc3\xa9.png", "x"}}, "a letter outside ASCII"},
    };
    for (const auto& [files, label] : cases) {
        SCOPED_TRACE(label);
        const fs::path zip = make(MAKER::PYTHON, files);
        ASSERT_FALSE(zip.empty());
        UnZipRequest* job = nullptr;
        EXPECT_FALSE(extract(zip, &job));
        EXPECT_EQ(job->getReport().result, WALK_RESULT::REFUSED_NAME);
        EXPECT_TRUE(job->getExtractedNames().empty());
        EXPECT_EQ(outContents(),
                  (std::map<std::string, std::string>{{"1.mp3", "installed before"}}));
    }
    // The longest name allowed is fine.
    const std::string longest(128, 'b');
    // 128 characters is the limit itself, and longName above is one past it. Together they pin the
    // boundary from both sides.
    ASSERT_TRUE(extract(make(MAKER::PYTHON, {{longest, "ok"}})));
    EXPECT_EQ(readFile(out_ / longest), "ok");
}

TEST_F(UnZipRequestTest, NotAZipAndAMissingFileFailCleanly) {
    writeFile(root_ / "text.zip", "this is not an archive at all, just words");
    EXPECT_FALSE(extract(root_ / "text.zip"));
    EXPECT_FALSE(extract(root_ / "missing.zip"));
    EXPECT_TRUE(outContents().empty());

    UnZipRequest* job = UnZipRequest::create();
    EXPECT_FALSE(job->setZipFile(""));
    job->outputDir = out_.string() + "/";
    // ThreadExecute is called directly, without previousThreadExecute, so it has to notice the
    // missing archive by itself.
    EXPECT_FALSE(job->ThreadExecute());  // no archive set
}

TEST_F(UnZipRequestTest, ACorruptEntryLaterInTheArchiveUndoesTheEarlierOnes) {
    writeFile(out_ / "1.mp3", "installed before");
    const std::string payload = noise(5000, 3);
    // The first entry is intact and carries new content for the installed 1.mp3. The old content
    // can only survive if the job undoes or holds back that entry when the second one fails.
    const fs::path zip = make(MAKER::ZIP, {{"1.mp3", noise(4000, 1)}, {"2.mp3", payload}});
    ASSERT_FALSE(zip.empty());
    // Flip one byte inside the second entry's compressed data (just before the
    // central directory, after the end of the first entry).
    std::string bytes = readFile(zip);
    // This is the signature of a central directory header. The first one found marks the end of
    // the entries, as zip writes no data descriptors when it can seek in its output.
    const size_t cd = bytes.find("PK\x01\x02");
    ASSERT_NE(cd, std::string::npos);
    // 5000 bytes of noise compress to far more than 40 bytes, so this position is inside the data
    // of 2.mp3. XOR with a nonzero value is certain to change the byte.
    bytes[cd - 40] = static_cast<char>(bytes[cd - 40] ^ 0x5a);
    writeFile(zip, bytes);

    UnZipRequest* job = nullptr;
    EXPECT_FALSE(extract(zip, &job));
    EXPECT_EQ(job->getReport().result, WALK_RESULT::BAD_ENTRY);
    EXPECT_EQ(outContents(), (std::map<std::string, std::string>{{"1.mp3", "installed before"}}));
}

TEST_F(UnZipRequestTest, AStoredEntryWithAWrongCrcFails) {
    const fs::path zip = make(MAKER::ZIP, {{"ok.txt", "fine"}, {"bad.txt", "0123456789abcdef"}});
    ASSERT_FALSE(zip.empty());
    std::string bytes = readFile(zip);
    // zip stores tiny files uncompressed: the text is in the file as it is.
    const size_t at = bytes.find("0123456789abcdef");
    ASSERT_NE(at, std::string::npos);
    // The digit 3 becomes an X. The length stays the same, so only the CRC can show the change.
    bytes[at + 3] = 'X';
    writeFile(zip, bytes);
    UnZipRequest* job = nullptr;
    EXPECT_FALSE(extract(zip, &job));
    EXPECT_EQ(job->getReport().result, WALK_RESULT::BAD_ENTRY);
    EXPECT_TRUE(outContents().empty());
}

TEST_F(UnZipRequestTest, EntriesOverTheCapsAreRefused) {
    const fs::path zip =
        make(MAKER::PYTHON, {{"1.mp3", noise(10000, 1)}, {"2.mp3", noise(10000, 2)}});
    // The first pair has a cap of 9999 for one entry, a byte less than either file. The second
    // lets each file of 10000 bytes through, but together they make 20000, over the total of
    // 15000.
    for (const thread_worker::S_WALK_LIMITS limits :
         {thread_worker::S_WALK_LIMITS{9999, 1u << 30},
          thread_worker::S_WALK_LIMITS{1u << 20, 15000}}) {
        UnZipRequest* job = UnZipRequest::create();
        job->setZipFile(zip.string());
        job->outputDir = out_.string() + "/";
        job->setLimits(limits);
        EXPECT_FALSE(job->ThreadExecute());
        EXPECT_EQ(job->getReport().result, WALK_RESULT::TOO_LARGE);
        EXPECT_TRUE(outContents().empty());
    }
}

// A write that the file system refuses part-way, as on a full disk: a small
// tmpfs where one can be mounted (root), and always the process's file-size
// limit, which fails writes the same way (EFBIG instead of ENOSPC).
TEST_F(UnZipRequestTest, AFullDiskFailsTheJobAndLeavesNothingBehind) {
    // The archive is made before the file-size limit is lowered, because child processes inherit
    // that limit. small.png fits under both limits and comes first, so the job has something to
    // clean up when big.mp3 fails.
    const fs::path zip =
        make(MAKER::ZIP, {{"small.png", "tiny"}, {"big.mp3", noise(400 * 1024, 9)}});
    ASSERT_FALSE(zip.empty());

    {
        SCOPED_TRACE("file-size limit");
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // job can handle.
        auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without being root.
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        UnZipRequest* job = nullptr;
        // The result is kept, and the checks wait until the limit and the handler are restored.
        const bool ok = extract(zip, &job);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_EQ(job->getReport().result, WALK_RESULT::WRITE_FAILED);
        EXPECT_TRUE(outContents().empty());
    }

    const fs::path mnt = root_ / "tmpfs";
    fs::create_directories(mnt);
    // The user is checked first, so mount isn't tried without root. The skip leaves the test here,
    // after the first case has already run.
    if (::geteuid() != 0 || ::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=128k") != 0) {
        GTEST_SKIP() << "no small tmpfs can be mounted here; the file-size limit case ran";
    }
    SCOPED_TRACE("full tmpfs");
    UnZipRequest* job = UnZipRequest::create();
    job->setZipFile(zip.string());
    job->outputDir = (mnt / "out").string() + "/";
    // These checks don't stop the test on failure, so it still reaches the umount that must come
    // before TearDown deletes root_.
    EXPECT_FALSE(job->ThreadExecute());
    EXPECT_EQ(job->getReport().result, WALK_RESULT::WRITE_FAILED);
    EXPECT_TRUE(fs::is_empty(mnt / "out"));
    ::umount(mnt.c_str());
}

TEST_F(UnZipRequestTest, ThroughTheDispatcherTheEndCallbackSeesTheNames) {
    struct Owner : engine::Ref {
        // Copies the result and the names into the owner, so the test needs nothing from the job
        // afterwards. The cast holds because the only job given this callback is an UnZipRequest.
        int onEnd(thread_worker::ThreadJob* job) {
            ok = job->isSucceed();
            names = static_cast<UnZipRequest*>(job)->getExtractedNames();
            return 0;
        }
        bool ok = false;
        std::vector<std::string> names;
    };
    const fs::path zip = make(MAKER::LIBZIP, {{"d/5.mp3", "five"}});
    ASSERT_FALSE(zip.empty());
    auto* owner = new Owner();
    UnZipRequest* job = UnZipRequest::create();
    job->setZipFile(zip.string());
    job->outputDir = (out_ / "made").string() + "/";  // created by the job
    job->setEndCallback(owner, &Owner::onEnd);
    auto* mgr = thread_worker::ThreadWorkerManager::shareObject();
    mgr->addJobRequest(job);
    // checkThread is called both before and after the wait, and the owner's fields are read only
    // after the second call.
    mgr->checkThread(0.f);
    mgr->waitUntilSettled();
    mgr->checkThread(0.f);
    EXPECT_TRUE(owner->ok);
    EXPECT_EQ(owner->names, std::vector<std::string>{"5.mp3"});
    EXPECT_EQ(readFile(out_ / "made" / "5.mp3"), "five");
    // The folder made by the job is open to its owner alone (0700). The mask drops bits outside
    // the ordinary permissions, such as setgid.
    EXPECT_EQ(fs::status(out_ / "made").permissions() & fs::perms::all, fs::perms::owner_all);
    // Gives up the reference that came with new, once the last check has read the owner.
    owner->release();
}

}  // namespace
