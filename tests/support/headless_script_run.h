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
    int exitCode = -1;  // -1: not started or killed by a signal
    std::string out;
    std::string err;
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

// --api-url, --information-url and --content-url of a running devserver.
std::vector<std::string> serverOptions(const DevServerProcess& server);

// Writes script to folder/run.script and runs the binary on it to its end.
ScriptRun runScript(const std::string& script, const ScriptOptions& options);

// Reads a dump file; false (with why in error) when it is missing or not
// a JSON object.
bool readDump(const std::string& path, picojson::object* out, std::string* error = nullptr);

}  // namespace tapband_test
