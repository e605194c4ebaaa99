#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Event.h"
#include "runtime/value/Value.h"
#include "store/MfoRules.h"

namespace rt {
class FileStream;
class MovieClip;
class Runtime;
class SharedObject;
}  // namespace rt

// The game's crash-safe key-value store, version 1.0.6.
// Two complete copies of the tree: the primary file N_prim and the secondary
// shared object N_seco; each flush writes one, chosen by the application's
// activation state (both, the first time after a set-up or a reserve merge;
// the secondary, once the primary cannot be written); at start the newer
// readable copy is taken. A primary is always replaced whole, so a crash or
// a power cut leaves the copy before or the copy after, never a torn one.
//
// Each store is also an invisible display container; it goes on the
// application root only to carry its load-error dialog.
class MyFileObject : public rt::Sprite {
    // Only getLocal makes stores.
    class PrivateLockClass {
        friend class MyFileObject;
        PrivateLockClass() = default;
    };

public:
    // FILE_STATUS
    static constexpr int READ_SUCCESS = 0;
    static constexpr int READ_FAILURE = 1;
    static constexpr int READ_PRIM_ONLY = 2;
    static constexpr int READ_SECO_ONLY = 3;
    static constexpr int READ_INITIALIZE = 4;
    static constexpr int READ_OLD_RESERVE = 5;
    // primErrorFlg, secoErrorFlg, mastErrorFlg
    static constexpr int ERROR_TYPE_READ_EOF = 1;
    static constexpr int ERROR_TYPE_READ_IO = 2;
    static constexpr int ERROR_TYPE_READ_DEF = 3;
    static constexpr int ERROR_TYPE_WRITE_Error = 4;
    static constexpr int ERROR_TYPE_NOTFOUND = 5;

    MyFileObject(PrivateLockClass, rt::Runtime& runtime, const std::string& name);
    ~MyFileObject() override;

    // --- class operations ---
    // The store `name`, opened on `runtime`'s shared objects the first time.
    // `root` is the application root (`Main`) that the store follows the
    // activation of and carries its load-error dialog on; without one, the
    // opening takes the stage's first container child, and with none there,
    // no hooks and no dialog. A store already open keeps its root.
    static std::shared_ptr<MyFileObject> getLocal(rt::Runtime& runtime, const std::string& name,
                                                  rt::DisplayObjectContainer* root = nullptr);
    static void close(const std::string& name);
    static double spaceAvailable() { return _spaceAvailable; }
    static std::string version() { return _myVersion; }
    static std::string description() { return _myDescription; }

    // --- store operations ---
    bool flush();
    void clear();
    double size() const { return _size; }
    bool isExist() const { return FILE_STATUS != READ_INITIALIZE && FILE_STATUS != READ_FAILURE; }
    void viewAlertMessage();
    void writeHaveAllElements();
    void test_PrimaryDelete();
    void test_SecondaryDelete();

    // The save as it was before the last reserve was taken in (an import,
    // a transfer): one slot, NAME_before_import, replaced by each take-in
    // that changes a game (a fresh set-up holds none to keep). Written whole before the merge, with the
    // primary's crash safety, so a kill in between leaves both readable.
    bool hasBeforeImport() const;
    // The slot's tree; undefined when it cannot be read.
    rt::Value readBeforeImport();
    // The slot becomes the save, whole (the store's counter goes on), and
    // the save it replaces goes into the slot, so that this too can be
    // undone. A journal file carries the slot's tree until the flush has
    // landed: a crash on the way is finished by the next start. False, with
    // nothing changed, when the slot cannot be read or the journal written.
    bool restoreBeforeImport();

    // The activation hooks; public so that
    // tests can play the notifications' order without an application.
    void _onDeactivateFirst() { activationFlg = 1; }
    void _onDeactivateLast() { activationFlg = 2; }
    void _onActivate() { activationFlg = 0; }
    void _onExiting() { exitFlg = 1; }
    // Set-up; also run by the dialog's wipe.
    bool initialize();
    // The dialog's initialise button.
    void _onInitButton();

    // --- fields ---
    std::string fileName;
    rt::Value data;
    rt::Value prim_data, seco_data;
    int loaded_iterator = 0;
    int activationFlg = 0;
    int exitFlg = 0;
    int IGNORE_FLG = 0;
    int LAST_WRITE_NO = 0;
    int FILE_STATUS = 0;
    int primErrorFlg = 0, secoErrorFlg = 0, mastErrorFlg = 0;
    int DENY_FLG = 0;
    int CLOSED_FLG = 0;
    double _size = 0;
    // dialog
    std::shared_ptr<rt::MovieClip> alertDialog;
    int memento_main_children = 0;

    // --- process-wide state ---
    static std::map<std::string, std::shared_ptr<MyFileObject>> instances;
    static double _spaceAvailable;
    static bool LESS_MEMORY_FLG;
    static int ALERT_FLG;
    static int ERROR_FLG;
    static int RESET_DIALOG_FLG;
    static const std::string _myVersion;
    static const std::string _myDescription;

    // Every flush reports to the event log ("flush": the store, the target
    // "primary", "secondary" or "none", and whether it was written).
    // Forgets every store and the process-wide state (a new run, tests).
    static void resetAll();

    // For the runner and tools: the live tree, and the store's own fields.
    const rt::Value& liveData() const { return data; }
    nlohmann::json fieldsJson() const;

    std::string className() const override { return "MyFileObject"; }
    nlohmann::json fields() const override { return fieldsJson(); }

private:
    std::string primName() const { return fileName + "_prim"; }
    std::string secoName() const { return fileName + "_seco"; }
    std::string masterName() const { return fileName + "_master"; }
    std::string errorLogName() const { return fileName + "_errorlog"; }
    std::string beforeImportName() const { return fileName + "_before_import"; }
    std::string restoreName() const { return fileName + "_restore"; }

    // Opening: the newer readable copy, or a set-up that takes in what
    // versions before the master file left; then the old shared object and
    // the reserve files that lie ready.
    void open(rt::DisplayObjectContainer* root);
    void loadCopies();
    void useCopy(const rt::Value& copy, int counter, bool rewritePrimary, bool rewriteSecondary);
    void failLoad();
    void setUpOrConvert();
    void readOldPrimary(MfoRules::OldSide& side, rt::Value& tree);
    void readOldSecondary(MfoRules::OldSide& side, rt::Value& tree);
    void convertOldData(const rt::Value& old);
    void takeInOldSharedObject();
    void mergeReserves();
    void takeInRestore();
    // The tree becomes the live one, merged over it or whole, and is
    // flushed; the flush writes the live tree from before into the slot
    // first (unless nothing changes), and no copy is written until the slot
    // is. `files` are deleted by the first flush that answers true.
    void takeIn(const rt::Value& tree, bool whole, std::vector<std::string> files);
    bool readFileValue(const std::string& name, rt::Value& out, int& errorFlg);
    bool readSecondary(rt::Value& out);
    // The reserve to merge, if any; `read` names the reserve files that were there.
    rt::Value loadReserveData(std::vector<std::string>& read);

    // Writing.
    enum class WriteResult { Ok, Failed, Refused };  // Refused: a tree no copy may hold
    WriteResult writePrimary();
    WriteResult writeTreeFile(const std::string& name, const rt::Value& tree);
    bool writeSecondary();
    void writeIntFile(const std::string& name, int& errorFlg);
    bool setUpPrimary();
    void setUpSecondary();
    void measureSpace();

    void hookActivation(rt::DisplayObjectContainer* root);
    void unhookActivation();
    void _close();
    void listenToInitButton(rt::DisplayObject& btn);
    void checkDialogOrder();
    static rt::Value freshTree();
    rt::DisplayObjectContainer* findRoot() const;
    std::shared_ptr<rt::SharedObject> sharedObject(const std::string& name);  // nullptr when it cannot be read

    rt::Runtime& runtime_;
    // Kept for the store's life, so its buffers are not made anew at every write.
    std::unique_ptr<rt::FileStream> stream_;
    rt::DisplayObjectContainer* root_ = nullptr;
    rt::ListenerHandle hooks_[4];
    rt::ListenerHandle frameCheck_, btnDown_, btnUp_;
    bool btnPressed_ = false;
    // The next flush that writes one copy writes the other too: after a set-up
    // the secondary holds no game, and after a reserve merge it holds an older
    // one, so a spoiled primary would fall back to nothing or to the past.
    bool bothCopiesDue_ = false;
    // The next write of the secondary replaces its tree whole (after an undo).
    bool secondaryWholeDue_ = false;
    // The game from before a take-in, for the slot; no copy is written until it is.
    bool slotDue_ = false;
    rt::Value slotTree_;
    // Reserve files merged into data at the opening, deleted once a flush
    // has answered true (a start cut short before that merges them again).
    std::vector<std::string> reservesMerged_;
};
