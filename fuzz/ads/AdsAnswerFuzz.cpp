// Fuzz target for what the maker's servers send back: the unit lookup's
// form body, the NG list, and the pages and pictures a web view draws (as
// the web view's helper process reads, lays out and draws them). The first
// byte picks the decoder; the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/AdRules.h"
#include "ads/VideoRewardIDAdxOnly.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/image/SdlImageDecoder.h"
#include "runtime/net/Url.h"
#include "runtime/web/HtmlPage.h"
#include "runtime/web/ImageDecoder.h"
#include "runtime/web/WebViews.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
        case 0: {
            auto vars = rt::formDecode(body);
            if (!vars) break;
            for (const char* net : {"vungle", "maio", "nend", "admob", "adx"})
                for (const char* os : {"ios", "and"}) {
                    auto v = urno::VideoRewardIDAdxOnly::values(*vars, net, os);
                    (void)urno::AdRules::weightOf(v[2]);
                    (void)urno::AdRules::weightOf(v[5]);
                }
            std::string again = rt::formEncode(*vars);
            if (rt::formDecode(again) != vars) __builtin_trap();  // encoding must round-trip
            break;
        }
        case 1: {
            auto list = urno::AdRules::parseNgList(body);
            if (list) (void)urno::AdRules::ngListed(*list, "http://app.test/click/1");
            (void)urno::AdRules::bannerTitleFails(body);
            (void)urno::AdRules::pageTitleFails(body);
            (void)urno::AdRules::cutXram(body);
            (void)urno::AdRules::pushEnvironment(body);
            (void)urno::AdRules::runtimeVersion(body);
            break;
        }
        case 2: {
            // The header's promise is checked before a decoder sees the bytes;
            // what comes out must keep it.
            rt::Runtime runtime;
            rt::installSdlImageDecoder(runtime);  // the program's decoder, as the game installs it
            rt::ImageHeader h = rt::readImageHeader(body);
            auto px = rt::decodeImage(runtime.webViews().imageDecoder().get(), body, 256 * 256);
            if (px && (uint64_t(px->width()) * px->height() > 256 * 256 ||
                       uint64_t(px->width()) * px->height() > uint64_t(h.width) * h.height))
                __builtin_trap();
            break;
        }
        case 3: {
            if (body.size() > 8192) break;
            (void)rt::measurePageTree(body);
            rt::HtmlPage page(body, "http://app.test/ad/urno/urno_fotter.php?app_id=63");
            page.layout(640, 100);
            (void)page.links();
            for (auto& img : page.imageUrls()) (void)rt::resolveUrl("http://app.test/", img);
            (void)page.draw(1);
            break;
        }
    }
    return 0;
}
