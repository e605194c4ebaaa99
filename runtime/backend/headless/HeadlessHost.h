#pragma once
#include "runtime/app/Host.h"

namespace rt {

// No window, no sound card, no browser: text drawn in software, a silent
// mixer on virtual time (HeadlessBackend), frames that are only ever
// captured, and addresses that go nowhere (the runner records them).
class HeadlessHost : public Host {
public:
    void install(Runtime& runtime) override;
    void present(Stage&) override {}
    void openUrl(const std::string&) override {}
};

}  // namespace rt
