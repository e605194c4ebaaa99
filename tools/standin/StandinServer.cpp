/*
 * Serves canned HTTP answers on the loopback address, with ad pages, a coin image and form-encoded
 * settings that rules can replace with errors, delays, cut connections or odd bodies. bindListener
 * opens the socket and a wake-up pipe; start then runs loop on its own thread, while run keeps it
 * on the caller's. The loop polls its connections, collects request headers, has answer build the
 * complete reply, and sends it once the delay has passed. The rules and the request log are shared
 * between threads and guarded by mutex_. stop ends the loop through a flag and a byte in the pipe,
 * and must finish before the descriptors are closed.
 */
#include "tools/standin/StandinServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "runtime/render/PngWriter.h"

namespace standin {

namespace {

// Uses the steady clock, so setting the wall clock cannot shorten or stretch a delay or lifetime.
// The values only have meaning relative to each other.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The first rule whose key occurs anywhere in the path wins, so a specific key must stand before a
// broader one: "/ad/" listed first would hide "/ad/urno/urno_fotter.php". An empty key matches any
// path. The pointer leads into the given vector and is good only while that vector lives
// unchanged.
template <class T>
const T* find(const std::vector<std::pair<std::string, T>>& rules, const std::string& path) {
    for (auto& [key, value] : rules)
        if (path.find(key) != std::string::npos) return &value;
    return nullptr;
}

bool listed(const std::vector<std::string>& keys, const std::string& path) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& k) { return path.find(k) != std::string::npos; });
}

// A status without a case still gets a phrase, so a rule for 418 yields "HTTP/1.0 418 Status".
std::string reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Works on single bytes, which leaves UTF-8 text intact because its multi-byte sequences contain
// no ASCII values. Single quotes pass through, so the result suits text and double-quoted
// attributes.
std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Returns the first match exactly as sent, without percent-decoding; a missing name and an empty
// value both give an empty string. For "a=1&width=300" and "width", the piece "a=1" is passed
// over, i becomes 4, and "width=300" gives "300".
std::string queryValue(const std::string& query, const std::string& name) {
    size_t i = 0;
    while (i <= query.size()) {
        size_t j = query.find('&', i);
        if (j == std::string::npos) j = query.size();
        std::string piece = query.substr(i, j - i);
        size_t eq = piece.find('=');
        if (eq != std::string::npos && piece.substr(0, eq) == name) return piece.substr(eq + 1);
        i = j + 1;
    }
    return {};
}

// A gold coin on transparency, w x h pixels.
std::string coinPng(int w, int h) {
    rt::PixelBuffer coin(w, h);
    uint32_t* px = coin.mutableData();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Takes the pixel's centre and scales it to -0.5..0.5 on both axes, so unequal w and h
            // give an ellipse. With w = 16, x = 7 gives dx = -0.03125 and x = 8 gives +0.03125.
            double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            double d = dx * dx + dy * dy;
            uint32_t argb = 0;
            // The limits are squared radii (0.16 is radius 0.4) and run from large to small, since
            // each later test paints over the earlier one. The last covers only the left half of
            // the centre: at 16 x 16, pixel (7,7) becomes the pale highlight and (8,7) stays gold.
            if (d < 0.16) argb = 0xFF3A1A08;
            if (d < 0.12) argb = 0xFFFFD848;
            if (d < 0.03 && dx < 0) argb = 0xFFFFF6B0;
            px[static_cast<size_t>(y) * w + x] = argb;
        }
    }
    std::vector<uint8_t> png = rt::encodePng(coin);
    return std::string(png.begin(), png.end());
}

// Only the title is escaped here. Style and body go in as given, so a caller must escape any
// request text it places in the body.
std::string page(const std::string& title, const std::string& style, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title) +
           "</title>\n<style>body{margin:0;padding:0;font-size:20px;color:#ffffff;background:#1c1848}" + style +
           "</style></head>\n<body>" + body + "</body></html>\n";
}

}  // namespace

// Weights are split at the first comma: "70,30" gives 70 for admob and 30 for adx, while text
// without a comma leaves 60 and 40. They are copied as text, not checked as numbers, and go only
// into the "_inter" entries.
std::string lookupBody(const std::string& weights) {
    std::string w1 = "60", w2 = "40";
    size_t comma = weights.find(',');
    if (comma != std::string::npos) {
        w1 = weights.substr(0, comma);
        w2 = weights.substr(comma + 1);
    }
    std::string out;
    // Joins pairs with '&' but encodes nothing, which is why the slashes in the zone values below
    // are already written as %2F.
    auto add = [&](const std::string& name, const std::string& value) {
        if (!out.empty()) out += '&';
        out += name + '=' + value;
    };
    for (const char* os : {"ios", "and"}) {
        std::string p = os;
        for (const char* net : {"vungle", "maio", "nend"}) {
            for (const char* f : {"key", "zone", "per"}) {
                add(std::string(net) + "_" + f + "_" + p, "undefined");
                add(std::string(net) + "_" + f + "_" + p + "_inter", "undefined");
            }
        }
        add("admob_key_" + p, "ca-app-pub-0000000000000000~" + p + "1");
        add("admob_zone_" + p, "ca-app-pub-0000000000000000%2F" + p + "-reward");
        add("admob_per_" + p, "100");
        add("admob_key_" + p + "_inter", "ca-app-pub-0000000000000000~" + p + "2");
        add("admob_zone_" + p + "_inter", "ca-app-pub-0000000000000000%2F" + p + "-inter");
        add("admob_per_" + p + "_inter", w1);
        add("adx_key_" + p, "undefined");
        add("adx_zone_" + p, "undefined");
        add("adx_per_" + p, "undefined");
        add("adx_key_" + p + "_inter", "ca-app-pub-0000000000000000~" + p + "3");
        add("adx_zone_" + p + "_inter", "%2F0000%2Furno_inter_" + p);
        add("adx_per_" + p + "_inter", w2);
    }
    return out;
}

Server::Server(Rules rules) : rules_(std::move(rules)) {}

Server::~Server() {
    // The loop thread polls these descriptors, so it has to be joined before they are closed.
    stop();
    if (listenFd_ >= 0) close(listenFd_);
    for (int fd : wakeFds_)
        if (fd >= 0) close(fd);
}

// Requests answered from now on see the new rules; one already inside answer finishes with its own
// copy.
void Server::setRules(Rules rules) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_ = std::move(rules);
}

std::vector<std::string> Server::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Matches against "METHOD target" with the query included, so "GET /img/" is a usable piece. A
// request counts once however often the piece occurs in it, and it is logged before its delay
// runs, so it may be counted before the client has its answer.
int Server::count(const std::string& piece) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const std::string& r) { return r.find(piece) != std::string::npos; }));
}

bool Server::bindListener(int port) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    // Lets a restarted server take the same port while old connections still linger in TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never anything but this machine
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 64) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // Port 0 makes the system choose a free port, so the real number is read back from the socket.
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Non-blocking ends matter: the loop drains the pipe until read fails, and would hang there on
    // a blocking one.
    if (pipe2(wakeFds_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    return true;
}

bool Server::start(int port) {
    // Binding happens on the caller's thread, so when start returns true the port is known and
    // clients can already connect, even if the new thread has not run yet.
    if (!bindListener(port)) return false;
    stopping_ = false;
    thread_ = std::thread([this] { loop(-1); });
    return true;
}

bool Server::run(int port, int lifetimeMs) {
    if (!bindListener(port)) return false;
    // Blocks the caller until the lifetime is over or the loop is stopped; a lifetime of zero or
    // less sets no deadline.
    loop(lifetimeMs > 0 ? nowMs() + lifetimeMs : -1);
    return true;
}

void Server::stop() {
    // The flag is set before the byte is written, so the loop sees it when poll wakes. Without the
    // byte, an idle loop could sleep up to a second more.
    stopping_ = true;
    if (wakeFds_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(wakeFds_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
}

Server::Answer Server::answer(const std::string& method, const std::string& target, const std::string& hostHeader) {
    Rules rules;
    {
        // The log and the rules are touched under one lock, then the answer is built from the copy
        // without holding it. The pointers find returns below point into this copy, so setRules
        // cannot invalidate them.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(method + " " + target);
        rules = rules_;
    }
    size_t q = target.find('?');
    // Without a '?', q is npos and substr takes the whole target. Rules are matched against the
    // path alone, while the log keeps the query.
    std::string path = target.substr(0, q);
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    // Links in the pages lead back to the name and port the client itself used.
    std::string host = hostHeader.empty() ? this->host() : hostHeader;

    Answer a;
    // Read before the cut test, so a connection can also be held open for a while and then cut.
    if (const int* d = find(rules.delayMs, path)) a.delayMs = *d;
    if (listed(rules.cut, path)) {
        a.close = true;
        return a;
    }
    int status = 200;
    std::string type = "text/html; charset=utf-8";
    std::string body;
    const std::string* title = find(rules.title, path);
    auto titleOr = [&](const char* fallback) { return title ? *title : std::string(fallback); };

    if (method != "GET" && method != "HEAD") {
        // A wrong method wins over a status rule.
        status = 405;
    } else if (const int* s = find(rules.status, path)) {
        status = *s;
    }

    // The order of this chain is the precedence: error status, then the body, empty, garbage and
    // huge rules, then the built-in paths. A status rule of 200 changes nothing.
    if (status != 200) {
        std::string r = std::to_string(status) + " " + reason(status);
        body = page(r, "", "<h1>" + reason(status) + "</h1>");
    } else if (const std::string* b = find(rules.body, path)) {
        body = *b;
        type = "text/plain; charset=utf-8";
    } else if (listed(rules.empty, path)) {
        // Still a complete 200 answer with Content-Length 0, unlike a cut, which sends no bytes.
        body.clear();
    } else if (listed(rules.garbage, path)) {
        // A xorshift generator with a fixed seed: the bytes look random but are the same for each
        // request.
        uint32_t x = 2463534242u;
        for (int i = 0; i < 4096; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            body.push_back(static_cast<char>(x & 0xFF));
        }
        type = "application/octet-stream";
    } else if (listed(rules.huge, path)) {
        body.assign(6 * 1024 * 1024, 'A');
        type = "text/plain";
    } else if (path == "/ad/urno/urno_fotter.php") {
        body = page(titleOr("urno footer ad"),
                    ".bn{height:84px;border:4px solid #ffd848;background:#2c2870;padding:0 12px}",
                    "<div class=\"bn\"><img src=\"/img/coin.png\" width=\"48\" height=\"48\"> "
                    "<a href=\"http://" +
                        host +
                        "/click/fotter\">ダンジョンの新作 配信中!</a> "
                        "<a href=\"http://" +
                        host + "/inner/fotter\">もっと見る</a></div>");
    } else if (path == "/ad/urno/urno_600_500.php") {
        std::string w = queryValue(query, "width");
        // Only "300" selects the smaller id; a missing or different width gives "600_500". The id
        // changes the link targets, not the layout.
        std::string id = w == "300" ? "300_250" : "600_500";
        body =
            page(titleOr("urno banner ad"), ".bn{height:234px;border:4px solid #ffffff;background:#3c3a98;padding:8px}",
                 "<div class=\"bn\"><p><img src=\"/img/coin.png\" width=\"64\" height=\"64\"></p>"
                 "<p><a href=\"http://" +
                     host + "/click/" + id +
                     "\">壺をもっと割ろう!</a></p>"
                     "<p><a href=\"http://" +
                     host + "/inner/" + id + "\">くわしく</a></p></div>");
    } else if (path == "/api_v1/ad_ng_list.php") {
        // The first entry occurs in the "/inner/" links of the ad pages above, but not in their
        // "/click/" links.
        body = "/inner/\r\nfollow.urno.example\r\n";
        type = "text/plain; charset=utf-8";
    } else if (path == "/app_cm/300x250_disp_ver2.php") {
        body = page(
            titleOr("urno full screen ad"),
            ".fs{height:384px;border:8px solid #ffd848;background:#2c2870;text-align:center}",
            "<div class=\"fs\"><h2>今日のおすすめ</h2><p><img src=\"/img/coin.png\" width=\"96\" height=\"96\"></p>"
            "<p><a href=\"http://" +
                host + "/click/zengamen\">遊んでみる</a></p></div>");
    } else if (path == "/prof/index_ver3.php") {
        body = page(titleOr("urno apps"), "li{margin:12px 0}",
                    "<h2>ほかのゲーム</h2><ul>"
                    "<li><a href=\"http://" +
                        host +
                        "/click/app1\">勇者の冒険</a></li>"
                        "<li><a href=\"http://" +
                        host +
                        "/click/app2\">壺職人</a></li>"
                        "<li><a href=\"http://" +
                        host + "/click/app3\">ドット迷宮</a></li></ul>");
    } else if (path == "/api_v1/get_reword_ver2.php") {
        body = lookupBody(rules.weights);
        type = "application/x-www-form-urlencoded";
    } else if (path.rfind("/install/", 0) == 0 && path.size() > 9) {
        // The prefix is 9 characters long, so a bare "/install/" has nothing after it and ends as
        // a 404.
        body = "OK";
        type = "text/plain";
    } else if (path == "/APN/regist.php") {
        // A missing or empty id is refused in the body only; the status stays 200.
        body = queryValue(query, "registration_id").empty() ? "NG" : "OK";
        type = "text/plain";
    } else if (path == "/img/coin.png") {
        body = coinPng(16, 16);
        type = "image/png";
    } else if (path.rfind("/click/", 0) == 0 || path.rfind("/inner/", 0) == 0 || path == "/api_v1/review.php") {
        // The title goes in raw because page escapes it, while the body must be escaped here.
        body = page("urno " + path.substr(1), "", "<h1>" + htmlEscape(path) + "</h1>");
    } else {
        status = 404;
        body = page("404 Not Found", "", "<h1>Not Found</h1>");
    }

    std::ostringstream out;
    // Content-Length gives the size of the body even for HEAD, where the body itself is left out.
    out << "HTTP/1.0 " << status << " " << reason(status) << "\r\n"
        << "Content-Type: " << type << "\r\n"
        << "Content-Length: " << body.size() << "\r\n"
        << "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    a.bytes = out.str();
    if (method != "HEAD") a.bytes += body;
    return a;
}

void Server::loop(long long deadlineMs) {
    // A connection moves from reading (sendAt below 0) to waiting for its time, then to sending,
    // and is closed afterwards; it serves one request.
    struct Conn {
        int fd;
        std::string in;
        std::string out;
        size_t sent = 0;
        long long sendAt = -1;  // -1: still reading
        bool closeOnly = false;
    };
    std::vector<Conn> conns;
    while (!stopping_) {
        long long now = nowMs();
        if (deadlineMs >= 0 && now >= deadlineMs) break;
        std::vector<pollfd> fds;
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({wakeFds_[0], POLLIN, 0});
        int timeout = 1000;
        for (auto& c : conns) {
            // A connection waiting out its delay asks for no events but keeps its place in fds, so
            // that conns[i] stays paired with fds[i + 2]. It shortens the timeout instead: 300 ms
            // left turns 1000 into 300.
            short ev = 0;
            if (c.sendAt < 0)
                ev = POLLIN;
            else if (c.sendAt <= now)
                ev = POLLOUT;
            else
                timeout = std::min<long long>(timeout, c.sendAt - now);
            fds.push_back({c.fd, ev, 0});
        }
        if (deadlineMs >= 0) timeout = static_cast<int>(std::min<long long>(timeout, std::max(0LL, deadlineMs - now)));
        // A signal interrupting poll is no reason to stop; the loop just goes round again.
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            char buf[16];
            while (read(wakeFds_[0], buf, sizeof buf) > 0) {
            }
        }
        // Connections accepted below have no entry in fds yet, so this pass must handle only the
        // ones counted here.
        size_t polled = conns.size();
        if (fds[0].revents & POLLIN) {
            for (;;) {
                int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                // Surplus connections are accepted and closed at once, rather than left waiting in
                // the backlog.
                if (conns.size() >= 256) {
                    close(fd);
                    continue;
                }
                conns.push_back({fd, {}, {}, 0, -1, false});
            }
        }
        // poll may have slept until a delay ran out, so the clock is read again before the send
        // times are compared.
        now = nowMs();
        for (size_t i = 0; i < polled; ++i) {
            Conn& c = conns[i];
            short rev = fds[i + 2].revents;
            bool done = false;
            if (c.sendAt < 0 && (rev & (POLLIN | POLLHUP | POLLERR))) {
                char buf[4096];
                ssize_t n = read(c.fd, buf, sizeof buf);
                if (n <= 0) {
                    // Zero means the client closed before its header was complete; a read that
                    // would merely block keeps the connection.
                    done = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                } else {
                    c.in.append(buf, static_cast<size_t>(n));
                    size_t end = c.in.find("\r\n\r\n");
                    // Bounds the memory an unfinished header can take.
                    if (end == std::string::npos && c.in.size() > 16384) {
                        c.out =
                            "HTTP/1.0 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                        c.sendAt = now;
                    } else if (end != std::string::npos) {
                        // The header ends at the blank line, and a request body is not
                        // interpreted. The cut leaves "\r" on inner lines, hence the trimming
                        // below.
                        std::istringstream head(c.in.substr(0, end));
                        std::string line, method, target, host;
                        std::getline(head, line);
                        std::istringstream rl(line);
                        rl >> method >> target;
                        while (std::getline(head, line)) {
                            if (!line.empty() && line.back() == '\r') line.pop_back();
                            if (line.size() > 5 && strncasecmp(line.c_str(), "host:", 5) == 0) {
                                host = line.substr(5);
                                // If only spaces follow the colon, everything is erased and answer
                                // falls back to the server's own host.
                                host.erase(0, host.find_first_not_of(' '));
                            }
                        }
                        Answer a = answer(method, target, host);
                        c.out = std::move(a.bytes);
                        c.closeOnly = a.close;
                        // With no delay this equals now, so the block below sends in the same
                        // pass.
                        c.sendAt = now + a.delayMs;
                    }
                }
            }
            if (!done && c.sendAt >= 0 && c.sendAt <= now) {
                if (c.closeOnly) {
                    done = true;
                } else {
                    // MSG_NOSIGNAL turns a vanished client into an error return instead of a
                    // SIGPIPE that could end the process. One send per pass lets a large body go
                    // out in parts, with sent marking the place, while other connections get their
                    // turn.
                    ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                    if (n > 0)
                        c.sent += static_cast<size_t>(n);
                    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                        done = true;
                    if (c.sent >= c.out.size()) done = true;
                }
            }
            if (done) {
                close(c.fd);
                // Only marked here; erasing inside the loop would shift the later connections away
                // from their fds entries.
                c.fd = -1;
            }
        }
        conns.erase(std::remove_if(conns.begin(), conns.end(), [](const Conn& c) { return c.fd < 0; }), conns.end());
    }
    // Answers still waiting or half sent are dropped. The listener stays open until the
    // destructor.
    for (auto& c : conns) close(c.fd);
}

}  // namespace standin
