#pragma once
// The bridge to the application's host layer. The game calls the host's
// static methods by class, method name and JNI-style signature; the host
// calls back through the native entry points below.
//
// A method the host does not have (or one called with arguments that do not
// fit its signature) is skipped: the call returns nullopt / false and the
// caller keeps its default. Class names may be given bare ("DeviceUtil") or
// qualified ("org/example/DeviceUtil"); only the last component counts.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class HostBridge {
public:
    // Arguments as the signature's parameter types: Ljava/lang/String; I Z.
    using Arg = std::variant<std::string, int, bool>;
    using Args = std::vector<Arg>;
    struct Call {
        std::string cls;
        std::string method;
        std::string signature;
        Args args;
    };

    virtual ~HostBridge() = default;

    // "(...)Ljava/lang/String;" methods.
    std::optional<std::string> callStaticStringMethod(const std::string& cls,
                                                      const std::string& method,
                                                      const std::string& signature,
                                                      const Args& args = {});
    // "(...)Z" methods.
    std::optional<bool> callStaticBooleanMethod(const std::string& cls, const std::string& method,
                                                const std::string& signature,
                                                const Args& args = {});
    // "(...)V" methods; false when the method was not found.
    bool callStaticVoidMethod(const std::string& cls, const std::string& method,
                              const std::string& signature, const Args& args = {});

    // The process-wide bridge. Before a host installs one, every method is "not found".
    static std::shared_ptr<HostBridge> current();
    static void setCurrent(std::shared_ptr<HostBridge> bridge);
    // Back to the state of a fresh process (tests call this between cases).
    // The bridge that does nothing is current again.
    static void reset() { setCurrent(nullptr); }

    // The bare class name of a possibly qualified one.
    static std::string simpleClassName(const std::string& cls);
    // Whether args fit the parameter list of signature; returnType gets the
    // return descriptor ("V", "Z", "Ljava/lang/String;").
    static bool argsMatchSignature(const std::string& signature, const Args& args,
                                   std::string* returnType = nullptr);

    // What a method returns: nothing (void), a string or a bool.
    using Result = std::variant<std::monostate, std::string, bool>;

protected:
    // Runs a method whose arguments already fit its signature; nullopt when
    // the host has no such method. cls is the bare class name.
    virtual std::optional<Result> invoke(const std::string& cls, const std::string& method,
                                         const std::string& signature, const Args& args) = 0;
    // Sees every call as made, before any check (the fake records them).
    virtual void observeCall(const Call& call) {}

private:
    std::optional<Result> dispatch(const std::string& cls, const std::string& method,
                                   const std::string& signature, const Args& args,
                                   const char* wantReturn);
    void logMissingOnce(const std::string& what);

    std::mutex missingMutex_;
    std::set<std::string> reportedMissing_;
};

// The native functions the host calls. The game registers a handler for
// each; the host (or a test) invokes them. Handlers run on the caller's
// thread: the host delivers everything except nativeStoreUuid on the main
// thread. An argument the host could not read arrives as nullopt.
class NativeEntryPoints {
public:
    static NativeEntryPoints* getInstance();

    void setRequestUrlHandler(std::function<bool(const std::string&)> handler);
    void setShouldOverrideUrlLoadingHandler(std::function<bool(const std::string&)> handler);
    // Whether the in-app browser may load an address as a page (the desktop
    // host asks before every navigation).
    void setAllowNavigationHandler(std::function<bool(const std::string&)> handler);
    void setResumePlaySceneHandler(std::function<void()> handler);
    void setShutdownHandler(std::function<void()> handler);
    void setStoreUuidHandler(std::function<void(const std::string&)> handler);
    void setStopApplicationHandler(std::function<void()> handler);
    void clearHandlers();
    // Back to the state of a fresh process (tests call this between cases).
    void reset() { clearHandlers(); }

    // TovaloActivity: true if the address is unreadable; false without a handler.
    bool nativeRequestUrl(const std::optional<std::string>& url);
    // TovaloActivity: false if the address is unreadable or there is no handler.
    bool nativeShouldOverrideUrlLoading(const std::optional<std::string>& url);
    void nativeResumePlayScene();  // TovaloActivity
    // False without a handler: a browser nobody vets loads nothing.
    bool nativeAllowNavigation(const std::string& url);
    // TovaloActivity; without a handler the director ends (the host leaves its loop).
    void nativeShutdown();
    // Users: an unreadable identifier is dropped.
    void nativeStoreUuid(const std::optional<std::string>& uuid);
    // OvikUserManager; without a handler the director's frame loop stops.
    void nativeStopApplication();

private:
    NativeEntryPoints() = default;

    std::mutex mutex_;
    std::function<bool(const std::string&)> requestUrl_;
    std::function<bool(const std::string&)> shouldOverride_;
    std::function<bool(const std::string&)> allowNavigation_;
    std::function<void()> resumePlayScene_;
    std::function<void()> shutdown_;
    std::function<void(const std::string&)> storeUuid_;
    std::function<void()> stopApplication_;
};

}  // namespace engine
