/*
 * Serves the transfer endpoints with one poll() loop that owns every socket and a set of worker
 * threads that do the store work. The loop parses a request and queues it in jobs_; a worker
 * answers it, moves it to done_ and writes a byte to the wake pipe, and the loop then sends the
 * answer and closes the connection. mutex_ guards the two queues, while the connections belong to
 * run() alone. start() must succeed before run(), and run() must have returned before the server
 * is destroyed.
 */
#include "tools/transfer/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "tools/transfer/HttpRequest.h"

namespace transfer {

namespace {

// Steady rather than wall-clock time, so setting the system clock neither expires connections nor
// prolongs them.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 422:
            return "Unprocessable Content";
        case 423:
            return "Locked";
        case 429:
            return "Too Many Requests";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Leaves the port out, so all connections from one address share one entry in the rate limiter. An
// address of another family stays "?".
std::string peerName(const sockaddr_storage& a) {
    char buf[INET6_ADDRSTRLEN] = "?";
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, buf, sizeof buf);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, buf, sizeof buf);
    return buf;
}

// After an answer to a request whose body was not read (too large, or
// refused early), the rest of the body is read and dropped for a moment, so
// that closing does not reset the connection before the client reads the
// answer.
constexpr double kDrainSeconds = 2;

}  // namespace

// The limiter reads config_ because the parameter has been moved from; config_ must therefore stay
// declared before limiter_ in the class.
HttpServer::HttpServer(ServerConfig config, TransferService service, StoreFactory stores, FILE* log)
    : config_(std::move(config)),
      service_(std::move(service)),
      factory_(std::move(stores)),
      log_(log),
      limiter_(config_.ratePerMinute) {}

HttpServer::~HttpServer() {
    stop();
    {
        // stop() sets the flag without the mutex. Taking it here means no worker can be between
        // testing the flag and falling asleep, where it would miss the notification and hang the
        // join.
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.notify_all();
    }
    // Joined before the descriptors are closed, as a worker finishing its job still writes to the
    // wake pipe.
    for (auto& t : threads_) t.join();
    if (listenFd_ >= 0) close(listenFd_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

bool HttpServer::start(std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Only a numeric address is accepted, so starting never waits for a name lookup.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* ai = nullptr;
    std::string port = std::to_string(config_.port);
    if (int rc = getaddrinfo(config_.listen.c_str(), port.c_str(), &hints, &ai); rc != 0) {
        *why = "cannot listen on " + config_.listen + ": " + gai_strerror(rc);
        return false;
    }
    listenFd_ = socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a restarted server bind again while connections of the previous run linger in
    // TIME_WAIT.
    if (listenFd_ >= 0) setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool ok = listenFd_ >= 0 && bind(listenFd_, ai->ai_addr, ai->ai_addrlen) == 0 && listen(listenFd_, 512) == 0;
    freeaddrinfo(ai);
    if (!ok) {
        *why = "cannot listen on " + config_.listen + ":" + port + ": " + std::strerror(errno);
        return false;
    }
    // With port 0 configured the system picks one, so the real port is read back from the socket.
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                                          : reinterpret_cast<sockaddr_in&>(a).sin_port);
    // Both ends are non-blocking: run() can read until the pipe is empty, and a worker never
    // stalls on a full one. A byte lost to a full pipe does no harm, since those already in it
    // wake the loop.
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        *why = "pipe: " + std::string(std::strerror(errno));
        return false;
    }
    // All stores are made before the first thread starts, so a StoreError leaves no worker
    // running. Each worker then keeps one store to itself.
    try {
        for (int i = 0; i < std::max(1, config_.workers); ++i) stores_.push_back(factory_());
    } catch (const StoreError& e) {
        *why = e.what();
        return false;
    }
    for (auto& s : stores_) threads_.emplace_back([this, store = s.get()] { work(*store); });
    return true;
}

void HttpServer::stop() {
    // The flag is set before the byte is written, so the loop sees it on waking instead of sitting
    // out its poll timeout.
    stopping_ = true;
    if (wake_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(wake_[1], &c, 1);
    }
}

void HttpServer::work(TransferStore& store) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Tested before a job is taken, so jobs still queued at shutdown are dropped
            // unanswered.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the mutex, so a slow store holds up neither the loop nor the other workers.
        // The loop queues just two paths, so anything but the first is a claim.
        job.response = job.path == "/v1/transfer" ? service_.issue(job.body, store) : service_.claim(job.body, store);
        job.body.clear();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back(std::move(job));
        }
        char c = 1;
        [[maybe_unused]] ssize_t n = write(wake_[1], &c, 1);
    }
}

std::string HttpServer::answerBytes(const Response& r) const {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    out += "Access-Control-Allow-Origin: " + config_.allowOrigin + "\r\n";
    // In this server 204 is the answer to a browser's OPTIONS preflight, hence the headers that
    // permit the real POST.
    if (r.status == 204) {
        out +=
            "Access-Control-Allow-Methods: POST, OPTIONS\r\n"
            "Access-Control-Allow-Headers: Content-Type\r\n"
            "Access-Control-Max-Age: 86400\r\n";
    } else {
        // Without this header, a script on another origin could not read Retry-After.
        out +=
            "Access-Control-Expose-Headers: Retry-After\r\n"
            "Content-Type: application/json; charset=utf-8\r\n";
    }
    if (r.status == 405) out += "Allow: POST, OPTIONS\r\n";
    if (r.retryAfter > 0) out += "Retry-After: " + std::to_string(r.retryAfter) + "\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += r.body;
    return out;
}

// Called as the answer is prepared, not once it is sent. The time runs from the complete request,
// so it includes waiting for a worker but not a slow upload. A request refused before its first
// line was parsed has no method or path and shows dashes.
void HttpServer::logLine(const Job& j) const {
    if (!log_) return;
    // Never a body: it holds the password and the save.
    auto orDash = [](const std::string& s) { return s.empty() ? "-" : s.c_str(); };
    std::fprintf(log_, "%s %s %s %d %.0fms\n", j.peer.c_str(), orDash(j.method), orDash(j.path), j.response.status,
                 (nowSeconds() - j.began) * 1000);
    std::fflush(log_);
}

void HttpServer::run() {
    enum class State { Reading, Working, Writing, Draining };
    struct Conn {
        std::string peer;
        std::string in;
        std::string out;
        size_t sent = 0;
        State state = State::Reading;
        bool drainAfter = false;
        double deadline = 0;
    };
    std::map<int, Conn> conns;
    // Gives the connection a new deadline for writing, so time spent reading or with a worker does
    // not count against sending the answer.
    auto answer = [&](Conn& c, Job& j, bool drain) {
        logLine(j);
        c.out = answerBytes(j.response);
        c.state = State::Writing;
        c.deadline = nowSeconds() + config_.readTimeoutMs / 1000.0;
        c.drainAfter = drain;
        c.in.clear();
    };
    while (!stopping_) {
        std::vector<pollfd> fds{{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A connection whose request is with a worker is left out: a client
        // gone meanwhile would wake the poll at once, again and again.
        for (auto& [fd, c] : conns)
            if (c.state != State::Working)
                fds.push_back({fd, c.state == State::Writing ? short(POLLOUT) : short(POLLIN), 0});
        // The timeout bounds how late an expired deadline is noticed: about half a second when
        // nothing else happens. After EINTR the revents are still the zeros they were set to, so
        // the pass goes on harmlessly.
        if (poll(fds.data(), fds.size(), 500) < 0 && errno != EINTR) break;
        double now = nowSeconds();
        // The pipe is emptied before done_ is taken. A job finished after the swap leaves a fresh
        // byte for the next poll; in the opposite order its byte could be swallowed and the answer
        // would wait for the timeout.
        if (fds[1].revents & POLLIN) {
            char buf[64];
            while (read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        {
            std::deque<Job> finished;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                finished.swap(done_);
            }
            for (Job& j : finished) {
                // Looking up by descriptor is sound because a Working connection is neither polled
                // nor timed out, so its number cannot pass to another client while the job is
                // away.
                auto it = conns.find(j.fd);
                if (it != conns.end()) answer(it->second, j, false);
            }
        }
        // Entries 0 and 1 are the listener and the wake pipe. Every connection polled is visited,
        // even without events, so that its deadline is checked.
        for (size_t i = 2; i < fds.size(); ++i) {
            int fd = fds[i].fd;
            auto it = conns.find(fd);
            if (it == conns.end()) continue;
            Conn& c = it->second;
            short rev = fds[i].revents;
            bool closeIt = false;
            if ((c.state == State::Reading || c.state == State::Draining) && (rev & (POLLIN | POLLHUP | POLLERR))) {
                char buf[65536];
                ssize_t n = read(fd, buf, sizeof buf);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    closeIt = true;  // the client went: whatever it sent half is dropped
                } else if (n > 0 && c.state == State::Reading) {
                    c.in.append(buf, static_cast<size_t>(n));
                    Parse p = parseRequest(c.in, config_.maxBody);
                    if (p.state != Parse::State::Incomplete) {
                        Job j{fd, c.peer, p.request.method, p.request.path, std::move(p.request.body), {}, now};
                        bool known = j.path == "/v1/transfer" || j.path == "/v1/transfer/claim";
                        // Preflights are answered ahead of the limiter and use up none of the
                        // client's allowance. Everything after it counts, including malformed
                        // requests and unknown paths.
                        if (p.state == Parse::State::Done && j.method == "OPTIONS") {
                            j.response = {204, {}, 0};
                            answer(c, j, false);
                        } else if (int wait = limiter_.take(c.peer, now); wait > 0) {
                            j.response = TransferService::error(429, "rate_limited");
                            j.response.retryAfter = wait;
                            // A complete request has nothing left to read, so draining is needed
                            // only when parsing stopped early.
                            answer(c, j, p.state != Parse::State::Done);
                        } else if (p.state == Parse::State::TooLarge) {
                            j.response = TransferService::error(
                                413, "too_large", "the body is over " + std::to_string(config_.maxBody) + " bytes");
                            answer(c, j, true);
                        } else if (p.state == Parse::State::Bad) {
                            j.response = TransferService::error(400, "bad_request", p.why);
                            answer(c, j, true);
                        } else if (!known) {
                            j.response = TransferService::error(404, "not_found", "no such endpoint");
                            answer(c, j, false);
                        } else if (j.method != "POST") {
                            j.response = TransferService::error(405, "method_not_allowed", "POST only");
                            answer(c, j, false);
                        } else {
                            c.state = State::Working;
                            c.in.clear();
                            std::lock_guard<std::mutex> lock(mutex_);
                            if (jobs_.size() >= 1024) {
                                j.response = TransferService::error(503, "unavailable", "too busy");
                                answer(c, j, false);
                            } else {
                                jobs_.push_back(std::move(j));
                                queued_.notify_one();
                            }
                        }
                    }
                }
            }
            if (!closeIt && c.state == State::Writing && (rev & (POLLOUT | POLLERR | POLLHUP))) {
                // MSG_NOSIGNAL turns a vanished client into an error here instead of a SIGPIPE
                // that would end the process. A partial send resumes at c.sent: after 200 of 300
                // bytes, the next call offers the last 100.
                ssize_t n = send(fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                if (n > 0)
                    c.sent += static_cast<size_t>(n);
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    closeIt = true;
                if (c.sent >= c.out.size()) {
                    if (c.drainAfter) {
                        // Closes only the sending side: the client sees the end of the answer
                        // while its remaining bytes can still be read. The deadline is set once,
                        // so a client that keeps sending is cut off all the same.
                        shutdown(fd, SHUT_WR);
                        c.state = State::Draining;
                        c.deadline = now + kDrainSeconds;
                    } else {
                        closeIt = true;
                    }
                }
            }
            // The reading deadline dates from accept and is not moved by arriving bytes, so a
            // request trickling in is closed without an answer.
            if (!closeIt && c.state != State::Working && now > c.deadline) closeIt = true;
            if (closeIt) {
                close(fd);
                conns.erase(it);
            }
        }
        // Accepting comes after the pass over fds, since a new connection may get a number closed
        // in that pass and would otherwise be matched with the old one's events.
        if (fds[0].revents & POLLIN) {
            for (;;) {
                sockaddr_storage a{};
                socklen_t len = sizeof a;
                int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                // Accepted and closed rather than left waiting, because a pending connection would
                // make every poll return at once.
                if (conns.size() >= 1024) {
                    close(fd);
                    continue;
                }
                Conn c;
                c.peer = peerName(a);
                c.deadline = now + config_.readTimeoutMs / 1000.0;
                conns.emplace(fd, std::move(c));
            }
        }
    }
    for (auto& [fd, c] : conns) close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.notify_all();
}

}  // namespace transfer
