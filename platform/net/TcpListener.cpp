/*
 * Runs IPv4 stream sockets in non-blocking mode and does all waiting in poll, which gives every
 * wait a time-out. Where a stop signal is present, its descriptor is polled next to the socket, so
 * raising it ends the wait. A listener shares its signal with each connection it accepts, while
 * connections made by Connect have none. Receive, SendAll and Accept follow one pattern: wait, try
 * the call, and wait again if the socket was not ready after all.
 */
#include "platform/net/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

bool ParseAddress(const std::string& text, in_addr& out)
{
    // Accepts numeric addresses only; a host name gives 0 and is refused.
    return inet_pton(AF_INET, text.c_str(), &out) == 1;
}

std::string PeerText(const sockaddr_in& peer)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

// 1 when `fd` is ready, else a TcpStatus; the stop signal wins over readiness.
long WaitFd(int fd, short events, int timeoutMs, const TcpStopSignal* stop)
{
    using Clock = std::chrono::steady_clock;
    // Fixed once before the loop, so interrupted polls do not lengthen the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {stop ? stop->Fd() : -1, POLLIN, 0}};
        int wait = -1;
        if (timeoutMs >= 0) {
            // Rounded up: a wait cut short by the rounding would tell a time-out before its time.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            // poll takes a negative wait as no limit, so a deadline already passed must become 0.
            // With 0.4 ms left the wait is 1 ms.
            wait = left.count() < 0 ? 0 : int(left.count());
        }
        const int n = poll(fds, stop ? 2 : 1, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return kTcpError;
        }
        if (stop && (fds[1].revents & POLLIN))
            return kTcpStopped;
        if (n == 0) {
            // poll may return slightly before the steady clock reaches the deadline; wait out the
            // rest.
            if (timeoutMs >= 0 && Clock::now() < deadline)
                continue;
            return kTcpTimedOut;
        }
        // Errors and hang-ups count as ready too; the socket call that follows reports them.
        if (fds[0].revents)
            return 1;
    }
}

}  // namespace

// Nothing reads the counter back, so once raised the descriptor stays readable for every waiter.
// Non-blocking mode keeps Raise from hanging on a full counter.
TcpStopSignal::TcpStopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpStopSignal::~TcpStopSignal()
{
    if (fd_ >= 0)
        close(fd_);
}

void TcpStopSignal::Raise()
{
    const uint64_t one = 1;
    // The counter only has to become non-zero; a full counter is raised already.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof(one));
}

bool TcpStopSignal::IsRaised() const
{
    pollfd fd = {fd_, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

TcpConnection::TcpConnection(int fd, std::string peer, std::shared_ptr<TcpStopSignal> stop)
    : fd_(fd), peer_(std::move(peer)), stop_(std::move(stop))
{
}

TcpConnection::~TcpConnection() { Close(); }

// The source is left with -1, so its destructor does not close the descriptor that moved here.
TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), peer_(std::move(other.peer_)), stop_(std::move(other.stop_))
{
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept
{
    // Without this check, a self-move would close the connection's own descriptor.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        peer_ = std::move(other.peer_);
        stop_ = std::move(other.stop_);
    }
    return *this;
}

TcpConnection TcpConnection::Connect(const std::string& address, int port, int timeoutMs, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return TcpConnection();
    };
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    if (port <= 0 || port > 65535 || !ParseAddress(address, to.sin_addr))
        return fail("not an IPv4 address and port: " + address + ":" + std::to_string(port));
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(std::strerror(errno));
    // Owns the descriptor from here on, so each failure return below closes it. With no stop
    // signal, only the time-out can cut the connect short.
    TcpConnection c(fd, PeerText(to), nullptr);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        if (errno != EINPROGRESS)
            return fail(std::strerror(errno));
        if (c.Wait(POLLOUT, timeoutMs) != 1)
            return fail("connect timed out");
        // A socket becomes writable when the connect ends, whether it succeeded or not; SO_ERROR
        // tells which.
        int so = 0;
        socklen_t len = sizeof(so);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len) != 0 || so != 0)
            return fail(std::strerror(so ? so : errno));
    }
    return c;
}

long TcpConnection::Wait(short events, int timeoutMs) const
{
    return WaitFd(fd_, events, timeoutMs, stop_.get());
}

long TcpConnection::Receive(void* buffer, size_t size, int timeoutMs)
{
    if (fd_ < 0)
        return kTcpError;
    for (;;) {
        const long ready = Wait(POLLIN, timeoutMs);
        if (ready != 1)
            return ready;
        // Another reader may have taken the data since the wait, so this can still find nothing.
        // The loop then waits again with the full time-out. A result of 0 is the end of the stream
        // and equals kTcpClosed, so `size` must be above 0 to keep the two apart.
        const ssize_t n = recv(fd_, buffer, size, MSG_DONTWAIT);
        if (n >= 0)
            return long(n);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return kTcpError;
    }
}

long TcpConnection::ReceiveAll(void* buffer, size_t size, int timeoutMs)
{
    size_t got = 0;
    while (got < size) {
        // If 4 of 10 bytes came and the peer closes, the result is 4. If the wait times out
        // instead, the result is kTcpTimedOut and the caller does not learn of the 4 bytes already
        // in the buffer.
        const long n = Receive(static_cast<char*>(buffer) + got, size - got, timeoutMs);
        if (n == kTcpClosed)
            break;
        if (n < 0)
            return n;
        got += size_t(n);
    }
    return long(got);
}

long TcpConnection::SendAll(const void* data, size_t size, int timeoutMs)
{
    if (fd_ < 0)
        return kTcpError;
    size_t sent = 0;
    while (sent < size) {
        const long ready = Wait(POLLOUT, timeoutMs);
        if (ready != 1)
            return ready;
        // May take only part of the data; the loop sends the rest. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return, where SIGPIPE would by default end the process.
        const ssize_t n = send(fd_, static_cast<const char*>(data) + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return kTcpError;
        }
        sent += size_t(n);
    }
    return long(sent);
}

void TcpConnection::ShutdownSend()
{
    if (fd_ >= 0)
        shutdown(fd_, SHUT_WR);
}

void TcpConnection::Close()
{
    if (fd_ >= 0)
        close(fd_);
    // Makes a repeated Close harmless and keeps a descriptor number the system has since reused
    // from being closed.
    fd_ = -1;
}

TcpListener::TcpListener() : stop_(std::make_shared<TcpStopSignal>()) {}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(const std::string& address, int port, int backlog)
{
    // Listening again replaces the old socket but does not reset the stop signal: after
    // RequestStop, Accept keeps returning kTcpStopped.
    Close();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(port));
    if (port < 0 || port > 65535 || !ParseAddress(address, at.sin_addr)) {
        error_ = "not an IPv4 address and port: " + address + ":" + std::to_string(port);
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    // A restart of the program must not wait for the old connections' TIME_WAIT.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0 || listen(fd, backlog) != 0) {
        error_ = std::strerror(errno);
        close(fd);
        return false;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof(bound);
    // Reads back the port actually bound, which matters when port 0 let the system choose.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(bound.sin_port);
    // Stored only once every step has succeeded, so IsListening is never true for a half-made
    // socket.
    fd_ = fd;
    error_.clear();
    return true;
}

long TcpListener::Accept(TcpConnection& out, int timeoutMs)
{
    out.Close();
    if (fd_ < 0)
        return kTcpError;
    for (;;) {
        const long ready = WaitFd(fd_, POLLIN, timeoutMs, stop_.get());
        if (ready != 1)
            return ready;
        sockaddr_in peer{};
        socklen_t len = sizeof(peer);
        // The flags are given here because on Linux an accepted socket does not inherit
        // non-blocking mode from the listener.
        const int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            // Sharing the signal keeps it alive for the connection even after the listener is
            // destroyed.
            out = TcpConnection(fd, PeerText(peer), stop_);
            return 1;
        }
        // The peer may have gone between the wake-up and the accept: wait for the next one.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            return kTcpError;
    }
}

// Leaves accepted connections open and raises no stop; RequestStop is what ends waits.
void TcpListener::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    port_ = 0;
}

bool TcpListener::IsLoopback(const std::string& address)
{
    in_addr a{};
    return ParseAddress(address, a) && (ntohl(a.s_addr) >> 24) == 127;
}
