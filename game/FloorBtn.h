#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"

namespace urno {

// The invisible tap area over a floor row; the game screen handles its
// touches (a tap opens the floor's popup, a drag scrolls the list).
class FloorBtn : public rt::MovieClip {
public:
    explicit FloorBtn(const rt::Symbols& symbols, int32_t myNumber = -1);
    int32_t myNumber;
    int32_t getNumber() const { return myNumber < 0 ? -1 : myNumber; }

    std::string className() const override { return "FloorBtn"; }
    nlohmann::json fields() const override { return URNO_FIELDS(myNumber); }
};

}  // namespace urno
