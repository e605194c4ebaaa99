/*
 * Registers the device for push messages in two stages. _regist asks the notifier to subscribe,
 * and the token arrives later as an event, which _onToken sends to the push host together with the
 * ids and the environment. The store keeps both results: pushYes once a token has come, pushComp
 * once the host has answered 200. Without an environment in the descriptor there is no notifier
 * and neither stage runs.
 */
#include "ads/PushRegistrarIOS.h"

#include "ads/AdRules.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Fields.h"
#include "runtime/net/Http.h"
#include "runtime/push/RemoteNotifier.h"
#include "store/MyFileObject.h"
#include "store/SharedKeys.h"

namespace urno {

PushRegistrarIOS::PushRegistrarIOS(rt::Runtime& runtime, std::string appId, std::string clientId, std::string host,
                                   std::shared_ptr<MyFileObject> store)
    : app_id(std::move(appId)),
      client_id(std::move(clientId)),
      domain(std::move(host)),
      so(std::move(store)),
      runtime_(runtime),
      alive_(std::make_shared<bool>(true)) {
    apn_div = AdRules::pushEnvironment(runtime_.application().device().descriptor);
    if (apn_div.empty()) return;  // no environment: every _regist does nothing
    remoteNotifier = std::make_unique<rt::RemoteNotifier>(runtime_);
    tokenH_ = remoteNotifier->addEventListener(rt::RemoteNotificationEvent::TOKEN, [this](rt::Event& e) {
        _onToken(static_cast<rt::RemoteNotificationEvent&>(e).tokenId);
    });
    // Notifications and status reports while the game runs change nothing.
    notificationH_ = remoteNotifier->addEventListener(rt::RemoteNotificationEvent::NOTIFICATION, [](rt::Event&) {});
    statusH_ = remoteNotifier->addEventListener(rt::RemoteNotificationEvent::STATUS, [](rt::Event&) {});
}

PushRegistrarIOS::~PushRegistrarIOS() {
    *alive_ = false;
}

nlohmann::json PushRegistrarIOS::fields() const {
    // Not printed: the store, the runtime, listener handles and the token its callbacks check to see it is still alive.
    URNO_NOT_PRINTED(so, runtime_, tokenH_, notificationH_, statusH_, alive_);
    nlohmann::json j = URNO_FIELDS(app_id, client_id, domain, apn_div, regDate);
    j["remoteNotifier"] = remoteNotifier != nullptr;
    return j;
}

void PushRegistrarIOS::_regist() {
    if (!remoteNotifier) return;
    double now = AdRules::wholeSeconds(runtime_.application().wallMs());
    // Attempts closer than 60 seconds are dropped: after one at 1000, a call at 1059 returns and
    // one at 1060 goes on.
    if (now - regDate < 60) return;
    // Set before the styles are checked, so an attempt that cannot subscribe also starts the 60
    // seconds.
    regDate = now;
    rt::RemoteNotifierSubscribeOptions options;
    // An empty style list means there is nothing to subscribe to, and no token will follow from
    // this call.
    if (!remoteNotifier->supportedNotificationStyles().empty()) remoteNotifier->subscribe(options);
}

void PushRegistrarIOS::_onToken(const std::string& token) {
    if (so) {
        // Saved before the request, so pushYes holds even if the host cannot be reached.
        so->data.set(SaveKey::pushYes, 1);
        so->flush();
    }
    rt::HttpRequest req(
        "http://" + domain + "/APN/regist.php",
        {{"registration_id", token}, {"app_id", app_id}, {"client_id", client_id}, {"apn_div", apn_div}});
    std::weak_ptr<bool> alive = alive_;
    // The answer may come after this object is gone. Its callback therefore uses only a weak
    // reference to the store, which neither keeps the store alive nor touches it once it is
    // released.
    std::weak_ptr<MyFileObject> store = so;
    try {
        runtime_.http().get(req, {[store](int status) {
                                      // Any other status leaves pushComp as it was.
                                      if (status != 200) return;
                                      if (auto s = store.lock()) {
                                          s->data.set(SaveKey::pushComp, 1);
                                          s->flush();
                                      }
                                  },
                                  nullptr, nullptr});
    } catch (const std::exception&) {
        // A push host that is no web address: nothing is sent, pushComp stays 0.
    }
}

}  // namespace urno
