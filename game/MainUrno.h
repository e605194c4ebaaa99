#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class CharaField;

// A pot of the fever stage: whole until a hero touches it, then broken.
// The pictures are shared by the whole pool (one list per state, by kind).
class MainUrno : public rt::MovieClip {
public:
    using Pictures = std::vector<std::shared_ptr<rt::BitmapData>>;
    MainUrno(const rt::Symbols& symbols, CharaField* parentMC, int32_t myNumber, const Pictures* bitmapDataArray,
             const Pictures* bitmapDataArray2);

    CharaField* parentMC;
    int32_t myNumber;
    int32_t stat = 0;  // 0 inactive, 1 whole, 2 broken
    int32_t typeNo = 0;

    void _set(int32_t typeNo);
    void _crash();
    void _del();
    bool _isActive() const { return stat != 0; }
    int32_t getType() const { return typeNo; }

    std::string className() const override { return "MainUrno"; }
    nlohmann::json fields() const override;

private:
    void show(const Pictures* pics);
    const Pictures* whole_;
    const Pictures* broken_;
    std::shared_ptr<rt::Bitmap> bmp_;
};

}  // namespace urno
