#pragma once
// The RIP receive server: listens on the RIP data queue's address and port and takes one job
// stream at a time into the queue, while the main window is ready for one. A thread with a stop
// request that its owner joins.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "operations/intake/RipStream.h"
#include "common/WorkerThread.h"

class RipDataQueue;
class TcpListener;

class RipReceiveServer {
public:
    struct Options {
        // A sender silent for this long in the middle of a stream has broken it.
        int receiveTimeoutMs = 60000;
        // The whole header must come within this time of the accept: a sender that trickles it (or
        // sends nothing) would hold the one stream slot for as long as it liked.
        int headerTimeoutMs = 5000;
        // How often an idle server looks at the queue's flags again while it waits for a sender.
        int acceptPollMs = 50;
        std::function<void(const std::string&)> log;
        // After each stream (tests and diagnostics).
        std::function<void(const RipStreamResult&)> streamEnded;
    };

    RipReceiveServer(RipDataQueue& queue, Options options);
    ~RipReceiveServer();
    RipReceiveServer(const RipReceiveServer&) = delete;
    RipReceiveServer& operator=(const RipReceiveServer&) = delete;

    // Binds the queue's address and port and starts serving. False, with the queue's bind-failure
    // flag set, when the address cannot be bound: the server stays off.
    bool Start();
    // Ends a stream in progress (without a report) and joins the thread.
    void Stop();
    bool Running() const { return worker_.Running(); }
    // The bound port (the queue's, or the one picked for port 0).
    int Port() const { return port_; }

private:
    void Serve(const WorkerThread::SleepFn& sleep);
    bool ReadyForSender() const;

    RipDataQueue& queue_;
    Options options_;
    std::unique_ptr<TcpListener> listener_;
    bool loopback_ = true;
    int port_ = 0;
    std::atomic<bool> inStream_{false};
    WorkerThread worker_;
};
