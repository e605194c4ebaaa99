#pragma once
// The banners the shop and the data screen show, reached through Main's ad
// objects (ad_fotter, ad_300_250, ad_600_500, ad_appJisha). Each call does
// nothing while Main carries no such object, so the screens keep their call
// sites whether or not the ads are part of the program.
#include <cstdint>

#include "ads/Ad.h"
#include "ads/Appjisha.h"

namespace urno::sceneads {

template <class M>
void startFooter(M& m) {
    if constexpr (requires { m.ad_fotter; })
        if (m.ad_fotter) m.ad_fotter->_start();
}

// The footer, the 300 x 250 and the 600 x 500 banners.
template <class M>
void stopAll(M& m) {
    if constexpr (requires { m.ad_fotter; })
        if (m.ad_fotter) m.ad_fotter->_stop();
    if constexpr (requires { m.ad_300_250; })
        if (m.ad_300_250) m.ad_300_250->_stop();
    if constexpr (requires { m.ad_600_500; })
        if (m.ad_600_500) m.ad_600_500->_stop();
}

// The rectangle banner in a rectangle of stage units, reloading every
// `reloadSec` seconds.
template <class M>
void startRectangle(M& m, int32_t x, int32_t y, int32_t w, int32_t h, int32_t reloadSec) {
    if constexpr (requires { m.ad_300_250; })
        if (m.ad_300_250) {
            m.ad_300_250->_set(x, y, w, h, reloadSec);
            m.ad_300_250->_start();
        }
}

// The in-house promotion page.
template <class M>
void startAppJisha(M& m) {
    if constexpr (requires { m.ad_appJisha; })
        if (m.ad_appJisha) m.ad_appJisha->_start();
}

}  // namespace urno::sceneads
