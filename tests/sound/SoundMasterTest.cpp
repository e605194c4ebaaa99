/*
 * Checks the game's sound catalogue: what SoundMaster registers from it and how the sounds behave
 * when played by name. Each test that plays or reads registered sounds builds a SoundMaster with
 * the fixture as its host, then looks into the manager it owns through its sm member. The
 * catalogue is also read directly as a static table, which needs no master. All assets are
 * generated clips, so names, volumes, loops and offsets are tested here, not the real recordings.
 */
#include "sound/SoundMaster.h"

#include <set>

#include "SoundFixture.h"

namespace {

class SoundMasterTest : public SoundFixture {
protected:
    // The base SetUp comes first because asset() writes into the directory it creates. Several
    // names share an asset, so the hasSound check keeps a shared one from being written and added
    // again.
    void SetUp() override {
        SoundFixture::SetUp();
        // Every class of the catalogue, as a one-second placeholder.
        for (const auto& e : urno::SoundMaster::kCatalogue)
            if (!library.hasSound(e.asset)) asset(e.asset, 1000);
    }
    // The fixture's own sm stays empty in these tests. Calling engine() as well would build a
    // second manager beside the master's. The log hook is set after construction, so log holds
    // only what happens from then on.
    std::unique_ptr<urno::SoundMaster> master() {
        auto m = std::make_unique<urno::SoundMaster>(*this);
        m->sm->setLogHook([this](const nlohmann::json& e) { log.push_back(e); });
        return m;
    }
};

TEST_F(SoundMasterTest, RegistersTheCatalogueInItsOrder) {
    auto m = master();
    std::vector<std::string> se, bgm;
    for (const auto& [name, s] : m->sm->mySoundSEArr) se.push_back(name);
    for (const auto& [name, s] : m->sm->mySoundBGMArr) bgm.push_back(name);
    // 41 SEs and 4 BGMs make 45 names on 37 assets, since names such as coinSound1vol30 and
    // coinSound1vol70 differ only in volume. A new catalogue row changes these counts.
    EXPECT_EQ(se.size(), 41u);
    EXPECT_EQ(bgm, (std::vector<std::string>{"main1Sound", "main2Sound", "main3Sound", "main4Sound"}));
    EXPECT_EQ(se.front(), "clickSound");
    EXPECT_EQ(se.back(), "jinariSound");
    std::set<std::string> assets;
    for (const auto& e : urno::SoundMaster::kCatalogue) assets.insert(e.asset);
    EXPECT_EQ(assets.size(), 37u);
}

// Columns: name, asset, loops, volume, start offset.
TEST_F(SoundMasterTest, RowsThatMatter) {
    struct Row {
        const char* name;
        const char* asset;
        int loops;
        double volume;
        double start;
        bool bgm;
    };
    const Row rows[] = {
        {"clickSound", "ClickSound", 1, 1.0, 0, false},
        {"buySound", "BuySound", 1, 1.5, 0, false},
        {"countSound", "CountSound", 1, 0.5, 0, false},
        {"coinSound1vol30", "CoinSound", 1, 0.3, 0, false},
        {"coinSound1vol70", "CoinSound", 1, 0.7, 0, false},
        {"coinSound1vol100", "CoinSound", 1, 0.7, 0, false},  // the exception
        {"coinSound4vol150", "CoinSound4", 1, 1.5, 0, false},
        {"hitSound", "HitSound0", 1, 0.7, 0, false},
        {"crashSoundvol100", "CrashSound0", 1, 1.0, 0, false},
        {"e5Sound", "E5Sound", 1, 1.0, 0, false},
        {"jinariSound", "E5Sound", 30000, 1.0, 0, false},
        {"main1Sound", "Main1Sound", 30000, 0.7, 0, true},
        {"main3Sound", "Main3Sound", 30000, 0.7, 20, true},
    };
    auto m = master();
    for (const auto& r : rows) {
        // Taken by reference, so that the pointer from get() refers to the master's own entry and
        // not to one in a copy.
        auto& table = r.bgm ? m->sm->mySoundBGMArr : m->sm->mySoundSEArr;
        const urno::MySound* s = table.get(r.name);
        ASSERT_NE(s, nullptr) << r.name;
        EXPECT_EQ(s->SoundClass, r.asset) << r.name;
        EXPECT_EQ(s->loops, r.loops) << r.name;
        EXPECT_EQ(s->defVol, r.volume) << r.name;
        EXPECT_EQ(s->startTime, r.start) << r.name;
    }
}

TEST_F(SoundMasterTest, TheNumberedNamesCarryTheirVolume) {
    for (const auto& e : urno::SoundMaster::kCatalogue) {
        std::string name = e.name;
        auto at = name.rfind("vol");
        if (at == std::string::npos || name == "coinSound1vol100") continue;
        // The digits after the last "vol" are hundredths: "coinSound1vol30" gives 30 / 100.0 =
        // 0.3. The excepted name is registered at 0.7 instead of 1.0.
        EXPECT_DOUBLE_EQ(e.volume, std::stoi(name.substr(at + 3)) / 100.0) << name;
    }
}

TEST_F(SoundMasterTest, WithSoundNgEverythingIsSilentFromTheFirstFrame) {
    // Set before the master is built, so that the saved setting is already there for anything read
    // during construction.
    soundNg = true;
    auto m = master();
    m->playBGM("main1Sound");
    m->playSE("clickSound");
    EXPECT_EQ(volumeOf(*m->sm->mySoundBGMArr.get("main1Sound")), 0);
    EXPECT_EQ(volumeOf(*m->sm->mySoundSEArr.get("clickSound")), 0);
    // The sounds do start, and are logged, but at volume 0. That is why switching the volume on
    // below makes the running BGM audible at 0.7 without another play.
    EXPECT_EQ(log[0]["volume"], 0.0);
    m->volOnBGM();
    m->volOnSE();
    EXPECT_EQ(volumeOf(*m->sm->mySoundBGMArr.get("main1Sound")), 0.7);
}

TEST_F(SoundMasterTest, WithoutSoundNgSoundsPlayAtTheirVolume) {
    auto m = master();
    m->playSE("coinSound1vol70");
    m->playSE("coinSound1vol100");
    // Both are registered at 0.7, whatever the second name says.
    EXPECT_EQ(volumeOf(*m->sm->mySoundSEArr.get("coinSound1vol70")),
              volumeOf(*m->sm->mySoundSEArr.get("coinSound1vol100")));
}

TEST_F(SoundMasterTest, JinariLoopsWhereE5PlaysOnce) {
    auto m = master();
    m->playSE("e5Sound");
    m->playSE("jinariSound");
    // 120 frames are 5000 ms, or five plays of the one-second placeholder. Both names use the same
    // asset, so only their loop counts, 1 and 30000, make the difference.
    frame(24 * 5);
    EXPECT_EQ(m->sm->mySoundSEArr.get("e5Sound")->playFlg, 0);
    EXPECT_EQ(m->sm->mySoundSEArr.get("jinariSound")->playFlg, 1);
    // Five plays may just fit, but the last can end a frame late, so four are enough.
    EXPECT_GE(m->sm->mySoundSEArr.get("jinariSound")->loop_cnt, 4);
    m->stopSE("jinariSound");
    EXPECT_EQ(kinds().back(), "se-stop jinariSound");
}

TEST_F(SoundMasterTest, UnknownNamesPlayNothing) {
    auto m = master();
    m->playSE("noSuchSound");
    m->playBGM("noSuchSound");
    m->stopSE("noSuchSound");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_F(SoundMasterTest, ForwardsTheFadesWithASecondByDefault) {
    auto m = master();
    m->playFadeBGM("main2Sound");
    // No duration is passed; 10 steps of 100 ms show the default of one second.
    EXPECT_EQ(m->sm->mySoundBGMArr.get("main2Sound")->fadeLen, 10);
    // 1250 ms let the fade in finish, so the fadeFlg of 1 below comes from a fade out that started
    // from full volume.
    frame(30);
    m->stopFadeBGM();
    EXPECT_EQ(m->sm->mySoundBGMArr.get("main2Sound")->fadeFlg, 1);
    EXPECT_EQ(m->sm->mySoundBGMArr.get("main2Sound")->fadeLen, 10);
}

}  // namespace
