#pragma once
#include <string>

#include "runtime/value/Value.h"

// The store's decisions as plain functions of the store's state, free of
// files and display, so each decision table can be tested row by row.
class MfoRules {
public:
    // Flush targets.
    enum Target { TARGET_NONE = 0, TARGET_PRIMARY = 1, TARGET_SECONDARY = 2 };
    struct FlushChoice {
        int target;         // TARGET_*
        bool byActivation;  // chosen by activation state: LAST_WRITE_NO becomes target
    };
    static FlushChoice flushTarget(int IGNORE_FLG, int activationFlg, int exitFlg);

    // Which loaded copy to use.
    enum Use { USE_NONE = 0, USE_PRIMARY = 1, USE_SECONDARY = 2 };
    struct CopyChoice {
        int use;                // USE_*
        bool rewritePrimary;    // repair the primary from the copy used
        bool rewriteSecondary;  // repair the secondary from the copy used
        bool failure;           // neither copy: READ_FAILURE, error log, store denied
        int fileStatus;         // FILE_STATUS after the choice (unchanged: -1)
    };
    static CopyChoice chooseCopy(bool primRead, int primCounter, bool secoRead, int secoCounter, int primErrorFlg,
                                 int secoErrorFlg);

    // One side of the conversion of data from before the master file.
    struct OldSide {
        bool read = false;    // the file existed and was decoded
        bool usable = false;  // its time and counter could be taken
        bool old = false;     // its counter, as an integer, is 0
        double time = 0;      // modification time (ms)
    };
    // Which old side to take in: USE_PRIMARY, USE_SECONDARY or USE_NONE.
    static int pickOldData(const OldSide& prim, const OldSide& seco);

    // Which reserve to merge: 0 none, 1 reserve 1, 2 reserve 2.
    static int pickReserve(bool ok1, double time1, bool ok2, double time2);

    // The copy rule (`writeInData`): sets target[name] from value.
    static void writeInData(const std::string& name, rt::Value& target, const rt::Value& value);
    // Every key of `from` into `into`, by the copy rule.
    static void copyAllKeys(rt::Value& into, const rt::Value& from);
};
