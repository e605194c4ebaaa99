/*
 * Turns the bytes a connection has delivered so far into a method, path, origin and body, or a
 * reason for refusing them. Nothing is kept between calls: the caller appends to its buffer and
 * passes the whole of it again until the state is no longer Incomplete.
 */
#include "tools/transfer/HttpRequest.h"

#include <strings.h>
#include <charconv>

namespace transfer {

namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
// The size test comes first so that line[name.size()] stays in range; the colon there stops a
// longer header name from matching.
bool named(std::string_view line, std::string_view name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           strncasecmp(line.data(), name.data(), name.size()) == 0;
}
}  // namespace

Parse parseRequest(std::string_view in, size_t maxBody) {
    Parse p;
    size_t end = in.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        if (in.size() > kMaxHeaderBytes) {
            p.state = Parse::State::Bad;
            p.why = "the request's headers are too long";
        }
        return p;
    }
    auto bad = [&](const char* why) {
        p.state = Parse::State::Bad;
        p.why = why;
        return p;
    };
    if (end > kMaxHeaderBytes) return bad("the request's headers are too long");
    std::string_view head = in.substr(0, end);
    size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    size_t sp1 = line.find(' ');
    // A missing first space is passed on as npos, because npos + 1 would wrap to 0 and search from
    // the start.
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == 0 || sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return bad("malformed request line");
    std::string_view version = line.substr(sp2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return bad("not HTTP/1.x");
    p.request.method = std::string(line.substr(0, sp1));
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (target.empty() || target[0] != '/') return bad("malformed request target");
    p.request.path = std::string(target.substr(0, target.find('?')));

    bool haveLength = false;
    size_t length = 0;
    // eol counts from the start of head, which shrinks by a line each round. The last header has
    // no line end of its own, so npos ends the loop only after that header is handled.
    while (eol != std::string_view::npos) {
        head.remove_prefix(eol + 2);
        eol = head.find("\r\n");
        std::string_view h = head.substr(0, eol);
        if (h.find(':') == std::string_view::npos) return bad("malformed header");
        std::string_view value = trim(h.substr(h.find(':') + 1));
        if (named(h, "content-length")) {
            size_t n = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            // from_chars stops at the first non-digit, so "12x" parses as 12 and only the ptr test
            // refuses it.
            if (r.ec != std::errc() || r.ptr != value.data() + value.size() || value.empty())
                return bad("malformed Content-Length");
            if (haveLength && n != length) return bad("two different Content-Length headers");
            haveLength = true;
            length = n;
        } else if (named(h, "transfer-encoding")) {
            return bad("chunked bodies are not taken; send Content-Length");
        } else if (named(h, "origin")) {
            p.request.origin = std::string(value);
        }
    }
    if (length > maxBody) {
        p.state = Parse::State::TooLarge;
        return p;
    }
    // Cannot pass in.size(), since the four bytes at end were found, so the subtraction below does
    // not wrap.
    size_t bodyAt = end + 4;
    if (in.size() - bodyAt < length) return p;  // more to come
    p.request.body = std::string(in.substr(bodyAt, length));
    p.state = Parse::State::Done;
    return p;
}

}  // namespace transfer
