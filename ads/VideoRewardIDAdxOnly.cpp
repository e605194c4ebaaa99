#include "ads/AdRules.h"
#include "ads/VideoRewardIDAdxOnly.h"

#include "ads/AdHost.h"
#include "ads/VideoRewardsPlusAdxOnly.h"
#include "runtime/app/Application.h"
#include "runtime/app/Timer.h"
#include "runtime/net/Http.h"

namespace urno {

namespace {
constexpr size_t kMaxLookupBytes = 64 * 1024;
}

VideoRewardIDAdxOnly::VideoRewardIDAdxOnly(VideoRewardsPlusAdxOnly* mediator, AdHost* main)
    : mediator_(mediator), main_(main), alive_(std::make_shared<bool>(true)) {
    AdHost::Config c = main_ ? main_->adConfig() : AdHost::Config{};
    url = "http://" + c.domain + "/api_v1/get_reword_ver2.php?app_id=" + std::to_string(c.appID);
    timeout_timer = std::make_unique<rt::Timer>(10000, 1);
    send_timer = std::make_unique<rt::Timer>(15000, 0);
    timeoutH_ = timeout_timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { failed(); });
    sendH_ = send_timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { send(); });
    send();
}

VideoRewardIDAdxOnly::~VideoRewardIDAdxOnly() {
    *alive_ = false;
    if (request_) rt::Http::instance().cancel(request_);
}

std::array<std::string, 6> VideoRewardIDAdxOnly::values(const rt::FormVariables& vars, const std::string& network,
                                                       const std::string& platform) {
    std::array<std::string, 6> out;
    const char* fields[3] = {"key", "zone", "per"};
    for (int inter = 0; inter < 2; ++inter) {
        for (int f = 0; f < 3; ++f) {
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
    const rt::DeviceInfo& d = rt::Application::instance().device();
    std::string platform;
    if (d.manufacturer.find("iOS") != std::string::npos)
        platform = "ios";
    else if (d.os.find("Windows") == std::string::npos)
        platform = "and";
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

void VideoRewardIDAdxOnly::send() {
    if (request_) rt::Http::instance().cancel(request_);
    request_ = 0;
    rt::HttpRequest req(url + "&xram=" + std::to_string(AdRules::randomInt(1, 1000)));
    req.maxBodyBytes = kMaxLookupBytes;
    std::weak_ptr<bool> alive = alive_;
    try {
        request_ = rt::Http::instance().get(
            req, {nullptr,
                  [this, alive](const rt::HttpResponse& r) {
                      if (auto a = alive.lock(); !a || !*a) return;
                      request_ = 0;
                      timeout_timer->reset();
                      std::string body = AdRules::trim(r.body);
                      if (body.empty()) {
                          send_timer->reset(); // no networks this run, and no more asking
                          return;
                      }
                      if (!apply(body)) {
                          failed();
                          return;
                      }
                      send_timer->reset();
                  },
                  [this, alive](const std::string&) {
                      if (auto a = alive.lock(); !a || !*a) return;
                      request_ = 0;
                      failed();
                  }});
    } catch (const std::exception&) {
        failed();
        return;
    }
    timeout_timer->reset();
    timeout_timer->start();
}

void VideoRewardIDAdxOnly::failed() {
    if (request_) rt::Http::instance().cancel(request_);
    request_ = 0;
    timeout_timer->reset();
    if (main_ && main_->adChudanFlg() == 1) {
        send_timer->reset();
        chudanFlg = 1;
        return;
    }
    if (!send_timer->running()) send_timer->start();
}

void VideoRewardIDAdxOnly::_fukki() {
    if (chudanFlg != 1) return;
    chudanFlg = 0;
    if (!send_timer->running()) send_timer->start();
}

} // namespace urno
