/*
 * Asks the server for the NG list through AdLookup, keeps the parsed answer in a local store and
 * hands it out as strings to the banners' link check in Ad::_onLocationChanging(). The constructor
 * sets the address and seeds an empty list before it sends the first request. Later answers
 * replace the stored list as a whole.
 */
#include "ads/AD_NG.h"

#include "ads/AdHost.h"

#include "ads/AdRules.h"
#include "runtime/app/Timer.h"
#include "runtime/display/Fields.h"
#include "store/MyFileObject.h"

namespace urno {

namespace {
constexpr size_t kMaxListBytes = 256 * 1024;
}

AD_NG::AD_NG(const std::string& domain, AdHost* main) : AdLookup(main->runtime(), "?", kMaxListBytes) {
    url = "http://" + domain + "/api_v1/ad_ng_list.php";
    so = MyFileObject::getLocal(main->runtime(), "ng_ad_string", &main->adRootClip());
    if (so && !so->data.get("ngArray").isArray()) so->data.set("ngArray", rt::Value::array());
    // Sent last, since send() reads the url set above.
    send();
}

AD_NG::~AD_NG() = default;

nlohmann::json AD_NG::fields() const {
    // Not printed: the store it reads the list from (the store prints itself).
    URNO_NOT_PRINTED(so);
    nlohmann::json list = nlohmann::json::array();
    for (auto& s : get_ng_list()) list.push_back(s);
    nlohmann::json j = URNO_FIELDS(url);
    j["ngArray"] = list;
    return j;
}

std::vector<std::string> AD_NG::get_ng_list() const {
    std::vector<std::string> out;
    if (!so) return out;
    rt::Value list = so->data.get("ngArray");
    for (size_t i = 0; i < list.length(); ++i)
        if (list.at(i).isString()) out.push_back(list.at(i).asString());
    return out;
}

void AD_NG::answered(const std::string& body) {
    send_timer->reset();  // an answer ends the retries, whatever it held
    // An answer that doesn't parse, or a missing store, leaves the earlier list as it was.
    if (auto list = AdRules::parseNgList(body); list && so) {
        rt::Value arr = rt::Value::array();
        for (auto& s : *list) arr.push(s);
        so->data.set("ngArray", arr);
    }
}

}  // namespace urno
