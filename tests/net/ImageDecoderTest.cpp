/*
 * Checks the way from raw picture bytes to pixels: readImageHeader() finds format and size,
 * decodeImage() compares the size with a bound, and only then is a decoder called. The fixture
 * puts a counting decoder in front of the real one, so a test can tell a picture refused by its
 * header from one the library failed to decode. Good pictures are probed at single pixels, and
 * damaged ones must give a null result.
 */
#include <gtest/gtest.h>

#include "Pictures.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/image/SdlImageDecoder.h"
#include "runtime/render/PngWriter.h"
#include "runtime/web/ImageDecoder.h"
#include "runtime/web/WebViews.h"

using namespace rt;

namespace {

std::string pngOf(int w, int h) {
    PixelBuffer pic(w, h, 0xFF00FF00);
    // The top left pixel is fully transparent and the rest opaque green, so one small picture
    // serves to probe both alpha and colour. It needs at least one pixel.
    pic.mutableData()[0] = 0x00000000;
    auto bytes = encodePng(pic);
    return std::string(bytes.begin(), bytes.end());
}

// Counts what reaches the library.
class Recording : public ImageDecoder {
public:
    std::shared_ptr<ImageDecoder> inner = makeSdlImageDecoder();
    int calls = 0;
    std::shared_ptr<PixelBuffer> decode(std::string_view b, const ImageHeader& h) override {
        // Counted before the call is passed on, so a decode that fails counts as well.
        ++calls;
        return inner->decode(b, h);
    }
};

class ImageDecoding : public ::testing::Test {
protected:
    std::shared_ptr<PixelBuffer> decodeImage(std::string_view bytes, size_t maxPixels = 2048 * 2048) {
        // The qualified name is needed because this member hides the function of the same name.
        // The default bound is 2048 * 2048 = 4,194,304 pixels.
        return rt::decodeImage(recording.get(), bytes, maxPixels);
    }
    std::shared_ptr<Recording> recording = std::make_shared<Recording>();
};

// Takes a copy, so the shared sample pictures stay intact for other rows and tests. at() throws if
// a patch would run past the end, where [] would have undefined behaviour.
std::string patched(std::string s, size_t at, std::initializer_list<int> bytes) {
    for (int b : bytes) s.at(at++) = char(b);
    return s;
}

}  // namespace

TEST_F(ImageDecoding, EveryFormatOfThePagesDecodes) {
    // columns: bytes → size, a probed pixel and the colour it holds
    // (JPEG colours compared loosely: the format is lossy)
    struct Row {
        const char* what;
        std::string bytes;
        int w, h, x, y;
        uint32_t argb;
        bool exact;
    } rows[] = {
        {"png", pngOf(3, 2), 3, 2, 1, 1, 0xFF00FF00, true},
        {"png alpha", pngOf(3, 2), 3, 2, 0, 0, 0x00000000, true},
        {"jpeg left", pictures::jpeg, 16, 8, 2, 4, 0xFFFF0000, false},
        {"jpeg right", pictures::jpeg, 16, 8, 13, 4, 0xFF0000FF, false},
        {"gif", pictures::gif, 4, 2, 1, 0, 0xFFFF0000, true},
        {"gif key", pictures::gif, 4, 2, 0, 0, 0x00000000, false},
        {"webp", pictures::webp, 4, 4, 1, 2, 0xFF00FF00, true},
        {"webp alpha", pictures::webp, 4, 4, 1, 0, 0x00000000, false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        ImageHeader h = readImageHeader(r.bytes);
        EXPECT_EQ(int(h.width), r.w);
        EXPECT_EQ(int(h.height), r.h);
        auto px = decodeImage(r.bytes);
        ASSERT_TRUE(px);
        EXPECT_EQ(px->width(), r.w);
        EXPECT_EQ(px->height(), r.h);
        uint32_t got = px->pixel(r.x, r.y);
        if (r.exact) {
            EXPECT_EQ(got, r.argb);
        } else if ((r.argb >> 24) == 0) {
            EXPECT_EQ(got >> 24, 0u) << std::hex << got;  // transparent, whatever colour it keeps
        } else {
            // Compares alpha, red, green and blue one by one; the tolerance of 40 out of 255
            // absorbs the loss of JPEG compression and still keeps red and blue apart.
            for (int sh : {24, 16, 8, 0})
                EXPECT_NEAR(int((got >> sh) & 0xFF), int((r.argb >> sh) & 0xFF), 40) << std::hex << got;
        }
    }
}

TEST_F(ImageDecoding, HugePicturesAreRefusedFromTheirHeaderAlone) {
    // The length is given because the literal holds zero bytes, and a plain C string would end at
    // the first of them.
    std::string vp8x("RIFF\x1a\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\xff\x3f\0\xff\x3f\0", 30);
    // The frame header's place depends on the segments before it, so it is searched for. Height
    // and width start 5 bytes in, after the marker (2), the segment length (2) and the sample
    // precision (1).
    size_t sof = pictures::jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    // columns: damage → a header that promises more pixels than the bound
    struct Row {
        const char* what;
        // A PNG stores its width at byte 16 and its height at byte 20, highest byte first: 0, 1,
        // 0x86, 0xA0 is 65536 + 134 * 256 + 160 = 100000.
        std::string bytes;
    } rows[] = {
        {"png 100000 x 100000", patched(pngOf(3, 2), 16, {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0})},
        {"jpeg 65535 x 65535", patched(pictures::jpeg, sof + 5, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"gif frame 65535 x 65535 on a 4 x 2 screen", patched(pictures::gif, 37, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"webp canvas 16384 x 16384", vp8x},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        ImageHeader h = readImageHeader(r.bytes);
        EXPECT_NE(h.format, ImageHeader::Format::Unknown);
        // Widened before multiplying, because 100000 * 100000 is 10,000,000,000 and does not fit
        // in 32 bits.
        EXPECT_GT(uint64_t(h.width) * h.height, uint64_t(2048) * 2048);
        EXPECT_FALSE(decodeImage(r.bytes));
    }
    EXPECT_EQ(recording->calls, 0) << "nothing past the bound reaches a decoder";
    // 40 * 40 = 1600 pixels, far below the default bound but above the 1000 passed here.
    EXPECT_FALSE(decodeImage(pngOf(40, 40), 1000)) << "the caller's bound";
    EXPECT_EQ(recording->calls, 0);
}

TEST_F(ImageDecoding, DamagedAndUnknownBytesGiveNothing) {
    // columns: bytes (each must give no picture, and crash nothing)
    const std::string rows[] = {
        "",
        "not a picture",
        pictures::jpeg.substr(0, 200),
        pictures::gif.substr(0, 30),
        pictures::webp.substr(0, 20),
        std::string("\x89PNG\r\n\x1a\n", 8),
        "BM\x36\0\0\0\0\0\0\0\x36\0\0\0",  // formats outside the four are never handed on
    };
    for (auto& bytes : rows) EXPECT_FALSE(decodeImage(bytes)) << bytes.size();
    std::string flipped = pictures::jpeg;
    // Changes every seventh byte from 400 on and leaves the start and the last two bytes alone, so
    // the damage gets past the header check and reaches the decoder itself.
    for (size_t i = 400; i < flipped.size() - 2; i += 7) flipped[i] = char(flipped[i] ^ 0x5A);
    (void)decodeImage(flipped);  // may or may not decode; must not crash
}

TEST(ImageDecodingWithoutALibrary, NothingIsDecoded) {
    // A null decoder is a valid argument and means no picture, even for bytes that are in good
    // order.
    EXPECT_FALSE(decodeImage(nullptr, pngOf(3, 2)));
    EXPECT_FALSE(decodeImage(nullptr, pictures::jpeg));
    EXPECT_FALSE(decodeImage(nullptr, pictures::gif));
    Runtime runtime;
    EXPECT_FALSE(runtime.webViews().imageDecoder()) << "a runtime has none until its backend gives one";
    installSdlImageDecoder(runtime);
    EXPECT_TRUE(decodeImage(runtime.webViews().imageDecoder().get(), pngOf(3, 2)));
}
