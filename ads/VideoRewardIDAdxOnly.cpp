/*
 * Asks the maker's server which ad networks to use and passes the answer on to the mediator. The
 * constructor builds the address and sends at once; the base class then reports through answered()
 * or failed(). A usable answer goes through apply(), which picks six values per network for the
 * device's platform and calls the mediator's create methods. A failure is retried later, or held
 * in chudanFlg while the game is suspended until _fukki() releases it.
 */
#include "ads/VideoRewardIDAdxOnly.h"
#include "ads/AdRules.h"

#include "ads/AdHost.h"
#include "ads/VideoRewardsPlusAdxOnly.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"

namespace urno {

namespace {
constexpr size_t kMaxLookupBytes = 64 * 1024;
}

VideoRewardIDAdxOnly::VideoRewardIDAdxOnly(VideoRewardsPlusAdxOnly* mediator, AdHost* main)
    : AdLookup(main->runtime(), "&", kMaxLookupBytes), mediator_(mediator), main_(main) {
    AdHost::Config c = main_ ? main_->adConfig() : AdHost::Config{};
    url = "http://" + c.domain + "/api_v1/get_reword_ver2.php?app_id=" + std::to_string(c.appID);
    send();
}

VideoRewardIDAdxOnly::~VideoRewardIDAdxOnly() = default;

std::array<std::string, 6> VideoRewardIDAdxOnly::values(const rt::FormVariables& vars, const std::string& network,
                                                        const std::string& platform) {
    std::array<std::string, 6> out;
    const char* fields[3] = {"key", "zone", "per"};
    for (int inter = 0; inter < 2; ++inter) {
        for (int f = 0; f < 3; ++f) {
            // With network "admob", platform "and", f = 2 and inter = 1 the name is
            // "admob_per_and_inter", stored at index 1 * 3 + 2 = 5.
            std::string name = network + "_" + fields[f] + "_" + platform + (inter ? "_inter" : "");
            std::string v = rt::formValue(vars, name).value_or("");
            out[static_cast<size_t>(inter * 3 + f)] = v == "undefined" ? "" : v;
        }
    }
    return out;
}

bool VideoRewardIDAdxOnly::apply(const std::string& body) {
    auto vars = rt::formDecode(body);
    if (!vars) return false;
    const rt::DeviceInfo& d = main_->runtime().application().device();
    std::string platform;
    if (d.manufacturer.find("iOS") != std::string::npos)
        platform = "ios";
    else if (d.os.find("Windows") == std::string::npos)
        platform = "and";
    // On Windows the platform stays empty and no network is set up, yet the answer counts as good:
    // false here would make answered() ask again.
    if (platform.empty() || !mediator_) return true;
    auto call = [&](const char* network, auto fn) {
        auto v = values(*vars, network, platform);
        (mediator_->*fn)(v[0], v[1], v[2], v[3], v[4], v[5]);
    };
    call("vungle", &VideoRewardsPlusAdxOnly::createVungle);
    call("maio", &VideoRewardsPlusAdxOnly::createMaio);
    call("nend", &VideoRewardsPlusAdxOnly::createNend);
    call("admob", &VideoRewardsPlusAdxOnly::createAdmob);
    call("adx", &VideoRewardsPlusAdxOnly::createAdx);
    return true;
}

void VideoRewardIDAdxOnly::answered(const std::string& r) {
    std::string body = AdRules::trim(r);
    if (body.empty()) {
        send_timer->reset();  // no networks this run, and no more asking
        return;
    }
    if (!apply(body)) {
        failed();
        return;
    }
    send_timer->reset();
}

void VideoRewardIDAdxOnly::failed() {
    dropRequest();
    if (main_ && main_->adChudanFlg() == 1) {
        send_timer->reset();
        chudanFlg = 1;
        return;
    }
    retryLater();
}

void VideoRewardIDAdxOnly::_fukki() {
    // Does nothing unless failed() held a retry back; clearing the flag first means a second call
    // schedules no second retry.
    if (chudanFlg != 1) return;
    chudanFlg = 0;
    retryLater();
}

}  // namespace urno
