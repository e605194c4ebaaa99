#pragma once
#include <string_view>

namespace urno::SaveKey {

// The keys of the "urno" store that the ad services below core/ write and
// core/ reads back. They sit here, beside the store that both build on, so
// the ads need nothing from core/; core/SaveKeys.h takes them in, so the
// game still finds every key in one place.
inline constexpr std::string_view pushYes = "pushYes";            // push registrar (int)
inline constexpr std::string_view pushComp = "pushComp";          // push registrar (int)
inline constexpr std::string_view install = "install";            // install report (int)
inline constexpr std::string_view interTimeNum = "interTimeNum";  // interstitial pacing (Number ms)

}  // namespace urno::SaveKey
