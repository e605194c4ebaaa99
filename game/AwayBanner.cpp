#include "game/AwayBanner.h"

#include <cmath>

#include "core/GameState.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "runtime/app/Application.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {
constexpr const char* kName = "awayBanner";
// Frames the banner's clip runs through before it hides on frame 1 again.
constexpr int32_t kFirstFrame = 2;
}  // namespace

AwayBanner::AwayBanner() {
    layout::bind(*this, "AwayBanner");
    name = kName;
    mouseEnabled = false;
    mouseChildren = false;
    auto in = layout::child<rt::MovieClip>(*this, "_in");
    time_text = layout::child<rt::TextField>(*in, "time_text");
    money_text = layout::child<rt::TextField>(*in, "money_text");
    note_text = layout::child<rt::TextField>(*in, "note_text");
    addFrameScript(1, [this] { hideBanner(); });
    visible = false;
    stop();
}

AwayBanner::~AwayBanner() { frameHandle_.remove(); }

void AwayBanner::install() { Main::timeMoneyNotice() = &AwayBanner::notify; }

void AwayBanner::notify(Main& m, double awayMs, double paid) {
    // A glance at another app is no absence worth a banner.
    if (!(awayMs >= MIN_AWAY_MS)) return;
    auto banner = std::dynamic_pointer_cast<AwayBanner>(m.getChildByName(kName));
    if (!banner) {
        banner = std::make_shared<AwayBanner>();
        m.addChild(banner);
    }
    banner->show(m, awayMs, paid);
}

std::string AwayBanner::awayText(double ms) {
    const double s = std::isfinite(ms) && ms > 0 ? std::floor(ms / 1000) : 0;
    auto n = [](double v) { return MyUtil::countDigits(static_cast<int32_t>(std::min(v, 2147483647.0))); };
    if (s < 60) return n(s) + "秒";
    if (s < 3600) return n(std::floor(s / 60)) + "分" + n(std::fmod(s, 60)) + "秒";
    if (s < 86400) return n(std::floor(s / 3600)) + "時間" + n(std::floor(std::fmod(s, 3600) / 60)) + "分";
    // After a hundred days the hours say nothing more.
    if (s < 100 * 86400.0) return n(std::floor(s / 86400)) + "日" + n(std::floor(std::fmod(s, 86400) / 3600)) + "時間";
    return n(std::floor(s / 86400)) + "日";
}

void AwayBanner::show(Main& m, double away, double amount) {
    awayMs = away;
    paid = amount;
    stat = 1;
    // Below the info bar, over the top of whatever screen is up.
    x = 40;
    y = m.stdY + 92;
    fitText(time_text, "るすのあいだ " + awayText(away));
    fitText(money_text, "+" + MyUtil::moneyText(amount));
    // Offline earnings count half an hour at most: say so when that is all
    // the floors were paid for.
    note_text->visible = away > GameState::OFFLINE_MAX_MS;
    visible = true;
    keepAboveScene();
    gotoAndPlay(kFirstFrame);
    if (!frameHandle_.active())
        frameHandle_ = rt::Application::instance().addEnterFrame([this] { keepAboveScene(); });
}

void AwayBanner::keepAboveScene() {
    auto* p = parent();
    auto* m = dynamic_cast<Main*>(p);
    if (!m) return;
    auto scene = m->currentScene();
    if (!scene || scene->parent() != p) return;
    const int mine = p->getChildIndex(this), theirs = p->getChildIndex(scene.get());
    if (mine < theirs) p->setChildIndex(self(), theirs);
}

void AwayBanner::hideBanner() {
    stat = 0;
    visible = false;
    stop();
    frameHandle_.remove();
}

nlohmann::json AwayBanner::fields() const { return URNO_FIELDS(stat, awayMs, paid); }

}  // namespace urno
