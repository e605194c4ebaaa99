/*
 * Builds the promotion frame around a web page and moves it in and out of sight. The constructor
 * fits the parts to the visible display, composes the page address and leaves the frame at -3000,
 * -3000; _start brings it to the origin and starts the page. stat records the outcome, 2 after
 * _complete and 9 after _error, and decides whether the loading clip is shown again. call_stop
 * hides the frame, stops the page and then tells the host.
 */
#include "ads/Appjisha.h"

#include "ads/Ad.h"
#include "ads/AdAppJisha.h"
#include "ads/AdArt.h"
#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Fields.h"
#include "runtime/display/Shape.h"

namespace urno {

Appjisha::Appjisha(AdHost* main, rt::Stage* stage, const std::string& host, int32_t appID, const std::string& vNo,
                   int32_t, std::shared_ptr<rt::BitmapData> backdrop, std::shared_ptr<rt::BitmapData> closeFace,
                   std::shared_ptr<rt::BitmapData> caption)
    : rt::MovieClip(main->runtime().symbols()), oya(main) {
    name = "ad_appJisha";
    AdArt::bind(*this, "Appjisha", {"haikei", "close_btn", "moji", "loading"});
    auto haikei = AdArt::part(*this, "haikei");
    auto closeBtn = AdArt::part(*this, "close_btn");
    auto moji = AdArt::part(*this, "moji");
    auto in = getChildByName("_in");
    if (!in) {
        // No art: the page area as the artists lay it out.
        auto area = std::make_shared<rt::Shape>(620, 840, 0x00FFFFFF);
        area->name = "_in";
        area->x = 10;
        area->y = 100;
        addChild(area);
        in = area;
    }
    loading_ = AdArt::part(*this, "loading");
    if (backdrop) haikei->addChild(std::make_shared<rt::Bitmap>(backdrop));
    if (closeFace) closeBtn->addChild(std::make_shared<rt::Bitmap>(closeFace));
    if (caption) moji->addChild(std::make_shared<rt::Bitmap>(caption));

    const rt::DeviceInfo& d = oya->runtime().application().device();
    AdRules::Size s = AdRules::displaySize(d.screenWidth, d.screenHeight, d.os, true);
    displayWidth = s.w;
    displaynHeight = s.h;
    // Half of what the display has beyond 640 x 960 lies on each side. At 640 x 1136 up is 88 and
    // side 0, so the close button and caption rise by 88 to stay at the top edge.
    double up = (displaynHeight - 960) / 2.0, side = (displayWidth - 640) / 2.0;
    closeBtn->y -= up;
    closeBtn->x += side;
    moji->y -= up;
    moji->x -= side;
    in->y -= up;
    in->x -= side;
    // The 20 and 120 are the margins around the page. At 640 x 1136 the fallback area moves from y
    // 100 to 12 and becomes 1016 high, ending at 1028, 20 above the visible bottom at 1048.
    AdArt::setSize(*in, displayWidth - 20, displaynHeight - 120);

    // The version is shared by all frames and must be known before the address below is built. As
    // 0 means not yet found, a descriptor without one is read again for the next frame.
    if (Ad::airVer == 0) Ad::airVer = AdRules::runtimeVersion(d.descriptor);
    adUrl = "http://" + host + "/prof/index_ver3.php?app_id=" + std::to_string(appID) + "&v_no=" + vNo +
            "&width=" + std::to_string(620) + "&height=" + std::to_string(displaynHeight - 120) +
            "&airVer=" + std::to_string(Ad::airVer);
    adZengamen = std::make_shared<AdAppJisha>(this, main, stage, adUrl, displaynHeight);
    closeH_ = closeBtn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { call_stop(0); });
    x = -3000;
    y = -3000;
    // On the root from the start (make() puts it there; a bare constructor
    // cannot hand out its own reference): see _start for the rest.
    adZengamen->_set();
}

std::shared_ptr<Appjisha> Appjisha::make(AdHost* main, rt::Stage* stage, const std::string& host, int32_t appID,
                                         const std::string& vNo, int32_t num, std::shared_ptr<rt::BitmapData> backdrop,
                                         std::shared_ptr<rt::BitmapData> closeFace,
                                         std::shared_ptr<rt::BitmapData> caption) {
    auto frame = std::make_shared<Appjisha>(main, stage, host, appID, vNo, num, std::move(backdrop),
                                            std::move(closeFace), std::move(caption));
    if (main) main->adRootClip().addChild(frame);
    return frame;
}

Appjisha::~Appjisha() {
    // The close listener captures this, so it must not outlive the frame.
    closeH_.remove();
}

nlohmann::json Appjisha::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(oya, loading_, closeH_);
    nlohmann::json j = URNO_FIELDS(stat, displayWidth, displaynHeight, adUrl);
    j["adZengamen"] = adZengamen ? adZengamen->fields() : nlohmann::json();
    return j;
}

void Appjisha::_start() {
    if (oya) {
        rt::DisplayObjectContainer& root = oya->adRootClip();
        // A frame taken off the root is put back, and as last child it is drawn over everything
        // else there.
        if (!parent()) root.addChild(self());
        if (parent() == &root) root.setChildIndex(self(), root.numChildren() - 1);
    }
    // Without a web view the page has to load afresh, so an earlier 2 must not keep the loading
    // clip hidden.
    if (!adZengamen->webView) stat = 0;
    x = 0;
    y = 0;
    if (stat != 2) loading_->visible = true;
    adZengamen->_start();
}

void Appjisha::_complete() {
    loading_->visible = false;
    stat = 2;
    x = 0;
    y = 0;
}

void Appjisha::_error() {
    // Only the state changes; the frame stays in place and its close button can still end it.
    stat = 9;
}

void Appjisha::call_stop(int32_t flg) {
    x = -3000;
    y = -3000;
    if (adZengamen->webView) adZengamen->_stop();
    if (oya) oya->call_appJisha_stop(flg);
}

}  // namespace urno
