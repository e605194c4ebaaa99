#include "notify/NotifyPrefs.h"

#include <sstream>

namespace urno {

namespace {

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

int NotifyPrefs::minutesOf(const std::string& s) {
    if (s.size() != 5 || s[2] != ':') return -1;
    for (size_t i : {0u, 1u, 3u, 4u})
        if (s[i] < '0' || s[i] > '9') return -1;
    const int h = (s[0] - '0') * 10 + (s[1] - '0'), m = (s[3] - '0') * 10 + (s[4] - '0');
    if (h > 23 || m > 59) return -1;
    return h * 60 + m;
}

NotifyPrefs NotifyPrefs::parse(const std::string& text) {
    NotifyPrefs p;
    std::istringstream in(text);
    std::string line;
    for (int n = 0; n < 1000 && std::getline(in, line); ++n) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t gap = line.find_first_of(" \t");
        if (gap == std::string::npos) continue;
        const std::string name = line.substr(0, gap), value = trimmed(line.substr(gap));
        if (name == "notify_fever" && (value == "0" || value == "1")) p.fever = value == "1";
        if (name == "notify_offline" && (value == "0" || value == "1")) p.offline = value == "1";
        if (name == "quiet_start" && minutesOf(value) >= 0) p.quietStart = minutesOf(value);
        if (name == "quiet_end" && minutesOf(value) >= 0) p.quietEnd = minutesOf(value);
    }
    return p;
}

} // namespace urno
