/*
 * Takes web addresses and form text apart and puts them back together, working on strings and
 * keeping no state between calls. percentEncode builds the names and values that formEncode joins
 * and urlWithQuery appends, while formDecode cuts a body into pieces and undoes their escapes
 * through formUnescape. resolveUrl breaks both the base and the reference up with split, fills
 * what the reference lacks from the base, and folds dot segments with removeDots. Malformed form
 * text comes back as an empty optional, not as a partial list.
 */
#include "runtime/net/Url.h"

#include <cctype>

namespace rt {

namespace {

bool unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

// Gives -1 for a character that is not a hex digit, which formUnescape tests for after reading
// both digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '+' as space, %XX as a byte; false on a broken escape.
bool formUnescape(std::string_view in, std::string& out) {
    // Clearing first lets formDecode reuse the same two strings for each pair. After a false
    // return `out` holds whatever was decoded up to the broken escape.
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: in "%4" i + 2 is 2 and so is the size, so the
            // escape is refused.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]);
            int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

// Only `s` is lowered, so `head` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view head) {
    if (s.size() < head.size()) return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != head[i]) return false;
    return true;
}

// Removes "." and ".." segments of a path (RFC 3986, 5.2.4).
std::string removeDots(std::string_view path) {
    std::vector<std::string> out;
    size_t i = 0;
    bool absolute = !path.empty() && path[0] == '/';
    if (absolute) i = 1;
    bool trailing = false;
    // The bound is <= so that an empty last segment is seen too: "/a/" yields "a" and "", and the
    // join below then puts the closing slash back.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view seg = path.substr(i, j - i);
        trailing = false;
        if (seg == ".") {
            trailing = true;
        } else if (seg == "..") {
            // With nothing left to remove, ".." is simply dropped, so a path cannot climb above
            // its start: "/../x" becomes "/x".
            if (!out.empty()) out.pop_back();
            trailing = true;
        } else {
            out.emplace_back(seg);
        }
        i = j + 1;
    }
    std::string r = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k) {
        if (k) r += '/';
        r += out[k];
    }
    // A path ending in a dot segment names a directory: "/a/b/.." is left as "/a" by the join and
    // becomes "/a/".
    if (trailing && !r.empty() && r.back() != '/') r += '/';
    return r;
}

struct Parts {
    std::string scheme;     // "http"
    std::string authority;  // "host:port"
    std::string path;       // "/a/b"
    std::string rest;       // "?q#f"
};

Parts split(std::string_view url) {
    Parts p;
    size_t colon = url.find(':');
    size_t slash = url.find('/');
    // A colon after the first slash belongs to the path, so "/a:b" has no scheme.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
        p.scheme = std::string(url.substr(0, colon));
        url.remove_prefix(colon + 1);
    }
    if (url.substr(0, 2) == "//") {
        url.remove_prefix(2);
        size_t end = url.find_first_of("/?#");
        if (end == std::string_view::npos) end = url.size();
        p.authority = std::string(url.substr(0, end));
        url.remove_prefix(end);
    }
    size_t q = url.find_first_of("?#");
    if (q == std::string_view::npos) q = url.size();
    p.path = std::string(url.substr(0, q));
    p.rest = std::string(url.substr(q));
    return p;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for UTF-8 text; a negative
    // char would index outside `hex`.
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string formEncode(const FormVariables& vars) {
    std::string out;
    for (auto& [name, value] : vars) {
        // The first pair leaves at least an "=" behind, so this test finds later pairs even when
        // the first name and value are empty.
        if (!out.empty()) out.push_back('&');
        out += percentEncode(name);
        out.push_back('=');
        out += percentEncode(value);
    }
    return out;
}

std::optional<FormVariables> formDecode(std::string_view text) {
    FormVariables vars;
    size_t i = 0;
    std::string name, value;
    while (i <= text.size()) {
        size_t j = text.find('&', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view piece = text.substr(i, j - i);
        i = j + 1;
        if (piece.empty()) continue;
        // Only the first '=' splits, so "a=b=c" is the name "a" with the value "b=c".
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        if (!formUnescape(piece.substr(0, eq), name) || !formUnescape(piece.substr(eq + 1), value)) return std::nullopt;
        vars.emplace_back(name, value);
    }
    return vars;
}

std::optional<std::string> formValue(const FormVariables& vars, std::string_view name) {
    for (auto& [n, v] : vars)
        if (n == name) return v;
    return std::nullopt;
}

std::string urlWithQuery(const std::string& url, const FormVariables& vars) {
    if (vars.empty()) return url;
    std::string out = url;
    // The fragment has to stay last, so it is set aside while the query grows: "/a?x=1#f" with y=2
    // becomes "/a?x=1&y=2#f".
    size_t hash = out.find('#');
    std::string fragment;
    if (hash != std::string::npos) {
        fragment = out.substr(hash);
        out.erase(hash);
    }
    if (out.find('?') == std::string::npos)
        out.push_back('?');
    else if (out.back() != '?' && out.back() != '&')
        out.push_back('&');
    return out + formEncode(vars) + fragment;
}

bool isWebUrl(std::string_view url) {
    std::string_view rest;
    if (startsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f || c == ' ') return false;  // no control bytes into the wire or the browser
    return true;
}

std::string resolveUrl(std::string_view base, std::string_view ref) {
    // Leading and trailing blanks in an href are not part of it.
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front()))) ref.remove_prefix(1);
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back()))) ref.remove_suffix(1);
    Parts b = split(base);
    Parts r = split(ref);
    if (!r.scheme.empty()) {
        std::string out = r.scheme + ":";
        if (!r.authority.empty() || ref.find("//") != std::string_view::npos) out += "//" + r.authority;
        return out + removeDots(r.path) + r.rest;
    }
    std::string out = b.scheme + "://";
    if (!r.authority.empty() || ref.substr(0, 2) == "//") return out + r.authority + removeDots(r.path) + r.rest;
    out += b.authority;
    if (r.path.empty()) {
        if (r.rest.empty()) return out + b.path + b.rest;
        if (r.rest[0] == '#') {
            // A bare fragment keeps the base's path and query and replaces only its fragment.
            // Without a '#' in the base, `hash` is npos and substr takes all of b.rest.
            size_t hash = b.rest.find('#');
            return out + b.path + b.rest.substr(0, hash) + r.rest;
        }
        return out + (b.path.empty() ? "/" : b.path) + r.rest;
    }
    if (r.path[0] == '/') return out + removeDots(r.path) + r.rest;
    // The directory is the base path up to and including its last slash: "/a/b" with "../x" joins
    // to "/a/../x", which removeDots turns into "/x".
    std::string dir = b.path.empty() ? "/" : b.path.substr(0, b.path.rfind('/') + 1);
    return out + removeDots(dir + r.path) + r.rest;
}

}  // namespace rt
