/*
 * Answers lookups of names, texts and prices from constant tables, by floor, by floor and slot, or
 * by main item index. Each getter checks its indices first and then copies the entry out, so the
 * caller owns the string it gets. Only the device price is computed, from a base price and the
 * number owned. The tables are parallel: one floor, slot or index must mean the same thing in each
 * of them and in the rate and multiplier arrays of the header.
 */
#include "core/GamePro.h"

#include <cmath>
#include <string_view>

namespace urno {

namespace {

// The table sizes come from the header's limits. If a limit grows, a table left short still
// compiles and its new entries read as empty text or 0; if a limit shrinks, the surplus entries
// stop the build.
constexpr int32_t kFloors = GamePro::FLOOR_NUM_MAX;
constexpr int32_t kSlots = GamePro::FLOOR_ITEM_MAX;
constexpr int32_t kMain = GamePro::MAIN_ITEM_MAX;

// Floor 9 is the glitched floor: its names are garbage on purpose and must
// stay byte for byte as they are (U+2026, U+FF88, U+300D).
constexpr std::array<std::string_view, kFloors> kFloorName{
    "あやしい洞窟のツボ", "草原のツボ",         "荒れた民家のツボ", "氷の神殿のツボ",   "城の牢屋のタル",
    "北の火山のツボ",     "どくのぬまのツボ",   "教会の棺桶",       "黄金の部屋の宝箱", "?o?OPx?\u2026\uFF88\u300D@@",
    "宿屋のたんす",       "さいはての地のツボ", "天空のツボ",       "魔王の城のツボ"};

// Kept as a table of its own because the long names do not share one ending: floor 4 drops タル,
// floor 7 is 教会 against 教会の棺桶, and floor 9 loses only its "@@".
constexpr std::array<std::string_view, kFloors> kFloorNameShort{
    "あやしい洞窟", "草原",         "荒れた民家", "氷の神殿",   "城の牢屋",
    "北の火山",     "どくのぬま",   "教会",       "黄金の部屋", "?o?OPx?\u2026\uFF88\u300D",
    "宿屋",         "さいはての地", "天空",       "魔王の城"};

// The price of a floor's device when none is owned; getSouchiPrice raises it from there.
constexpr std::array<double, kFloors> kSouchiBasePrice{
    15,      100,       400,        2500,        12000,         55000,          250000,
    1777777, 133333333, 4400000000, 78000000000, 1560000000000, 62400000000000, 5000000000000000};

// Floor 2, slot 0 keeps its trailing blank.
constexpr std::array<std::array<std::string_view, kSlots>, kFloors> kFloorItemName{{
    {"たいまつ", "つるはし", "こんぼう"},
    {"やくそう", "満月草", "たびびとのふく"},
    {"せかいちず ", "腐った肉", "てつかぶと"},
    {"ホットココア", "イエティ", "プラチナシールド"},
    {"ろうやのカギ", "牢屋の門番", "はがねのつるぎ"},
    {"やけどなおし", "ドラゴン", "ほのおのマント"},
    {"どくけしそう", "呪文", "ゾンビヘルム"},
    {"聖水", "十字架", "聖なるゆびわ"},
    {"金の延べ棒", "宝箱の鍵", "黄金のよろい"},
    {"不思議な木の実", "くちぶえ", "呪いの盾"},
    {"ぼろのベッド", "お手伝いメイド", "馬糞"},
    {"職人のバンダナ", "青きツバサ", "かがみ"},
    {"わたあめ", "あおいとり", "たいよう"},
    {"トラバサミ", "魔王の剣", "最後の扉"},
}};

// 40000000000000000000 is past any 64-bit integer: every price is a double.
constexpr std::array<std::array<double, kSlots>, kFloors> kFloorItemPrice{{
    {150, 15000, 15000000},
    {1000, 100000, 100000000},
    {4000, 400000, 400000000},
    {25000, 2500000, 2500000000},
    {120000, 12000000, 12000000000},
    {550000, 55000000, 55000000000},
    {2500000, 250000000, 250000000000},
    {17777770, 1777777000, 800000000000},
    {1333333330, 133333333000, 4000000000000},
    {44000000000, 2500000000000, 10000000000000},
    {780000000000, 38000000000000, 100000000000000},
    {15600000000000, 312000000000000, 12480000000000000},
    {624000000000000, 12480000000000000, 499200000000000000},
    {50000000000000000, 1000000000000000000, 40000000000000000000.0},
}};

// One short sentence each, 6 to 21 characters; the last door asks instead.
constexpr std::array<std::array<std::string_view, kSlots>, kFloors> kFloorItemText{{
    {"くらい洞窟をあかるく照らす。", "かたい岩もサクサクほれる。", "ツボをたたくのにちょうどいい。"},
    {"すこしだけ元気がでる草。", "満月の夜にだけ咲くふしぎな草。", "旅のはじまりにぴったりの服。"},
    {"まだ見ぬ土地がえがかれている。", "食べたらおなかをこわしそうだ。", "ずっしり重いてつのかぶと。"},
    {"こごえた体がぽかぽかになる。", "雪山から来たちからもち。", "冷気もはじく白銀のたて。"},
    {"どの牢屋でもあけられるカギ。", "ねむそうだがまじめにはたらく。", "よくきれる、たのもしいつるぎ。"},
    {"あついツボもこわくない。", "火山のぬしが手をかしてくれる。", "溶岩の上でもへっちゃらだ。"},
    {"ぬまの毒もこれでひとあんしん。", "となえるとツボがふるえだす。", "かぶるとちょっとだけくさい。"},
    {"まものがよりつかなくなる水。", "棺桶のまえでいのりをささげよう。", "神のご加護がやどるゆびわ。"},
    {"ずしりと重い、まばゆい金。", "黄金の宝箱をひらく鍵。", "まぶしすぎて前が見えない。"},
    {"食べるとせかいがバグりだす。", "ピーッと吹くとなにかがくる。", "はずせないが、とてもかたい。"},
    {"ぎしぎし鳴るがよくねむれる。", "たんすの中までぴかぴかにする。", "なぜか宿屋の前におちていた。"},
    {"まくと腕がさえわたる。", "さいはてまでひとっとびだ。", "まことのすがたをうつしだす。"},
    {"雲からつくったあまいおかし。", "しあわせをはこぶ天空のとり。", "天空をてらす大きなひかり。"},
    {"魔王の城のわなをぎゃくにつかう。", "やみのちからがやどる剣。", "この扉のむこうにはなにがある？"},
}};

constexpr std::array<std::string_view, kMain> kMainItemName{"民家のツボ", "酒場のツボ", "商人のツボ", "王さまのツボ"};

constexpr std::array<std::string_view, kMain> kMainItemText{
    "どこの家にもあるふつうのツボ。すこしお金が入っている。", "酔っぱらいのチップがたっぷりたまったツボ。",
    "商人がへそくりをかくしたツボ。中身はずっしり。", "王さまの宝がつまった特別なツボ。わるのは気がひける。"};

// The last price, 5000000000, does not fit in 32 bits, so these are doubles like the floor prices.
constexpr std::array<double, kMain> kMainItemPrice{5000, 500000, 50000000, 5000000000};

// Both ends are tested because the index is signed and std::array's [] checks nothing: a negative
// value would turn into a huge offset. With 14 floors, 13 passes and 14 does not.
constexpr bool inFloor(int32_t f) {
    return f >= 0 && f < kFloors;
}
constexpr bool inSlot(int32_t s) {
    return s >= 0 && s < kSlots;
}
constexpr bool inMain(int32_t i) {
    return i >= 0 && i < kMain;
}

}  // namespace

std::string GamePro::getFloorName(int32_t floor) {
    return inFloor(floor) ? std::string(kFloorName[floor]) : std::string();
}

std::string GamePro::getFloorNameShort(int32_t floor) {
    return inFloor(floor) ? std::string(kFloorNameShort[floor]) : std::string();
}

// The price rises by 15% for each device already owned: floor 0 costs 15 with none, 17.25 with one
// and about 19.84 with two. A negative count skips the loop and gives the base price.
double GamePro::getSouchiPrice(int32_t floor, int32_t owned) {
    if (!inFloor(floor)) return 0;
    // One multiplication after the other, as the game always did: a single
    // pow() differs in the last digits. Once the price has overflowed it
    // stays infinite, so the loop may stop there.
    double price = kSouchiBasePrice[floor];
    // The finite test also bounds the work: even the cheapest floor overflows after some 5060
    // steps, however large the count is.
    for (int32_t i = 0; i < owned && std::isfinite(price); ++i) price *= 1.15;
    return price;
}

double GamePro::getFloorItemPrice(int32_t floor, int32_t slot) {
    // No price in the table is 0, so a 0 here means that the floor or the slot was out of range. A
    // caller that charges this price must rule that out first, or the item would look free.
    return inFloor(floor) && inSlot(slot) ? kFloorItemPrice[floor][slot] : 0;
}

std::string GamePro::getFloorItemName(int32_t floor, int32_t slot) {
    return inFloor(floor) && inSlot(slot) ? std::string(kFloorItemName[floor][slot]) : std::string();
}

std::string GamePro::getFloorItemText(int32_t floor, int32_t slot) {
    return inFloor(floor) && inSlot(slot) ? std::string(kFloorItemText[floor][slot]) : std::string();
}

std::string GamePro::getMainItemName(int32_t index) {
    return inMain(index) ? std::string(kMainItemName[index]) : std::string();
}

std::string GamePro::getMainItemText(int32_t index) {
    return inMain(index) ? std::string(kMainItemText[index]) : std::string();
}

double GamePro::getMainItemPrice(int32_t index) {
    // As with the floor items, 0 marks a bad index and is not a real price.
    return inMain(index) ? kMainItemPrice[index] : 0;
}

}  // namespace urno
