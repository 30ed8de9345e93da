#pragma once
// The game's reports to the web API: each call becomes a URL of CreateURL
// and one JSON download job. Fire and forget: a call whose URL cannot be
// built (no user id yet, no server, a value missing) is dropped, and a reply
// is only checked against the reply rule, never retried.

#include <memory>

#include "app/services/GameServices.h"

class WebApiGameServer : public GameServer {
public:
    WebApiGameServer();
    ~WebApiGameServer() override;
    void send(const GameServerCall& call) override;

    // Calls handed to the dispatcher and replies that counted (tests, logs).
    int queuedCount() const;
    int acceptedCount() const;

private:
    class Receiver;
    Receiver* receiver_;
};
