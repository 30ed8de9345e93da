#pragma once
// Runs the real tapband binary with a script (--script), for end-to-end
// tests of whole journeys: the script goes into a scratch file, the run gets
// its own writable folder, and the exit status and everything printed come
// back, with a reader for the JSON that the script's dump command writes.

#include <picojson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tapband_test {

class DevServerProcess;

struct ScriptRun {
    int exitCode = -1;    // -1: not started or killed by a signal
    bool killed = false;  // ended by the SIGKILL that killOnStdoutLine sends
    std::string out;
    std::string err;
};

// How runTapband starts the binary.
struct BinaryLaunch {
    std::string cwd;  // empty: the test's own
    // Every write into a file fails (a file size limit of 0), as on a full
    // disk or a read-only folder, whoever runs the test.
    bool noFileWrites = false;
    // SIGKILL as soon as stdout holds a whole line (quick play prints its
    // result line once the result is written).
    bool killOnStdoutLine = false;
};

struct ScriptOptions {
    // The run's folder: the script is written here, the binary runs here (so
    // a relative dump or screenshot file lands here) and, unless writable
    // says otherwise, the game keeps its settings in "writable" under it.
    std::string folder;
    std::string writable;  // empty: folder + "/writable"
    std::string package;   // empty: the binary's own default
    std::optional<uint64_t> seed = 1;
    // Server options, e.g. serverOptions(server); none: no server at all.
    std::vector<std::string> servers;
    // Anything else, e.g. {"--play", "16", "--autoplay", "--no-gl"}.
    std::vector<std::string> extra;
};

// The path of the built binary.
std::string tapbandBinary();

// Runs the built binary with args (without the program name) to its end,
// with stdout and stderr read as they come.
ScriptRun runTapband(std::vector<std::string> args, const BinaryLaunch& how = {});

// --api-url, --information-url and --content-url of a running devserver.
std::vector<std::string> serverOptions(const DevServerProcess& server);

// Writes script to folder/run.script and runs the binary on it to its end.
ScriptRun runScript(const std::string& script, const ScriptOptions& options);

// Reads a dump file; false (with why in error) when it is missing or not
// a JSON object.
bool readDump(const std::string& path, picojson::object* out, std::string* error = nullptr);

}  // namespace tapband_test
