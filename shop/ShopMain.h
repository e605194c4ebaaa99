#pragma once
#include "runtime/display/MovieClip.h"

namespace urno {

// The head of the shop's column: the counter with the four main items
// (`item_icon0`..`item_icon3`), `review_btn`, `line_btn` and `shop_logo`.
// The screen drives all of it; the class only binds the layout.
class ShopMain : public rt::MovieClip {
public:
    explicit ShopMain(const rt::Symbols& symbols) : rt::MovieClip(symbols, "ShopMain") {}
    std::string className() const override { return "ShopMain"; }
};

}  // namespace urno
