#pragma once
// Every piece of process-wide state the engine and the game keep (singletons,
// caches, installed hooks), put back as a fresh process has it. The harness
// calls this before and after every test, so no test sees another's leftovers
// and no test keeps its own list of things to undo.

namespace tapband_test {

// With GL, call while the context the cached GL objects belong to is current.
void resetProcessState();

}  // namespace tapband_test
