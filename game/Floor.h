#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

class GameScene;
class Souchi;
class FloorYushaMC;
class CoinEffect;

// One floor row under the pot field: its background, up to 27 devices in
// three rows of nine, up to five heroes smashing them, rising coins, and the
// two info lines. A closed floor is covered by a gate that opens with a short
// animation when its first device is bought.
class Floor : public rt::MovieClip {
public:
    Floor(const rt::Symbols& symbols, GameScene* parentMC, int32_t myNumber);
    ~Floor() override;

    static constexpr int32_t SOUCHI_Y_NUM = 3, SOUCHI_X_NUM = 9;
    static constexpr int32_t SOUCHI_NUM = 27;
    static constexpr int32_t KANKAKU_WIDTH = 70, KANKAKU_HEIGHT = 45;
    static constexpr int32_t SOUCHI_STD_X = 70, SOUCHI_STD_Y = 70;
    static constexpr int32_t YUSHA_NUM = 5;
    static constexpr int32_t COIN_EFF_NUM = 20;
    static constexpr int32_t OPEN_ANIME_CNT_MAX = 3;

    // Where device k stands in the row (columns fill bottom-up, left to right).
    struct Pos {
        int32_t x, y;
    };
    static Pos souchiPos(int32_t k);
    // Heroes that `dispSouchiNum` drawn devices call for: 0, then one per five.
    static int32_t yushaNumFor(int32_t dispSouchiNum);
    // The sound a smash makes on floor index `floor`.
    static const char* smashSound(int32_t floor);

    int32_t myNumber;
    int32_t openedFlg = 0;
    int32_t floorLv = 0;
    int32_t dispSouchiNum = 0;
    int32_t openAnimeFlg = 0, openAnimeCnt = 0, closedBMCnt = 0;

    std::vector<std::shared_ptr<Souchi>> souchiArray;
    std::vector<std::shared_ptr<FloorYushaMC>> yushaArray;
    std::vector<std::shared_ptr<CoinEffect>> coinEffArray;
    std::vector<rt::DisplayObject*> sortArray;
    std::shared_ptr<rt::Bitmap> haikeiBM, closedBM;
    std::vector<std::shared_ptr<rt::BitmapData>> openAnimeBDArray;

    std::shared_ptr<rt::TextField> num_text, info_text1, info_text2;
    rt::DisplayObjectPtr info_bar, info_bar2;

    void _open();
    void firstOpen();
    void setFloorLv(int32_t lv);
    void dispSouchi();
    void reloadInfo();
    void play_loop();
    void dispYusha();
    void kakusuYusha();
    bool breakSouchi(int32_t index);
    void setCoinEffect(int32_t posX, int32_t posY);
    int32_t getCoinEffectIndex() const;

    std::string className() const override { return "Floor"; }
    nlohmann::json fields() const override;

private:
    void addBackground();
    void addDevices();
    void addHeroes();
    void addCoinPool();
    void addGateAndInfo();
    void advanceOpenAnime();

    GameScene* parentMC_;
};

}  // namespace urno
