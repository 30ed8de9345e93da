#pragma once
// A scriptable host bridge for tests. It records every call as made, answers
// scripted methods, and treats everything else as a method the host does not
// have. Methods are scripted by bare class name and method name; the bridge's
// own checks still require the arguments and return type to fit the
// signature of the call.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/host_bridge.h"

namespace engine {

class FakeHostBridge final : public HostBridge {
public:
    using Handler = std::function<Result(const Args&)>;

    void setStringResult(const std::string& cls, const std::string& method, std::string value);
    void setBoolResult(const std::string& cls, const std::string& method, bool value);
    // A void method that exists and does nothing.
    void setVoidMethod(const std::string& cls, const std::string& method);
    // Any behaviour; the handler's result must fit the call's return type.
    void setHandler(const std::string& cls, const std::string& method, Handler handler);
    void removeMethod(const std::string& cls, const std::string& method);

    const std::vector<Call>& calls() const { return calls_; }
    // Calls of one method, in order.
    std::vector<Call> callsOf(const std::string& cls, const std::string& method) const;
    void clearCalls() { calls_.clear(); }

    // What the host would do later: deliver the identifier through the native entry point.
    void deliverUuid(const std::string& uuid);

    // Result values for setHandler.
    static Result voidResult() { return Result{}; }
    static Result stringResult(std::string s) { return Result{std::move(s)}; }
    static Result boolResult(bool b) { return Result{b}; }

protected:
    std::optional<Result> invoke(const std::string& cls, const std::string& method,
                                 const std::string& signature, const Args& args) override;
    void observeCall(const Call& call) override { calls_.push_back(call); }

private:
    std::map<std::pair<std::string, std::string>, Handler> methods_;
    std::vector<Call> calls_;
};

}  // namespace engine
