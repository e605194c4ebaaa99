#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Event.h"

namespace rt {

class Runtime;

// Reports of the remote-notification facility.
struct RemoteNotificationEvent : Event {
    static constexpr const char* TOKEN = "token";                // tokenId: the device token
    static constexpr const char* NOTIFICATION = "notification";  // data: the payload
    static constexpr const char* STATUS = "status";              // code, level
    RemoteNotificationEvent(std::string type, std::string tokenId = {}, std::string data = {})
        : Event(std::move(type)), tokenId(std::move(tokenId)), data(std::move(data)) {}
    std::string tokenId;
    std::string data;
    std::string code, level;
};

struct RemoteNotifierSubscribeOptions {
    std::vector<std::string> notificationStyles;  // empty: every supported style
};

// Remote notifications (iOS only). There is no push service on this
// machine: on a device that says it is iOS, subscribing delivers a token
// report at the next frame boundary, the token coming from the setting
// `push_token`. Elsewhere nothing is supported and subscribing does nothing.
class RemoteNotifier : public EventDispatcher {
public:
    explicit RemoteNotifier(Runtime& runtime);
    ~RemoteNotifier() override;

    bool isSupported() const;
    // "alert", "badge", "sound" on iOS; empty elsewhere.
    std::vector<std::string> supportedNotificationStyles() const;
    void subscribe(const RemoteNotifierSubscribeOptions& options);
    void unsubscribe();

    // The token used when the setting gives none.
    static constexpr const char* kDefaultToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

private:
    Runtime& runtime_;
    std::shared_ptr<bool> alive_;
};

}  // namespace rt
