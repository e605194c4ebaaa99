#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

// A number of gold that rises from where it was set and fades out. The
// kinds differ in their art, in how long they stay opaque and how fast they
// rise, and in where they rest when done.
class NumEffectBase : public rt::MovieClip {
public:
    std::shared_ptr<rt::TextField> num_text;
    int32_t stat = 0;
    int32_t cnt = 0;

    void _set(int32_t posX, int32_t posY, int32_t num);
    virtual void _del();
    void play_loop();
    bool _isActive() const { return stat != 0; }

    nlohmann::json fields() const override {
        // Not printed: the number's text field: the picture shows it; opaqueCnt_ and rise_ are left out so recorded
        // outputs stay as they are.
        URNO_NOT_PRINTED(num_text, opaqueCnt_, rise_);
        return URNO_FIELDS(stat, cnt);
    }

protected:
    // Fully opaque while cnt <= opaqueCnt, rising `rise` units a frame.
    NumEffectBase(const rt::Symbols& symbols, const std::string& symbol, int32_t opaqueCnt, double rise);

private:
    int32_t opaqueCnt_;
    double rise_;
};

}  // namespace urno
