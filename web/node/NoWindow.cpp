// The runner under node has no window: only --headless runs. The game in a
// page is the other program of this build (web/main.cpp).
#include <stdexcept>

#include "app/WindowHost.h"

namespace rt {
class SdlHost {};
}  // namespace rt

namespace urno {

WindowHost::WindowHost(rt::Runtime& runtime, const Options&) : runtime_(runtime) {
    throw std::runtime_error("this build has no window: run a script with --headless, or open the page");
}
WindowHost::~WindowHost() = default;
int WindowHost::run() {
    return 1;
}
void WindowHost::presentPaced() {}
void WindowHost::tellPlayer(const std::string&) {}

}  // namespace urno
