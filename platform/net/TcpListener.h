#pragma once
// Plain IPv4 TCP for the RIP job stream: a listener that accepts one peer at a time and the
// connection it hands out, both with time-outs and a stop request that ends every wait at once.
#include <cstddef>
#include <memory>
#include <string>

// Wakes every wait of the listener and of the connections it accepted; stays raised.
class TcpStopSignal {
public:
    TcpStopSignal();
    ~TcpStopSignal();
    TcpStopSignal(const TcpStopSignal&) = delete;
    TcpStopSignal& operator=(const TcpStopSignal&) = delete;

    void Raise();
    bool IsRaised() const;
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Results of Receive, Send and Accept besides a byte count.
enum TcpStatus : long {
    kTcpClosed = 0,    // the peer has shut its side down
    kTcpTimedOut = -1,
    kTcpStopped = -2,  // the stop request came
    kTcpError = -3,
};

class TcpConnection {
public:
    TcpConnection() = default;
    TcpConnection(int fd, std::string peer, std::shared_ptr<TcpStopSignal> stop);
    ~TcpConnection();
    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Connects to an IPv4 address ("a.b.c.d") and port within the time-out; a closed connection
    // (and the reason in `error`) when that fails.
    static TcpConnection Connect(const std::string& address, int port, int timeoutMs,
                                 std::string* error = nullptr);

    bool IsOpen() const { return fd_ >= 0; }
    // Up to `size` bytes: the count received (> 0), or a TcpStatus. A time-out below 0 waits
    // without limit (still ended by the stop request).
    long Receive(void* buffer, size_t size, int timeoutMs);
    // Receives until `size` bytes came: `size`, or the bytes so far when the peer closed, or a
    // negative TcpStatus (time-out per wait, not in total).
    long ReceiveAll(void* buffer, size_t size, int timeoutMs);
    // Sends every byte: `size`, or a negative TcpStatus.
    long SendAll(const void* data, size_t size, int timeoutMs);
    // Shuts the sending side down (the peer sees the end of the stream), keeps receiving.
    void ShutdownSend();
    void Close();
    const std::string& Peer() const { return peer_; }

private:
    // 1 readable/writable, or a TcpStatus.
    long Wait(short events, int timeoutMs) const;

    int fd_ = -1;
    std::string peer_;
    std::shared_ptr<TcpStopSignal> stop_;
};

class TcpListener {
public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds an IPv4 address ("a.b.c.d"; port 0 picks a free one) and listens. False with
    // LastError when the address is not one or the bind fails.
    bool Listen(const std::string& address, int port, int backlog);
    bool IsListening() const { return fd_ >= 0; }
    int Port() const { return port_; }
    const std::string& LastError() const { return error_; }

    // Waits up to timeoutMs (below 0: no limit) for a peer; kTcpTimedOut, kTcpStopped or kTcpError
    // when none came (`out` stays closed), else 1.
    long Accept(TcpConnection& out, int timeoutMs);
    // Ends the waits of Accept and of every accepted connection, now and later.
    void RequestStop() { stop_->Raise(); }
    bool StopRequested() const { return stop_->IsRaised(); }
    void Close();

    // True for 127.x.x.x: only programs of this PC can reach the address.
    static bool IsLoopback(const std::string& address);

private:
    int fd_ = -1;
    int port_ = 0;
    std::string error_;
    std::shared_ptr<TcpStopSignal> stop_;
};
