#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assetc {

// Writes straight-alpha ARGB pixels as an RGBA PNG.
void writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb);

}  // namespace assetc
