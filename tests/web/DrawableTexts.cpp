// urno-drawable-texts: the texts the game can draw, for the check that the
// page's font subset holds every character of them. The library's texts,
// and the texts the code builds at run time from numbers, at the ends of
// their ranges (the code's own literal texts are read from the sources by
// the subset tool).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GamePro.h"
#include "core/MyUtil.h"
#include "game/AwayBanner.h"
#include "game/FeverTime.h"
#include "game/ResultPop.h"
#include "runtime/library/Library.h"
#include "shop/ShopPro.h"

int main() {
    using namespace urno;
    try {
        rt::Library art;
        art.load(rt::Library::defaultDir());
        std::set<std::string> library, built;
        for (const auto& [name, clip] : art.clips())
            for (const auto& frame : clip.frames)
                for (const auto& p : frame.placements)
                    if (p.kind == rt::Placement::Kind::Text && !p.text.empty()) library.insert(p.text);

        const double inf = std::numeric_limits<double>::infinity();
        const double gold[] = {0,    0.5,  1,       999,     1e3, 123456789, 1e15,     9007199254740993.0,
                               1e20, 1e21, 1.5e100, DBL_MAX, inf, -1,        -DBL_MAX, std::nan("")};
        const int32_t counts[] = {0, 1, 999, 1000, 123456, INT32_MAX, -1, INT32_MIN};
        for (double g : gold) {
            built.insert(MyUtil::moneyText(g));
            built.insert(MyUtil::mpsText(g));
            built.insert(MyUtil::feverGainText(g));
            built.insert(ResultPop::totalText(g));
            built.insert(ResultPop::shikiText(MyUtil::goldDigits(g), g));
            built.insert(AwayBanner::awayText(g));
            built.insert(AwayBanner::awayText(g * 1000));
        }
        // The fever's clock: from its start to the longest it runs, and a minute past the hour.
        for (double ms : {0.0, 999.0, 1000.0, 59999.0, 60000.0, 3599999.0, 3660000.0})
            built.insert(FeverTime::TimeGetTimeString(ms));
        for (int32_t n : counts) {
            built.insert(MyUtil::koText(n));
            built.insert(MyUtil::kaiText(n));
            built.insert(ShopPro::chLvText(n));
            built.insert(ResultPop::countLine(n, n));
            built.insert(std::to_string(n));
        }
        for (int32_t f = 0; f < GamePro::FLOOR_NUM_MAX; ++f) {
            built.insert(ShopPro::getShougou(f));
            for (int32_t i = 0; i < GamePro::FLOOR_ITEM_MAX; ++i)
                for (bool shown : {false, true}) built.insert(ShopPro::floorItemInfoText(f, i, shown));
        }
        for (int32_t i = 0; i < GamePro::MAIN_ITEM_MAX; ++i)
            for (bool shown : {false, true}) built.insert(ShopPro::mainItemInfoText(i, shown));
        nlohmann::json out = {{"library", library}, {"built", built}};
        std::cout << out.dump() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "urno-drawable-texts: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
