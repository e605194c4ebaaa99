/*
 * Turns WAV bytes into 16-bit clips and back. decode first walks the chunk list to find the format
 * and the samples, then checks the format as a whole, and only then converts, so the conversion
 * loops can rely on a known sample size and layout. readFile and writeFile wrap decode and encode
 * with file access. Failures in reading come back as nullptr with a reason, through one helper.
 */
#include "runtime/audio/WavCodec.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace rt {
namespace {

// The top byte is made unsigned before the shift, because as an int a value of 0x80 or more would
// run into the sign bit.
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::shared_ptr<AudioClip> fail(std::string* error, const char* why) {
    if (error) *error = why;
    return nullptr;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> WavCodec::decode(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Eight bytes are a chunk's tag and size; requiring them here also keeps the subtraction for
    // avail from wrapping.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = le32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // At least 16 bytes of body must be present, since the fields below are read up to the
            // end of the 16th.
            if (size < 16 || size > avail) return fail(error, "cut fmt chunk");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            blockAlign = le16(chunk + 20);
            bits = le16(chunk + 22);
            if (format == kFormatExtensible) {
                // The real format sits 24 bytes into the body, and size was already checked
                // against avail, so 40 declared bytes are 40 present ones.
                if (size < 40) return fail(error, "cut extensible fmt chunk");
                format = le16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that stream sometimes leave the size open: take what is there.
            data = chunk + 8;
            dataSize = size > avail ? avail : size;
            // If the samples come before the format, the walk goes on to look for it; the data
            // pointer stays valid because it points into the input.
            if (haveFmt) break;
        }
        if (size > avail) break;
        // Chunks are padded to an even length: a body of 5 bytes is followed by one filler byte,
        // so pos moves on by 8 + 5 + 1 = 14.
        pos = body + size + (size & 1);
    }
    if (!haveFmt) return fail(error, "no fmt chunk");
    // An empty data chunk passes this test and gives a clip without samples.
    if (!data) return fail(error, "no data chunk");
    if (channels < 1 || channels > 2) return fail(error, "only mono and stereo are read");
    if (rate < 8000 || rate > 192000) return fail(error, "unsupported sample rate");
    bool okFormat = (format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                    (format == kFormatFloat && bits == 32);
    if (!okFormat) return fail(error, "unsupported sample format");
    size_t bytesPerSample = bits / 8;
    // The loops below step by bytesPerSample alone, so samples stored in wider, padded slots are
    // refused. 24-bit stereo, for one, must have a block of 3 * 2 = 6 bytes.
    if (blockAlign != bytesPerSample * channels) return fail(error, "inconsistent block alignment");

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(rate);
    clip->channels = channels;
    size_t count = dataSize / bytesPerSample;
    // Drops a frame that was cut short: 7 stereo samples become 6, so left and right stay paired.
    count -= count % channels;
    clip->samples.resize(count);
    if (format == kFormatPcm && bits == 16) {
        // The common case, and the whole of a long track: no per-sample work.
        for (size_t i = 0; i < count; ++i) clip->samples[i] = static_cast<int16_t>(le16(data + 2 * i));
        return clip;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytesPerSample;
        int16_t s = 0;
        if (format == kFormatFloat) {
            float f;
            std::memcpy(&f, p, 4);
            // NaN and infinities become silence, as converting them to an integer has no defined
            // result.
            if (!std::isfinite(f)) f = 0;
            f = f > 1.f ? 1.f : (f < -1.f ? -1.f : f);
            s = static_cast<int16_t>(std::lrint(f * 32767.f));
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            s = static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        } else if (bits == 16) {
            s = static_cast<int16_t>(le16(p));
        } else if (bits == 24) {
            // The two high bytes of the little-endian sample are kept and the lowest is dropped,
            // without rounding.
            s = static_cast<int16_t>(le16(p + 1));
        } else {
            s = static_cast<int16_t>(le16(p + 2));
        }
        clip->samples[i] = s;
    }
    return clip;
}

std::shared_ptr<AudioClip> WavCodec::readFile(const std::string& path, std::string* error) {
    // Opened at the end so that tellg gives the size; the read position must go back to 0 before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail(error, "cannot open file");
    std::streamoff size = in.tellg();
    if (size < 0) return fail(error, "cannot read file");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return fail(error, "cannot read file");
    return decode(bytes, error);
}

std::vector<uint8_t> WavCodec::encode(const AudioClip& clip) {
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, static_cast<uint16_t>(clip.channels));
    put32(out, static_cast<uint32_t>(clip.sampleRate));
    // Bytes per second, at two bytes a sample: 44100 Hz stereo gives 176400.
    put32(out, static_cast<uint32_t>(clip.sampleRate * clip.channels * 2));
    put16(out, static_cast<uint16_t>(clip.channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : clip.samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

bool WavCodec::writeFile(const std::string& path, const AudioClip& clip, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot create file";
        return false;
    }
    auto bytes = encode(clip);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error) *error = "write failed";
        return false;
    }
    return true;
}

}  // namespace rt
