#include "ads/AD_NG.h"

#include "ads/AdRules.h"
#include "runtime/app/Timer.h"
#include "runtime/net/Http.h"
#include "store/MyFileObject.h"

namespace urno {

namespace {
constexpr size_t kMaxListBytes = 256 * 1024;
}

AD_NG::AD_NG(const std::string& domain, AdHost*) : alive_(std::make_shared<bool>(true)) {
    url = "http://" + domain + "/api_v1/ad_ng_list.php";
    so = MyFileObject::getLocal("ng_ad_string");
    if (so && !so->data.get("ngArray").isArray()) so->data.set("ngArray", rt::Value::array());
    timeout_timer = std::make_unique<rt::Timer>(10000, 1);
    send_timer = std::make_unique<rt::Timer>(15000, 0);
    timeoutH_ = timeout_timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { failed(); });
    sendH_ = send_timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { send(); });
    send();
}

AD_NG::~AD_NG() {
    *alive_ = false;
    if (request_) rt::Http::instance().cancel(request_);
}

nlohmann::json AD_NG::fields() const {
    nlohmann::json list = nlohmann::json::array();
    for (auto& s : get_ng_list()) list.push_back(s);
    return {{"url", url}, {"ngArray", list}};
}

std::vector<std::string> AD_NG::get_ng_list() const {
    std::vector<std::string> out;
    if (!so) return out;
    rt::Value list = so->data.get("ngArray");
    for (size_t i = 0; i < list.length(); ++i)
        if (list.at(i).isString()) out.push_back(list.at(i).asString());
    return out;
}

void AD_NG::send() {
    if (request_) rt::Http::instance().cancel(request_);
    request_ = 0;
    rt::HttpRequest req(url + "?xram=" + std::to_string(AdRules::randomInt(1, 1000)));
    req.maxBodyBytes = kMaxListBytes;
    std::weak_ptr<bool> alive = alive_;
    try {
        request_ = rt::Http::instance().get(
            req, {nullptr,
                  [this, alive](const rt::HttpResponse& r) {
                      if (auto a = alive.lock(); !a || !*a) return;
                      request_ = 0;
                      timeout_timer->reset();
                      send_timer->reset(); // an answer ends the retries, whatever it held
                      if (auto list = AdRules::parseNgList(r.body); list && so) {
                          rt::Value arr = rt::Value::array();
                          for (auto& s : *list) arr.push(s);
                          so->data.set("ngArray", arr);
                      }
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

void AD_NG::failed() {
    if (request_) rt::Http::instance().cancel(request_);
    request_ = 0;
    timeout_timer->reset();
    if (!send_timer->running()) send_timer->start();
}

} // namespace urno
