#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"

namespace rt {
class RemoteNotifier;
class Runtime;
}  // namespace rt

class MyFileObject;  // the game's store (store/), in no namespace

namespace urno {

// Registers the device for remote notifications (iOS) and hands its token to
// the maker's push server. Inert when the application descriptor names no
// push environment; at most one subscription attempt a minute.
class PushRegistrarIOS {
public:
    PushRegistrarIOS(rt::Runtime& runtime, std::string app_id, std::string client_id, std::string domain,
                     std::shared_ptr<MyFileObject> so);
    ~PushRegistrarIOS();

    void _regist();

    std::string app_id, client_id;
    std::string domain;
    std::shared_ptr<MyFileObject> so;
    std::string apn_div;
    double regDate = 0;
    std::unique_ptr<rt::RemoteNotifier> remoteNotifier;

    nlohmann::json fields() const;

    // Platform reports (public for the tests).
    void _onToken(const std::string& token);

private:
    rt::Runtime& runtime_;
    rt::ListenerHandle tokenH_, notificationH_, statusH_;
    std::shared_ptr<bool> alive_;
};

}  // namespace urno
