#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// A small deflate of our own (RFC 1951: LZ77 with the fixed Huffman codes,
// falling back to stored blocks for data that will not shrink) and the
// zlib wrapper around it (RFC 1950), for the PNG writer. Pixel art is long
// runs of the same few colours, which fixed codes already squeeze well.
std::vector<uint8_t> deflateRaw(const uint8_t* data, size_t size);
std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size);

// Running checksums: pass the previous result to continue over more data.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

}  // namespace rt
