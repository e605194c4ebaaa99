/*
 * Reads and writes a small text file of name and value pairs, and turns four of them into a
 * window's place and back. load() fills a map of strings, place() checks its four entries together
 * and setPlace() overwrites them in the map; nothing reaches the disk until save(). Entries under
 * other names ride along untouched.
 */
#include "runtime/backend/sdl/WindowSettings.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace rt {

namespace {

constexpr const char* kX = "window_x";
constexpr const char* kY = "window_y";
constexpr const char* kWidth = "window_width";
constexpr const char* kHeight = "window_height";
// Far beyond any desktop: a larger number is damage, not a place.
constexpr int kFar = 1 << 20;

// The whole value must be a number inside the limits: "-1920" passes, while "12px", "+5" and
// "1048576" give nothing.
std::optional<int> intOf(const std::map<std::string, std::string>& m, const char* name) {
    auto it = m.find(name);
    if (it == m.end()) return std::nullopt;
    const std::string& s = it->second;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v <= -kFar || v >= kFar) return std::nullopt;
    return v;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

WindowSettings WindowSettings::load(const std::string& path) {
    WindowSettings out;
    std::ifstream in(path);
    std::string line;
    // A settings file is a few lines; anything much larger is not ours.
    for (int n = 0; n < 1000 && std::getline(in, line); ++n) {
        // Trimming first drops the \r of a CRLF line and ensures that a gap found below has both a
        // name before it and a value after it.
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t gap = line.find_first_of(" \t");
        if (gap == std::string::npos) continue;
        // A repeated name keeps its last value.
        out.values_[line.substr(0, gap)] = trimmed(line.substr(gap));
    }
    return out;
}

bool WindowSettings::save(const std::string& path) const {
    std::ostringstream text;
    text << "# urno's desktop settings (the saved game is kept apart)\n";
    for (const auto& [name, value] : values_) text << name << ' ' << value << '\n';
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << text.str();
        // Flushing brings out write errors while they can still be reported; the end of the scope
        // then closes the file before the rename.
        out.flush();
        if (!out) {
            std::remove(fresh.c_str());
            return false;
        }
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

std::optional<WindowSettings::Place> WindowSettings::place() const {
    auto x = intOf(values_, kX), y = intOf(values_, kY), w = intOf(values_, kWidth), h = intOf(values_, kHeight);
    // x and y may be negative, as on a monitor left of the main one, but a single missing or bad
    // entry rejects all four.
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    return Place{*x, *y, *w, *h};
}

void WindowSettings::setPlace(const Place& p) {
    values_[kX] = std::to_string(p.x);
    values_[kY] = std::to_string(p.y);
    values_[kWidth] = std::to_string(p.width);
    values_[kHeight] = std::to_string(p.height);
}

}  // namespace rt
