/*
 * Carries calls both ways between the game and its host. A game call enters through one of the
 * callStatic methods, and dispatch reports it to the observer, checks it against its signature and
 * hands it to the bridge's invoke; a call that fails on the way gives an empty result and is
 * logged once. In the other direction, NativeEntryPoints keeps the game's handlers under a mutex,
 * and each entry point copies its handler out, runs it unlocked, or falls back to a default when
 * none is set.
 */
#include "engine/host/host_bridge.h"

#include "engine/base/log.h"
#include "engine/director/director.h"

namespace engine {

namespace {

// Answers "not found" to everything: the state before a host is installed.
class NullHostBridge final : public HostBridge {
protected:
    std::optional<Result> invoke(const std::string&, const std::string&, const std::string&,
                                 const Args&) override {
        return std::nullopt;
    }
};

std::mutex& currentMutex() {
    // A static inside the function is built on first use, and the language makes that safe between
    // threads, so the lock works even for calls made during static initialisation.
    static std::mutex m;
    return m;
}

// Handlers are stored and copied out under the lock, and run unlocked so
// that they may re-register.
template <typename F>
void storeLocked(std::mutex& m, F& slot, F handler) {
    std::lock_guard<std::mutex> lock(m);
    slot = std::move(handler);
}

// Returning a copy also keeps a running handler's captures alive if clearHandlers or a new
// registration empties the slot meanwhile.
template <typename F>
F copyLocked(std::mutex& m, const F& slot) {
    std::lock_guard<std::mutex> lock(m);
    return slot;
}

std::shared_ptr<HostBridge>& currentSlot() {
    static std::shared_ptr<HostBridge> bridge = std::make_shared<NullHostBridge>();
    return bridge;
}

}  // namespace

std::shared_ptr<HostBridge> HostBridge::current() {
    // The caller gets shared ownership, so a bridge replaced by setCurrent during a call lives
    // until that call lets go of it.
    std::lock_guard<std::mutex> lock(currentMutex());
    return currentSlot();
}

void HostBridge::setCurrent(std::shared_ptr<HostBridge> bridge) {
    std::lock_guard<std::mutex> lock(currentMutex());
    // Null becomes a fresh NullHostBridge, which keeps the slot filled: callers of current() can
    // use the result without a null test.
    currentSlot() = bridge ? std::move(bridge) : std::make_shared<NullHostBridge>();
}

std::string HostBridge::simpleClassName(const std::string& cls) {
    // Cuts after the last separator, so "org/example/Outer$Inner" gives "Inner"; a name without
    // one is returned whole.
    size_t cut = cls.find_last_of("/.$");
    return cut == std::string::npos ? cls : cls.substr(cut + 1);
}

bool HostBridge::argsMatchSignature(const std::string& signature, const Args& args,
                                    std::string* returnType) {
    if (signature.empty() || signature[0] != '(') {
        return false;
    }
    // Walks the descriptor and the arguments side by side. For "(ILjava/lang/String;)V" with an
    // int and a string, i goes from 1 to 2 to 20, where the closing bracket stands, and the return
    // type is the "V" after it.
    size_t i = 1;
    size_t argIndex = 0;
    while (i < signature.size() && signature[i] != ')') {
        // The signature names more parameters than were passed.
        if (argIndex >= args.size()) {
            return false;
        }
        const Arg& a = args[argIndex++];
        char c = signature[i];
        if (c == 'I') {
            if (!std::holds_alternative<int>(a)) {
                return false;
            }
            ++i;
        } else if (c == 'Z') {
            if (!std::holds_alternative<bool>(a)) {
                return false;
            }
            ++i;
        } else if (signature.compare(i, 18, "Ljava/lang/String;") == 0) {
            if (!std::holds_alternative<std::string>(a)) {
                return false;
            }
            i += 18;
        } else {
            return false;  // a parameter type this bridge cannot carry
        }
    }
    // Reached at the closing bracket or at the end of the text. A missing bracket and left-over
    // arguments both count as a mismatch.
    if (i >= signature.size() || argIndex != args.size()) {
        return false;
    }
    if (returnType) {
        *returnType = signature.substr(i + 1);
    }
    return true;
}

void HostBridge::logMissingOnce(const std::string& what) {
    std::lock_guard<std::mutex> lock(missingMutex_);
    // insert reports whether the text was new, so a method asked for every frame is logged a
    // single time per bridge. The text includes the signature, so another overload gets its own
    // line.
    if (reportedMissing_.insert(what).second) {
        log("host bridge: %s not found; the caller keeps its default", what.c_str());
    }
}

std::optional<HostBridge::Result> HostBridge::dispatch(const std::string& cls,
                                                       const std::string& method,
                                                       const std::string& signature,
                                                       const Args& args, const char* wantReturn) {
    observeCall(Call{cls, method, signature, args});
    std::string what = simpleClassName(cls) + "." + method + signature;
    std::string returnType;
    // The return descriptor must equal the wanted one exactly: asking for a boolean from a "()V"
    // method stops here, before the host runs anything.
    if (!argsMatchSignature(signature, args, &returnType) || returnType != wantReturn) {
        logMissingOnce(what);
        return std::nullopt;
    }
    auto result = invoke(simpleClassName(cls), method, signature, args);
    if (!result) {
        logMissingOnce(what);
    }
    return result;
}

std::optional<std::string> HostBridge::callStaticStringMethod(const std::string& cls,
                                                              const std::string& method,
                                                              const std::string& signature,
                                                              const Args& args) {
    auto r = dispatch(cls, method, signature, args, "Ljava/lang/String;");
    // The signature fixes what the method should return, but the bridge's code could still produce
    // another type. Testing first turns that into "no answer", where std::get alone would throw.
    if (r && std::holds_alternative<std::string>(*r)) {
        return std::get<std::string>(*r);
    }
    return std::nullopt;
}

std::optional<bool> HostBridge::callStaticBooleanMethod(const std::string& cls,
                                                        const std::string& method,
                                                        const std::string& signature,
                                                        const Args& args) {
    auto r = dispatch(cls, method, signature, args, "Z");
    if (r && std::holds_alternative<bool>(*r)) {
        return std::get<bool>(*r);
    }
    return std::nullopt;
}

bool HostBridge::callStaticVoidMethod(const std::string& cls, const std::string& method,
                                      const std::string& signature, const Args& args) {
    // A void method that ran gives an optional holding std::monostate, which has a value; that is
    // how it differs from a method not found.
    return dispatch(cls, method, signature, args, "V").has_value();
}

// --- native entry points

NativeEntryPoints* NativeEntryPoints::getInstance() {
    // Created on first use and never deleted, so entry points called while the process shuts down
    // still find a live object.
    static NativeEntryPoints* instance = new NativeEntryPoints();
    return instance;
}

void NativeEntryPoints::setRequestUrlHandler(std::function<bool(const std::string&)> handler) {
    storeLocked(mutex_, requestUrl_, std::move(handler));
}

void NativeEntryPoints::setShouldOverrideUrlLoadingHandler(
    std::function<bool(const std::string&)> handler) {
    storeLocked(mutex_, shouldOverride_, std::move(handler));
}

void NativeEntryPoints::setAllowNavigationHandler(std::function<bool(const std::string&)> handler) {
    storeLocked(mutex_, allowNavigation_, std::move(handler));
}

void NativeEntryPoints::setResumePlaySceneHandler(std::function<void()> handler) {
    storeLocked(mutex_, resumePlayScene_, std::move(handler));
}

void NativeEntryPoints::setShutdownHandler(std::function<void()> handler) {
    storeLocked(mutex_, shutdown_, std::move(handler));
}

void NativeEntryPoints::setStoreUuidHandler(std::function<void(const std::string&)> handler) {
    storeLocked(mutex_, storeUuid_, std::move(handler));
}

void NativeEntryPoints::setStopApplicationHandler(std::function<void()> handler) {
    storeLocked(mutex_, stopApplication_, std::move(handler));
}

void NativeEntryPoints::clearHandlers() {
    // Handlers already copied out by an entry point on another thread may still be running after
    // this returns.
    std::lock_guard<std::mutex> lock(mutex_);
    requestUrl_ = nullptr;
    shouldOverride_ = nullptr;
    allowNavigation_ = nullptr;
    resumePlayScene_ = nullptr;
    shutdown_ = nullptr;
    storeUuid_ = nullptr;
    stopApplication_ = nullptr;
}

bool NativeEntryPoints::nativeRequestUrl(const std::optional<std::string>& url) {
    if (!url) {
        return true;
    }
    auto h = copyLocked(mutex_, requestUrl_);
    // An empty std::function throws when called, so each entry point tests its copy before using
    // it.
    return h ? h(*url) : false;
}

bool NativeEntryPoints::nativeShouldOverrideUrlLoading(const std::optional<std::string>& url) {
    if (!url) {
        return false;
    }
    auto h = copyLocked(mutex_, shouldOverride_);
    return h ? h(*url) : false;
}

bool NativeEntryPoints::nativeAllowNavigation(const std::string& url) {
    auto h = copyLocked(mutex_, allowNavigation_);
    return h ? h(url) : false;
}

void NativeEntryPoints::nativeResumePlayScene() {
    auto h = copyLocked(mutex_, resumePlayScene_);
    if (h) {
        h();
    }
}

void NativeEntryPoints::nativeShutdown() {
    auto h = copyLocked(mutex_, shutdown_);
    if (h) {
        h();
    } else {
        // The default applies only without a handler. A registered one replaces it entirely, so
        // the director ends only if that handler sees to it.
        Director::getInstance()->end();
    }
}

void NativeEntryPoints::nativeStoreUuid(const std::optional<std::string>& uuid) {
    // Only a missing value is dropped here; an empty string is still a value and reaches the
    // handler.
    if (!uuid) {
        log("host bridge: nativeStoreUuid with an unreadable identifier; ignored");
        return;
    }
    auto h = copyLocked(mutex_, storeUuid_);
    if (h) {
        h(*uuid);
    }
}

void NativeEntryPoints::nativeStopApplication() {
    auto h = copyLocked(mutex_, stopApplication_);
    if (h) {
        h();
    } else {
        Director::getInstance()->stopAnimation();
    }
}

}  // namespace engine
