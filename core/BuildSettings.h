#pragma once
#include <string>

namespace urno {

// The hosts and pages the game talks to: fixed when the game is built
// (CMake cache variables), overridable before start by the runner's
// `setting` and the program's --setting.
struct BuildSettings {
    static std::string domain();
    static std::string pushDomain();
    static std::string webHost();
    static std::string crossPromotion(int slot); // 0..4
    static std::string clickHostMarker();
};

} // namespace urno
