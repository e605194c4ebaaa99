#pragma once
#include <string>

namespace rt {

class Library;

// The built library on disk: one file, "library.bin", holding the atlas
// pages (raw ARGB), the pictures, the text styles and the expanded clips.
// Binary so that the whole library loads in a few milliseconds; the text
// sources in assets/ are what people read and edit (tools/assetc writes it,
// `assetc --dump` prints it).
inline constexpr const char* kLibraryFileName = "library.bin";

// Adds everything in the file to `lib`. Throws std::runtime_error naming the
// file when it is missing, cut short or of another format version.
void readLibraryFile(const std::string& path, Library& lib);
// Writes the pictures and clips of `lib` (not its sounds).
void writeLibraryFile(const std::string& path, const Library& lib);

}  // namespace rt
