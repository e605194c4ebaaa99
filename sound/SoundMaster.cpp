/*
 * Fills a fresh MySoundManager from a fixed table and brings it to the player's saved mute state.
 * The constructor is the one place where the table is read: each row goes to the BGM or the SE
 * side of the engine by its `bgm` flag, keeping the order of the rows. The mute setting is applied
 * last, once the sounds are registered. After that the engine holds the state, and the forwarding
 * methods in the header reach it through `sm`.
 */
#include "sound/SoundMaster.h"

namespace urno {

using M = MySoundManager;

// The catalogue, in its order. "coinSound1vol100" is registered at 0.7,
// not at the 1.0 its name says: the coin of the opening is no louder than
// the field's.
const SoundMaster::Entry SoundMaster::kCatalogue[45] = {
    {"clickSound", "ClickSound", false, 0, 1, M::VOLME_100},
    {"infoSound", "InfoSound", false, 0, 1, M::VOLME_100},
    {"beepSound", "BeepSound", false, 0, 1, M::VOLME_100},
    {"buySound", "BuySound", false, 0, 1, M::VOLME_150},
    {"countSound", "CountSound", false, 0, 1, M::VOLME_50},
    {"openSound", "OpenSound", false, 0, 1, M::VOLME_150},
    {"updateSound", "UpdateSound", false, 0, 1, M::VOLME_100},
    {"coinSound1vol30", "CoinSound", false, 0, 1, M::VOLME_30},
    {"coinSound1vol70", "CoinSound", false, 0, 1, M::VOLME_70},
    {"coinSound1vol100", "CoinSound", false, 0, 1, M::VOLME_70},
    {"coinSound2vol30", "CoinSound2", false, 0, 1, M::VOLME_30},
    {"coinSound2vol70", "CoinSound2", false, 0, 1, M::VOLME_70},
    {"coinSound3vol30", "CoinSound3", false, 0, 1, M::VOLME_30},
    {"coinSound3vol70", "CoinSound3", false, 0, 1, M::VOLME_70},
    {"coinSound4vol70", "CoinSound4", false, 0, 1, M::VOLME_70},
    {"coinSound4vol150", "CoinSound4", false, 0, 1, M::VOLME_150},
    {"coinSound5vol70", "CoinSound5", false, 0, 1, M::VOLME_70},
    {"coinSound5vol100", "CoinSound5", false, 0, 1, M::VOLME_100},
    {"hitSound", "HitSound0", false, 0, 1, M::VOLME_70},
    {"powerUpSound", "PowerUpSound", false, 0, 1, M::VOLME_100},
    {"crashSoundvol70", "CrashSound0", false, 0, 1, M::VOLME_70},
    {"crashSoundvol100", "CrashSound0", false, 0, 1, M::VOLME_100},
    {"crashSound1vol30", "CrashSound1", false, 0, 1, M::VOLME_30},
    {"crashSound2vol100", "CrashSound2", false, 0, 1, M::VOLME_100},
    {"crashSound3vol100", "CrashSound3", false, 0, 1, M::VOLME_100},
    {"crashSound4vol100", "CrashSound4", false, 0, 1, M::VOLME_100},
    {"crashSound5vol30", "CrashSound5", false, 0, 1, M::VOLME_30},
    {"crashSound6vol70", "CrashSound6", false, 0, 1, M::VOLME_70},
    {"crashSound7vol70", "CrashSound7", false, 0, 1, M::VOLME_70},
    {"fireSound", "FireSound", false, 0, 1, M::VOLME_100},
    {"swordSound", "SwordSound", false, 0, 1, M::VOLME_100},
    {"swordSound2", "SwordSound2", false, 0, 1, M::VOLME_100},
    {"bomSound", "BomSound", false, 0, 1, M::VOLME_100},
    {"harisenSound", "HarisenSound", false, 0, 1, M::VOLME_100},
    {"sleapSound", "SleapSound", false, 0, 1, M::VOLME_100},
    {"e1Sound", "E1Sound", false, 0, 1, M::VOLME_100},
    {"e2Sound", "E2Sound", false, 0, 1, M::VOLME_100},
    {"e3Sound", "E3Sound", false, 0, 1, M::VOLME_100},
    {"e4Sound", "E4Sound", false, 0, 1, M::VOLME_100},
    {"e5Sound", "E5Sound", false, 0, 1, M::VOLME_100},
    {"jinariSound", "E5Sound", false, 0, 30000, M::VOLME_100},
    {"main1Sound", "Main1Sound", true, 0, 30000, M::VOLME_70},
    {"main2Sound", "Main2Sound", true, 0, 30000, M::VOLME_70},
    {"main3Sound", "Main3Sound", true, 20, 30000, M::VOLME_70},
    {"main4Sound", "Main4Sound", true, 0, 30000, M::VOLME_70},
};

SoundMaster::SoundMaster(SoundHost& host) {
    // `sm` is a shared pointer, so another holder can keep the engine alive after this object is
    // gone; the host must outlive the last holder, not just the SoundMaster.
    sm = std::make_shared<MySoundManager>(host);
    // SEs with the immediate-load flag, BGMs without; the flag does nothing.
    for (const Entry& e : kCatalogue) {
        // The array size is fixed at 45 in the header. An extra row fails to compile, but a
        // removed row leaves a zeroed entry whose null name would be turned into a std::string
        // here, so change the size together with the rows.
        if (e.bgm) {
            sm->addBGM(e.name, e.asset, e.startTime, e.loops, e.volume, false);
        } else {
            // The flag alone picks the side, not the loop count: "jinariSound" has 30000 loops
            // like the BGMs yet is registered as an SE, sharing its asset with "e5Sound".
            sm->addSE(e.name, e.asset, e.startTime, e.loops, e.volume, true);
        }
    }
    // One saved setting drives both sides here, though BGM and SE can be muted separately
    // afterwards. It is not read again, so a later change of the setting has to be passed on
    // through the volOff and volOn methods.
    if (host.soundNgSaved()) {
        sm->volOffBGM();
        sm->volOffSE();
    } else {
        sm->volOnBGM();
        sm->volOnSE();
    }
}

}  // namespace urno
