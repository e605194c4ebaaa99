/*
 * Tests reading and writing of WAV data, in memory and through files. The wav() helper builds
 * files byte by byte, so decode() is checked against headers that do not come from the codec's own
 * encode(). Good inputs are compared by sample, rate and channel count; bad ones must give no clip
 * and a non-empty error text.
 */
#include "runtime/audio/WavCodec.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>

#include "TestClips.h"

namespace {

// Lays out a RIFF header, a fmt chunk and a data chunk, with numbers in little-endian order. The
// arguments are not checked, so tests can also build headers that decode() has to refuse.
std::vector<uint8_t> wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, bool extensible = false) {
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t fmtSize = extensible ? 40 : 16;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: "WAVE", the fmt chunk and the data chunk
    // with their headers. Two data bytes in a plain file give 4 + 8 + 16 + 8 + 2 = 38.
    put32(static_cast<uint32_t>(4 + 8 + fmtSize + 8 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(fmtSize);
    // 0xFFFE marks the extensible layout; the real format code then follows in the first two bytes
    // of the sub-format below.
    put16(extensible ? 0xFFFE : format);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(bits);
    if (extensible) {
        // The extension adds 2 bytes for its size and 22 of content: valid bits, channel mask and
        // a 16-byte sub-format, which brings the chunk to 40.
        put16(22);
        put16(bits);
        put32(0);
        put16(format);
        for (int i = 0; i < 14; ++i) out.push_back(0);
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavCodec, RoundTripKeepsEverySample) {
    // The ramp runs from 0 to 4409 without repeats, so a lost or swapped sample would show.
    auto clip = audiotest::rampClip(4410);
    clip->channels = 1;
    auto back = rt::WavCodec::decode(rt::WavCodec::encode(*clip));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, 44100);
    EXPECT_EQ(back->channels, 1);
    EXPECT_EQ(back->samples, clip->samples);
    EXPECT_DOUBLE_EQ(back->lengthMs(), 100.0);
}

// Columns: format, channels, bits, data bytes, first decoded sample.
struct FormatCase {
    const char* what;
    uint16_t format;
    uint16_t channels;
    uint16_t bits;
    std::vector<uint8_t> data;
    bool extensible;
    int16_t first;
    // Counts samples over all channels: the stereo case has two frames and expects 4.
    size_t samples;
};

TEST(WavCodec, ReadsTheCommonSampleFormats) {
    float half = 0.5f;
    std::vector<uint8_t> f32(8);
    std::memcpy(f32.data(), &half, 4);
    std::memcpy(f32.data() + 4, &half, 4);
    // Expected values are 16-bit. 8-bit data is unsigned around 0x80, so 0xC0 gives 0x40 and then
    // 0x4000. Wider integers keep their top two bytes: 0x1234FF becomes 0x1234, without rounding
    // up. Float 0.5 becomes 0.5 * 32768 = 16384.
    const FormatCase cases[] = {
        {"8-bit", 1, 1, 8, {0xC0, 0x80}, false, 0x4000, 2},
        {"16-bit", 1, 1, 16, {0x34, 0x12, 0, 0}, false, 0x1234, 2},
        {"24-bit", 1, 1, 24, {0xFF, 0x34, 0x12}, false, 0x1234, 1},
        {"32-bit", 1, 1, 32, {0, 0, 0x34, 0x12}, false, 0x1234, 1},
        {"float", 3, 1, 32, f32, false, 16384, 2},
        {"stereo 16-bit", 1, 2, 16, {1, 0, 2, 0, 3, 0, 4, 0}, false, 1, 4},
        {"extensible 16-bit", 1, 1, 16, {0x34, 0x12}, true, 0x1234, 1},
    };
    for (const auto& c : cases) {
        std::string error;
        auto clip = rt::WavCodec::decode(wav(c.format, c.channels, 22050, c.bits, c.data, c.extensible), &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->samples.size(), c.samples) << c.what;
        EXPECT_EQ(clip->samples[0], c.first) << c.what;
        EXPECT_EQ(clip->sampleRate, 22050) << c.what;
    }
}

TEST(WavCodec, RefusesWhatItCannotRead) {
    auto good = wav(1, 1, 44100, 16, {0, 0});
    // The fmt content starts at byte 20, so 30 bytes leave 10 of its 16.
    std::vector<uint8_t> cutHeader(good.begin(), good.begin() + 30);
    auto noData = good;
    // Byte 36 holds the "data" tag (12 + 8 + 16), so the chunk stays well formed under an unknown
    // name.
    std::memcpy(noData.data() + 36, "junk", 4);
    // Columns: what, bytes.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(64, 'x')},
        {"cut fmt chunk", cutHeader},
        {"no data chunk", noData},
        {"three channels", wav(1, 3, 44100, 16, {0, 0, 0, 0, 0, 0})},
        {"12-bit", wav(1, 1, 44100, 12, {0, 0})},
        {"ADPCM", wav(2, 1, 44100, 16, {0, 0})},
        {"rate 0", wav(1, 1, 0, 16, {0, 0})},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(rt::WavCodec::decode(bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(WavCodec, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(rt::WavCodec::readFile("/nonexistent/urno.wav", &error));
    EXPECT_FALSE(error.empty());
}

TEST(WavCodec, WritesAFileThatReadsBack) {
    audiotest::TempDir tmp("wav");
    std::string path = tmp.path + "/a.wav";
    // A negative value in two channels checks that sign and channel count survive the file.
    auto clip = audiotest::constantClip(50, -1234, 44100, 2);
    ASSERT_TRUE(rt::WavCodec::writeFile(path, *clip));
    auto back = rt::WavCodec::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->samples, clip->samples);
}

}  // namespace
