#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

/// The address on 127.0.0.1 to which the browser sends the user back after signing in. It listens on a port of its
/// own and hands the query of the first request that carries the expected state to the main thread. Requests with
/// another state are turned away and it goes on listening. Destroying it stops it; nothing is delivered afterwards.
class LoopbackRedirect {
public:
    using Query = std::map<std::string, std::string>;
    using Received = std::function<void(const Query&)>;

    LoopbackRedirect(std::string state, Received received);
    ~LoopbackRedirect();
    LoopbackRedirect(const LoopbackRedirect&) = delete;
    LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

    /// 0 when no port could be opened.
    int Port() const { return fPort; }
    /// "http://127.0.0.1:PORT/"
    std::string Address() const;

    /// The query of an address, decoded.
    static Query ParseQuery(const std::string& query);

private:
    void Listen();
    bool Answer(int connection);

    std::string fState;
    Received fReceived;
    int fSocket = -1;
    int fPort = 0;
    std::shared_ptr<std::atomic<bool>> fStopped = std::make_shared<std::atomic<bool>>(false);
    std::jthread fWorker;
};
