#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace rt {

// RIFF/WAVE reading and writing. Reads integer PCM of 8, 16, 24 or 32 bits
// and 32-bit float, plain or WAVE_FORMAT_EXTENSIBLE, one or two channels;
// everything comes out as 16-bit. Writes 16-bit PCM.
class WavCodec {
public:
    // nullptr on anything it cannot read; *error (when given) says why.
    static std::shared_ptr<AudioClip> decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> readFile(const std::string& path, std::string* error = nullptr);

    static std::vector<uint8_t> encode(const AudioClip& clip);
    static bool writeFile(const std::string& path, const AudioClip& clip, std::string* error = nullptr);
};

}  // namespace rt
