#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"

namespace urno {

// The field's background: two copies of one picture side by side, so the
// fever stage can scroll it sideways without end. It takes the steering
// finger during a fever time.
class Haikei : public rt::MovieClip {
public:
    static constexpr int32_t STAGE_WIDTH = 640;
    static constexpr int32_t STAGE_HEIGHT = 960;
    static constexpr double START_X = -100;  // copy 0's rest position

    explicit Haikei(const rt::Symbols& symbols);

    std::array<std::shared_ptr<rt::Bitmap>, 2> haikeiArray;

    void setBossMode();
    void scrollX(int32_t moveX);
    void scrollY(int32_t moveY);
    void _reset();

    std::string className() const override { return "Haikei"; }
    nlohmann::json fields() const override;

private:
    void setPicture(const std::string& name);
};

}  // namespace urno
