/*
 * Turns display objects into JSON and finds them again by path. describe builds the record of one
 * object, passing its numbers through jsonNumber and its fields through ordered; describeTree
 * calls it for an object and everything below, extending the path by one name per level. Going the
 * other way, findObject picks a starting object from the head of a path and leaves the remaining
 * steps to followPath. Nothing is kept between calls.
 */
#include "app/runner/Inspect.h"

#include <cmath>
#include <cstdio>

#include "runtime/app/Application.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

// Below 2^53 in magnitude a whole double is exact, so it can go through int64_t: 3.0 prints as 3,
// not 3.0. Larger values such as 1e300 stay doubles, which also keeps the cast in range.
nlohmann::json jsonNumber(double v) {
    if (std::isnan(v) || std::isinf(v)) return nullptr;
    if (v == std::floor(v) && std::abs(v) < 9007199254740992.0) {
        if (v == 0) return 0;  // -0 prints as 0
        return static_cast<int64_t>(v);
    }
    return v;
}

// Recurses through objects and arrays. A plain nlohmann::json object holds its keys sorted, so
// that sorted order is what the copy keeps.
nlohmann::ordered_json ordered(const nlohmann::json& j) {
    if (j.is_object()) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (auto& [k, v] : j.items()) o[k] = ordered(v);
        return o;
    }
    if (j.is_array()) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (auto& v : j) a.push_back(ordered(v));
        return a;
    }
    // Texts are copied as they are: a server may have sent bytes that are
    // not UTF-8, and printing (not here) replaces those with U+FFFD.
    switch (j.type()) {
        case nlohmann::json::value_t::string:
            return j.get_ref<const std::string&>();
        case nlohmann::json::value_t::boolean:
            return j.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return j.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned:
            return j.get<uint64_t>();
        case nlohmann::json::value_t::number_float:
            return j.get<double>();
        case nlohmann::json::value_t::null:
            return nullptr;
        default:
            // What is left, such as binary data, has no direct copy here, so it goes through its
            // printed text.
            return nlohmann::ordered_json::parse(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}

nlohmann::ordered_json describe(const rt::DisplayObject& o, const std::string& path) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["path"] = path;
    j["class"] = o.className();
    j["name"] = o.name;
    j["x"] = jsonNumber(o.x);
    j["y"] = jsonNumber(o.y);
    j["scaleX"] = jsonNumber(o.scaleX);
    j["scaleY"] = jsonNumber(o.scaleY);
    j["alpha"] = jsonNumber(o.alpha);
    j["visible"] = o.visible;
    j["onStage"] = o.onStage();
    const auto& ct = o.colorTransform;
    // A braced list becomes an array here because its elements are not name and value pairs.
    j["colorTransform"] = {jsonNumber(ct.r), jsonNumber(ct.g), jsonNumber(ct.b), jsonNumber(ct.a)};
    if (auto* mc = dynamic_cast<const rt::MovieClip*>(&o)) {
        j["frame"] = mc->currentFrame();
        j["totalFrames"] = mc->totalFrames();
        j["playing"] = mc->isPlaying();
    } else {
        // Other objects get fixed values, so the same keys appear whatever the class.
        j["frame"] = 1;
        j["totalFrames"] = 1;
        j["playing"] = false;
    }
    if (auto* tf = dynamic_cast<const rt::TextField*>(&o)) {
        j["text"] = tf->text();
        char buf[8];
        // The mask keeps the colour to six digits, which with # and the closing zero exactly fill
        // buf: 0xFF00FF00 gives #00FF00.
        std::snprintf(buf, sizeof buf, "#%06X", tf->textColor() & 0xFFFFFFu);
        j["textColor"] = buf;
    } else {
        j["text"] = nullptr;
        j["textColor"] = nullptr;
    }
    rt::Rect b = o.getBounds(nullptr);
    j["bounds"] = {jsonNumber(b.x), jsonNumber(b.y), jsonNumber(b.width), jsonNumber(b.height)};
    j["fields"] = ordered(o.fields());
    return j;
}

// Children are addressed by name, so siblings that share a name get the same path. An empty
// container still gets a children array; other objects have no such key.
nlohmann::ordered_json describeTree(const rt::DisplayObject& o, const std::string& path) {
    nlohmann::ordered_json j = describe(o, path);
    if (o.isContainer()) {
        nlohmann::ordered_json kids = nlohmann::ordered_json::array();
        for (auto& c : static_cast<const rt::DisplayObjectContainer&>(o).children())
            kids.push_back(describeTree(*c, path + "." + c->name));
        j["children"] = std::move(kids);
    }
    return j;
}

// For ".a.b" the first pass takes "a" and moves i to the second dot, the next takes "b" and ends.
// An empty rest returns cur itself; a doubled or trailing dot makes an empty step and gives
// nullptr.
std::shared_ptr<rt::DisplayObject> followPath(std::shared_ptr<rt::DisplayObject> cur, const std::string& rest) {
    size_t i = 0;
    while (cur && i < rest.size()) {
        if (rest[i] != '.') return nullptr;
        size_t j = rest.find('.', i + 1);
        std::string step = rest.substr(i + 1, j == std::string::npos ? std::string::npos : j - i - 1);
        if (step.empty() || !cur->isContainer()) return nullptr;
        cur = static_cast<rt::DisplayObjectContainer&>(*cur).getChildByName(step);
        i = j == std::string::npos ? rest.size() : j;
    }
    return cur;
}

std::shared_ptr<rt::DisplayObject> findObject(const std::string& path, std::shared_ptr<rt::DisplayObject> main,
                                              std::shared_ptr<rt::DisplayObject> scene,
                                              std::shared_ptr<rt::DisplayObject> stage) {
    // The head must end the path or be followed by a dot, so "@main.hud" matches "@main" but
    // "@mainhud" does not.
    auto startsWith = [&](const char* head) {
        size_t n = std::char_traits<char>::length(head);
        return path.compare(0, n, head) == 0 && (path.size() == n || path[n] == '.');
    };
    std::shared_ptr<rt::DisplayObject> base;
    size_t n = 0;
    if (startsWith("@main")) {
        base = std::move(main);
        n = 5;
    } else if (startsWith("@scene")) {
        base = std::move(scene);
        n = 6;
    } else if (startsWith("@stage")) {
        base = std::move(stage);
        n = 6;
    } else {
        return nullptr;
    }
    if (!base) return nullptr;
    return followPath(base, path.substr(n));
}

}  // namespace urno
