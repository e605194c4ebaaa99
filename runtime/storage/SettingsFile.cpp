/*
 * Keeps settings as text, one "name value" line each, and converts between that text and a map.
 * Loading reads the whole file through a FileStream and parses it leniently, skipping lines it
 * cannot use. Saving formats the map and replaces the file by a commit.
 */
#include "runtime/storage/SettingsFile.h"

#include "runtime/storage/FileStream.h"

namespace rt {

namespace {

// A settings file is a few lines; anything much larger is not ours.
constexpr uint64_t kMaxBytes = 64 * 1024;
// Blank lines and comments count towards this too; lines past the limit are ignored.
constexpr int kMaxLines = 1000;

// Removing \r as well lets files with Windows line ends parse the same.
std::string_view trimmed(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

SettingsFile::Values SettingsFile::parse(std::string_view text) {
    Values out;
    size_t at = 0;
    for (int n = 0; n < kMaxLines && at < text.size(); ++n) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(at, end - at));
        // After a last line without a newline this is one past the size, which ends the loop.
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) continue;
        // "volume  80" is cut at index 6 into "volume" and "80". Spaces inside a value stay, and a
        // repeated name keeps its last value.
        out[std::string(line.substr(0, gap))] = std::string(trimmed(line.substr(gap)));
    }
    return out;
}

std::string SettingsFile::format(const Values& values) {
    std::string text = "# urno's settings (the saved game is kept apart)\n";
    for (const auto& [name, value] : values) {
        // A name or value that would break its line is not written.
        if (name.empty() || name.find_first_of(" \t\r\n#") != std::string::npos || name[0] == '#' ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        text += name + ' ' + value + '\n';
    }
    return text;
}

// A missing, oversized or unreadable file gives an empty map, so the caller cannot tell these
// cases apart.
SettingsFile::Values SettingsFile::load(PrivateFiles& files, std::string_view name) {
    FileStream f(files);
    if (f.open(name, FileStream::Mode::Read, kMaxBytes) != FileStream::Status::Ok) return {};
    std::string text;
    if (f.readBytes(text) != FileStream::Status::Ok) return {};
    return parse(text);
}

// On an early return the stream's destructor deletes the uncommitted temporary file, and the
// earlier settings stay in place.
bool SettingsFile::save(PrivateFiles& files, const Values& values, std::string_view name) {
    const std::string text = format(values);
    FileStream f(files);
    if (f.open(name, FileStream::Mode::Write) != FileStream::Status::Ok) return false;
    if (f.writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != FileStream::Status::Ok)
        return false;
    if (f.commit() != FileStream::Status::Ok) return false;
    return f.close();
}

}  // namespace rt
