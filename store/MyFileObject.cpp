#include "store/MyFileObject.h"

#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/Symbols.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Amf3.h"
#include "store/MfoAlertDialog.h"
#include "store/MfoRules.h"

using rt::FileStream;
using rt::Value;

std::map<std::string, std::shared_ptr<MyFileObject>> MyFileObject::instances;
double MyFileObject::_spaceAvailable = 0;
bool MyFileObject::LESS_MEMORY_FLG = false;
int MyFileObject::ALERT_FLG = 0;
int MyFileObject::ERROR_FLG = 0;
int MyFileObject::RESET_DIALOG_FLG = 0;
const std::string MyFileObject::_myVersion = "1.0.6";
const std::string MyFileObject::_myDescription =
    "1.0.6: a file whose one value is not an object, or has bytes after it, counts as unreadable";

// --- class operations -----------------------------------------------------

MyFileObject::MyFileObject(PrivateLockClass, rt::Runtime& runtime, const std::string& name)
    : fileName(name), runtime_(runtime), stream_(std::make_unique<FileStream>(runtime.files())) {
    this->name = name;
    visible = false;
}

MyFileObject::~MyFileObject() {
    unhookActivation();
}

std::shared_ptr<MyFileObject> MyFileObject::getLocal(rt::Runtime& runtime, const std::string& name,
                                                     rt::DisplayObjectContainer* root) {
    if (auto it = instances.find(name); it != instances.end()) return it->second;
    auto store = std::make_shared<MyFileObject>(PrivateLockClass{}, runtime, name);
    store->open(root);
    instances[name] = store;
    return store;
}

void MyFileObject::close(const std::string& name) {
    auto it = instances.find(name);
    if (it == instances.end()) return;
    auto store = it->second;
    instances.erase(it);
    store->_close();
}

void MyFileObject::resetAll() {
    for (auto& [n, s] : instances) s->unhookActivation();
    instances.clear();
    _spaceAvailable = 0;
    LESS_MEMORY_FLG = false;
    ALERT_FLG = 0;
    ERROR_FLG = 0;
    RESET_DIALOG_FLG = 0;
}

Value MyFileObject::freshTree() {
    return Value::object({{"savelastIterator", 1}});
}

rt::DisplayObjectContainer* MyFileObject::findRoot() const {
    auto& stage = runtime_.application().stage();
    for (const auto& c : stage.children())
        if (c->isContainer()) return static_cast<rt::DisplayObjectContainer*>(c.get());
    return nullptr;
}

std::shared_ptr<rt::SharedObject> MyFileObject::sharedObject(const std::string& name) {
    try {
        return runtime_.sharedObjects().getLocal(name);
    } catch (const rt::SharedObjectError&) {
        return nullptr;
    }
}

// --- flush ------------------------------------------------------------------

bool MyFileObject::flush() {
    auto report = [&](const char* target, bool ok) {
        // Every tree written from now on carries the merged reserves.
        if (ok) {
            for (const std::string& name : reservesMerged_) runtime_.files().remove(name);
            reservesMerged_.clear();
        }
        // The runner's `flush` log.
        if (rt::EventLog& events = runtime_.events(); events.listening())
            events.log("flush", {{"store", fileName}, {"target", target}, {"ok", ok}});
        return ok;
    };
    if (ALERT_FLG || LESS_MEMORY_FLG || DENY_FLG || CLOSED_FLG) return report("none", false);
    // The game from before a take-in is kept before any copy gets the new one.
    if (slotDue_) {
        if (writeTreeFile(beforeImportName(), slotTree_) != WriteResult::Ok) return report("none", false);
        slotDue_ = false;
        slotTree_ = Value();
    }
    // The counter wraps at 32 bits, as the game's int does.
    loaded_iterator = static_cast<int>(static_cast<uint32_t>(loaded_iterator) + 1u);
    data.set("savelastIterator", loaded_iterator);
    MfoRules::FlushChoice choice = MfoRules::flushTarget(IGNORE_FLG, activationFlg, exitFlg);
    if (choice.byActivation) LAST_WRITE_NO = choice.target;
    if (choice.target == MfoRules::TARGET_PRIMARY) {
        WriteResult w = writePrimary();
        if (w == WriteResult::Ok) {
            if (bothCopiesDue_ && writeSecondary()) bothCopiesDue_ = false;
            return report("primary", true);
        }
        // A tree that no copy may hold is refused; both copies stay as they
        // were, and nothing is pinned.
        if (w == WriteResult::Refused || LESS_MEMORY_FLG) return report("primary", false);
        // The primary cannot be written (a full disk, something else standing
        // at its name): play is still saved, to the secondary, from now on.
        IGNORE_FLG = MfoRules::TARGET_SECONDARY;
        bool ok = writeSecondary();
        if (ok) bothCopiesDue_ = false;
        return report("secondary", ok);
    }
    bool ok = choice.target == MfoRules::TARGET_SECONDARY && writeSecondary();
    if (ok) bothCopiesDue_ = false;
    // On the way to the background a few milliseconds do not show: the
    // shared-object store folds its log in then, so it never grows.
    if (ok && activationFlg != 0) runtime_.sharedObjects().compact();
    // The first failure pins every later flush to the last target chosen by
    // activation state (none yet: nothing is pinned).
    if (!ok && IGNORE_FLG == 0) IGNORE_FLG = LAST_WRITE_NO;
    return report(choice.target == MfoRules::TARGET_SECONDARY ? "secondary" : "none", ok);
}

void MyFileObject::measureSpace() {
    if (auto free = runtime_.files().freeSpace()) _spaceAvailable = *free;
}

MyFileObject::WriteResult MyFileObject::writePrimary() {
    measureSpace();
    data.set("used_mfo_version_no_logx", _myVersion);
    // Serialising the live tree writes the same bytes as a deep copy of it
    // would, without the copy.
    const std::string name = primName();
    if (runtime_.files().exists(name)) measureSpace();  // 0 free does not stop the write
    WriteResult w = writeTreeFile(name, data);
    if (runtime_.files().exists(name)) measureSpace();
    return w;
}

// The file is replaced whole or not at all: a crash or a power cut in the
// middle leaves the copy that was there before.
MyFileObject::WriteResult MyFileObject::writeTreeFile(const std::string& name, const Value& tree) {
    FileStream& fs = *stream_;
    FileStream::Status st = fs.open(name, FileStream::Mode::Write);
    if (st == FileStream::Status::Ok) st = fs.writeObject(tree);
    if (st == FileStream::Status::Ok) st = fs.commit();
    if (!fs.close()) {
        LESS_MEMORY_FLG = true;
        return WriteResult::Failed;
    }
    if (st == FileStream::Status::TooBig) return WriteResult::Refused;
    return st == FileStream::Status::Ok ? WriteResult::Ok : WriteResult::Failed;
}

bool MyFileObject::writeSecondary() {
    auto so = sharedObject(secoName());
    if (!so) return false;
    // Keys that data no longer has stay in the shared object, but for a
    // tree that replaced the game whole.
    if (secondaryWholeDue_) so->data() = Value::object();
    MfoRules::copyAllKeys(so->data(), data);
    bool ok = so->flush() == rt::SharedObject::FlushStatus::Flushed;
    if (ok) secondaryWholeDue_ = false;
    return ok;
}

void MyFileObject::writeIntFile(const std::string& name, int& errorFlg) {
    FileStream& fs = *stream_;
    FileStream::Status st = fs.open(name, FileStream::Mode::Write);
    if (st == FileStream::Status::Ok) st = fs.writeInt(1);
    if (st == FileStream::Status::Ok) st = fs.commit();
    if (st != FileStream::Status::Ok) errorFlg = ERROR_TYPE_WRITE_Error;
    if (!fs.close()) LESS_MEMORY_FLG = true;
}

// --- set-up and clear ------------------------------------------------------

bool MyFileObject::initialize() {
    if (LESS_MEMORY_FLG) return false;
    data = freshTree();
    prim_data = freshTree();
    seco_data = freshTree();
    if (!setUpPrimary()) return false;
    setUpSecondary();
    mastErrorFlg = 0;
    writeIntFile(masterName(), mastErrorFlg);
    measureSpace();
    if (LESS_MEMORY_FLG || primErrorFlg || secoErrorFlg || mastErrorFlg) return false;
    if (runtime_.files().exists(errorLogName())) runtime_.files().remove(errorLogName());
    return true;
}

// False only on a memory shortage; a failed write is kept in primErrorFlg.
bool MyFileObject::setUpPrimary() {
    primErrorFlg = 0;
    if (writeTreeFile(primName(), data) != WriteResult::Ok) primErrorFlg = ERROR_TYPE_WRITE_Error;
    _size = static_cast<double>(runtime_.files().size(primName()).value_or(0));
    return !LESS_MEMORY_FLG;
}

void MyFileObject::setUpSecondary() {
    secoErrorFlg = 0;
    auto so = sharedObject(secoName());
    if (!so) {
        secoErrorFlg = ERROR_TYPE_WRITE_Error;
        return;
    }
    so->clear();
    so->data().set("savelastIterator", 1);
    so->flush();  // the answer is not checked
}

void MyFileObject::clear() {
    if (CLOSED_FLG) return;
    runtime_.files().remove(masterName());
    runtime_.files().remove(primName());
    runtime_.files().remove(errorLogName());
    FILE_STATUS = READ_SUCCESS;
    initialize();
}

// --- opening ------------------------------------------------------

void MyFileObject::open(rt::DisplayObjectContainer* root) {
    // After a memory shortage nothing more is read.
    if (LESS_MEMORY_FLG) {
        data = Value::object();
        return;
    }
    if (runtime_.files().exists(masterName()))
        loadCopies();
    else
        setUpOrConvert();
    takeInOldSharedObject();
    takeInRestore();
    mergeReserves();
    hookActivation(root);
    if (ERROR_FLG || LESS_MEMORY_FLG) viewAlertMessage();
}

bool MyFileObject::readFileValue(const std::string& name, Value& out, int& errorFlg) {
    FileStream& fs = *stream_;
    FileStream::Status st = fs.open(name, FileStream::Mode::Read);
    if (st == FileStream::Status::NotFound) {
        errorFlg = ERROR_TYPE_NOTFOUND;
        fs.close();
        return false;
    }
    Value v;
    if (st == FileStream::Status::Ok) st = fs.readObject(v);
    // The file must hold one object and nothing after it: a crash can leave
    // a file of zeros, which decodes as undefined.
    if (st == FileStream::Status::Ok && (!v.isObject() || fs.bytesAvailable() > 0)) st = FileStream::Status::Decode;
    switch (st) {
        case FileStream::Status::Ok:
            break;
        case FileStream::Status::EndOfFile:
            errorFlg = ERROR_TYPE_READ_EOF;
            break;
        case FileStream::Status::Decode:
        case FileStream::Status::TooLarge:
            errorFlg = ERROR_TYPE_READ_DEF;
            break;
        default:  // also a link, which is never followed
            errorFlg = ERROR_TYPE_READ_IO;
            break;
    }
    if (!fs.close()) LESS_MEMORY_FLG = true;  // the decoded value is still used
    if (st != FileStream::Status::Ok) return false;
    out = std::move(v);  // freshly decoded: already a deep copy
    return true;
}

bool MyFileObject::readSecondary(Value& out) {
    std::shared_ptr<rt::SharedObject> so;
    try {
        so = runtime_.sharedObjects().getLocal(secoName());
    } catch (const rt::SharedObjectError& e) {
        // Only a shortage of memory stops all saving; a database that cannot
        // be reached is an unreadable copy, and the other copy may still load.
        if (e.outOfMemory)
            LESS_MEMORY_FLG = true;
        else
            secoErrorFlg = ERROR_TYPE_READ_IO;
        return false;
    }
    if (so->size() < 1) {
        secoErrorFlg = ERROR_TYPE_NOTFOUND;
        return false;
    }
    out = so->data().clone();
    return true;
}

void MyFileObject::loadCopies() {
    Value prim, seco;
    bool primOk = readFileValue(primName(), prim, primErrorFlg);
    bool secoOk = readSecondary(seco);
    if (primOk) prim_data = prim;
    if (secoOk) seco_data = seco;
    int primCounter = primOk ? prim.get("savelastIterator").toInt32() : 0;
    int secoCounter = secoOk ? seco.get("savelastIterator").toInt32() : 0;
    MfoRules::CopyChoice c = MfoRules::chooseCopy(primOk, primCounter, secoOk, secoCounter, primErrorFlg, secoErrorFlg);
    if (c.fileStatus >= 0) FILE_STATUS = c.fileStatus;
    if (c.use == MfoRules::USE_PRIMARY)
        useCopy(prim, primCounter, c.rewritePrimary, c.rewriteSecondary);
    else if (c.use == MfoRules::USE_SECONDARY)
        useCopy(seco, secoCounter, c.rewritePrimary, c.rewriteSecondary);
    else if (c.failure)
        failLoad();
    else
        data = freshTree();
}

// The copy becomes the live tree; the other is repaired from it as loaded,
// without raising the counter, so both then carry the same one.
void MyFileObject::useCopy(const Value& copy, int counter, bool rewritePrimary, bool rewriteSecondary) {
    data = copy;
    loaded_iterator = counter;
    if (rewriteSecondary) writeSecondary();
    if (rewritePrimary) writePrimary();
    runtime_.files().remove(errorLogName());
}

void MyFileObject::failLoad() {
    int logError = 0;  // the error log's own error is not kept
    writeIntFile(errorLogName(), logError);
    DENY_FLG = 1;
    ERROR_FLG = 1;
    data = freshTree();
}

void MyFileObject::setUpOrConvert() {
    MfoRules::OldSide primSide, secoSide;
    Value oldPrim, oldSeco;
    readOldPrimary(primSide, oldPrim);
    readOldSecondary(secoSide, oldSeco);
    int pick = MfoRules::pickOldData(primSide, secoSide);
    bool success = initialize();
    FILE_STATUS = READ_INITIALIZE;
    if (pick != MfoRules::USE_NONE && !LESS_MEMORY_FLG) {
        convertOldData(pick == MfoRules::USE_PRIMARY ? oldPrim : oldSeco);
        success = true;
    } else if (success) {
        // A new install: its first flush gives the secondary a game too.
        bothCopiesDue_ = true;
    }
    if (!success) {
        data = freshTree();
        DENY_FLG = 1;
        ERROR_FLG = 1;
    }
}

// A primary left by a version before the master file.
void MyFileObject::readOldPrimary(MfoRules::OldSide& side, Value& tree) {
    if (!runtime_.files().exists(primName())) return;
    side.read = readFileValue(primName(), tree, primErrorFlg);
    auto t = runtime_.files().modificationTime(primName());
    side.usable = side.read && t.has_value();
    side.old = side.read && tree.get("savelastIterator").toInt32() == 0;
    side.time = t.value_or(0);
}

// The secondary's "file" exists when the shared object holds stored data.
void MyFileObject::readOldSecondary(MfoRules::OldSide& side, Value& tree) {
    auto so = sharedObject(secoName());
    if (!so || !so->stored()) return;
    side.read = readSecondary(tree);
    auto t = so->modificationTime();
    side.usable = side.read && t.has_value();
    side.old = side.read && tree.get("savelastIterator").toInt32() == 0;
    side.time = t.value_or(0);
}

void MyFileObject::convertOldData(const Value& old) {
    writeHaveAllElements();
    MfoRules::copyAllKeys(data, old);
    writePrimary();
    writeSecondary();
    FILE_STATUS = READ_OLD_RESERVE;
}

// The state that the oldest versions kept under the bare store name, taken
// in once.
void MyFileObject::takeInOldSharedObject() {
    if (DENY_FLG || LESS_MEMORY_FLG) return;
    auto old = sharedObject(fileName);
    if (!old || data.get("oldSharedObjectDataConvertedFlg").toInt32() != 0) return;
    MfoRules::copyAllKeys(data, old->data());
    data.set("oldSharedObjectDataConvertedFlg", 1);
    flush();
    FILE_STATUS = READ_OLD_RESERVE;
}

// A reserve is deleted only once the flush that carries its merged tree has
// answered true: a start cut short before that finds it again and merges it
// again, which is harmless, since the merge takes the reserve's values.
void MyFileObject::mergeReserves() {
    if (DENY_FLG || LESS_MEMORY_FLG) return;
    std::vector<std::string> read;
    Value reserve = loadReserveData(read);
    if (LESS_MEMORY_FLG) return;
    if (!reserve.isObject()) {
        for (const std::string& name : read) runtime_.files().remove(name);  // none could be decoded
        return;
    }
    takeIn(reserve, false, std::move(read));
    FILE_STATUS = READ_OLD_RESERVE;
}

// An undo cut short by a crash: its journal holds the tree to restore.
void MyFileObject::takeInRestore() {
    if (DENY_FLG || LESS_MEMORY_FLG || !runtime_.files().exists(restoreName())) return;
    Value tree;
    int err = 0;
    if (!readFileValue(restoreName(), tree, err)) {
        if (!LESS_MEMORY_FLG) runtime_.files().remove(restoreName());  // never whole: there is nothing to finish
        return;
    }
    takeIn(tree, true, {restoreName()});
    FILE_STATUS = READ_OLD_RESERVE;
}

namespace {

// Two trees that hold the same game: the store's own keys aside, and as
// they read back from a copy (an int past 2^28 comes back a Number).
bool sameGame(const Value& a, const Value& b) {
    auto asStored = [](const Value& v) {
        Value c;
        try {
            c = rt::amf3::decode(rt::amf3::encode(v)).value;
        } catch (const rt::amf3::EncodeError&) {
            return Value();
        }
        c.remove("savelastIterator");
        c.remove("used_mfo_version_no_logx");
        return c;
    };
    Value x = asStored(a), y = asStored(b);
    return x.isObject() && y.isObject() && x == y;
}

// A tree that holds more than the store's own keys: a set-up's fresh tree
// holds no game, and there is nothing to go back to.
bool holdsAGame(const Value& t) {
    if (const rt::ValueObject* o = t.objectData())
        for (const auto& [k, v] : o->members())
            if (k != "savelastIterator" && k != "used_mfo_version_no_logx" && k != "oldSharedObjectDataConvertedFlg")
                return true;
    return false;
}

}  // namespace

// A start cut short after the take-in landed finds the file again: the
// tree it would give is the save already, so the slot, which holds the
// game from before, is left alone.
void MyFileObject::takeIn(const Value& tree, bool whole, std::vector<std::string> files) {
    Value next = tree;
    if (!whole) {
        next = data.clone();
        MfoRules::copyAllKeys(next, tree);
    }
    if (holdsAGame(data) && !sameGame(next, data)) {
        slotTree_ = data;
        slotDue_ = true;
    }
    data = next;
    if (whole) secondaryWholeDue_ = true;
    // The new tree is only in the primary otherwise, and the secondary
    // still holds the game from before.
    bothCopiesDue_ = true;
    // Deleted, decoded or not, by the first flush that answers true: this
    // one, or a later one of the run if this one fails.
    for (auto& f : files) reservesMerged_.push_back(std::move(f));
    flush();
}

bool MyFileObject::hasBeforeImport() const {
    return !CLOSED_FLG && runtime_.files().exists(beforeImportName());
}

Value MyFileObject::readBeforeImport() {
    Value t;
    int err = 0;
    if (CLOSED_FLG || !readFileValue(beforeImportName(), t, err)) return Value();
    return t;
}

bool MyFileObject::restoreBeforeImport() {
    if (ALERT_FLG || LESS_MEMORY_FLG || DENY_FLG || CLOSED_FLG) return false;
    Value before;
    int err = 0;
    if (!readFileValue(beforeImportName(), before, err)) return false;
    if (writeTreeFile(restoreName(), before) != WriteResult::Ok) return false;
    takeIn(before, true, {restoreName()});
    return true;
}

Value MyFileObject::loadReserveData(std::vector<std::string>& read) {
    bool ok[2] = {false, false};
    double time[2] = {0, 0};
    Value tree[2];
    for (int i = 0; i < 2; ++i) {
        std::string name = fileName + "_reserve" + std::to_string(i + 1);
        if (!runtime_.files().exists(name)) continue;  // counts as ERROR_TYPE_NOTFOUND
        time[i] = runtime_.files().modificationTime(name).value_or(0);
        int err = 0;
        ok[i] = readFileValue(name, tree[i], err);
        read.push_back(name);
    }
    if (LESS_MEMORY_FLG) return {};
    int pick = MfoRules::pickReserve(ok[0], time[0], ok[1], time[1]);
    return pick == 0 ? Value() : tree[pick - 1];
}

void MyFileObject::writeHaveAllElements() {
    // The original formats a trace line per key and element and discards it.
    std::string trace;
    if (!data.isObject()) return;
    for (const auto& [k, v] : data.objectData()->members()) {
        trace = k + " : " + v.toString();
        if (const rt::ValueArray* a = v.arrayData())
            for (size_t i = 0; i < a->items.size(); ++i)
                trace = k + "[" + std::to_string(i) + "] : " + (a->items[i] ? a->items[i]->toString() : "");
    }
    trace.clear();
}

void MyFileObject::test_PrimaryDelete() {
    if (CLOSED_FLG) return;
    runtime_.files().remove(primName());
}

void MyFileObject::test_SecondaryDelete() {
    if (CLOSED_FLG) return;
    if (auto so = sharedObject(secoName())) so->clear();
}

// --- activation --------------------------------------------------------------

void MyFileObject::hookActivation(rt::DisplayObjectContainer* root) {
    root_ = root ? root : findRoot();
    if (!root_) return;
    auto& n = runtime_.application().notifications();
    std::weak_ptr<MyFileObject> self = std::static_pointer_cast<MyFileObject>(shared_from_this());
    auto hook = [self](void (MyFileObject::*fn)()) {
        return [self, fn](rt::Event&) {
            if (auto s = self.lock()) ((*s).*fn)();
        };
    };
    hooks_[0] = n.addEventListener(rt::Event::DEACTIVATE, hook(&MyFileObject::_onDeactivateFirst), false, 999999);
    hooks_[1] = n.addEventListener(rt::Event::DEACTIVATE, hook(&MyFileObject::_onDeactivateLast), false, -999999);
    hooks_[2] = n.addEventListener(rt::Event::ACTIVATE, hook(&MyFileObject::_onActivate), false, 99);
    hooks_[3] = n.addEventListener(rt::Event::EXITING, hook(&MyFileObject::_onExiting), false, 999999);
}

void MyFileObject::unhookActivation() {
    for (auto& h : hooks_) h.remove();
    frameCheck_.remove();
    btnDown_.remove();
    btnUp_.remove();
}

void MyFileObject::_close() {
    unhookActivation();
    data = Value();
    root_ = nullptr;
    CLOSED_FLG = 1;
}

// --- the load-error dialog -----------------------------------------------------

void MyFileObject::viewAlertMessage() {
    if (ALERT_FLG || CLOSED_FLG) return;
    rt::DisplayObjectContainer* root = root_ ? root_ : findRoot();
    if (!root) return;
    root_ = root;
    ALERT_FLG = 1;

    auto self = shared_from_this();
    if (parent()) parent()->removeChild(this);
    if (!alertDialog) alertDialog = MfoAlertDialog::create(runtime_.symbols());
    if (alertDialog->parent()) alertDialog->parent()->removeChild(alertDialog.get());
    addChild(alertDialog);
    root->addChild(self);
    visible = true;
    x = 0;
    y = 0;

    auto dialog = alertDialog->child<rt::MovieClip>("dialog");
    auto restart = alertDialog->getChildByName("restart_dialog");
    if (restart) restart->visible = false;
    if (dialog) {
        dialog->visible = true;
        dialog->gotoAndStop(1);
        if (auto btn = dialog->getChildByName("init_btn")) listenToInitButton(*btn);
    }
    std::weak_ptr<MyFileObject> weak = std::static_pointer_cast<MyFileObject>(self);
    frameCheck_ = runtime_.application().addEnterFrame([weak] {
        if (auto s = weak.lock()) s->checkDialogOrder();
    });
    checkDialogOrder();
    RESET_DIALOG_FLG = 1;
}

// A tap is a press and then a release on the button.
void MyFileObject::listenToInitButton(rt::DisplayObject& btn) {
    std::weak_ptr<MyFileObject> weak = std::static_pointer_cast<MyFileObject>(shared_from_this());
    btnDown_ = btn.addEventListener(rt::Event::MOUSE_DOWN, [weak](rt::Event&) {
        if (auto s = weak.lock()) s->btnPressed_ = true;
    });
    btnUp_ = btn.addEventListener(rt::Event::MOUSE_UP, [weak](rt::Event&) {
        auto s = weak.lock();
        if (!s || !s->btnPressed_) return;
        s->btnPressed_ = false;
        s->_onInitButton();
    });
}

// Every frame: the dialog stands in front of everything the root holds but
// a full-screen ad frame, which always covers it. Screens that the root adds
// after the dialog showed would otherwise cover it and take its taps.
void MyFileObject::checkDialogOrder() {
    if (!root_ || parent() != root_) return;
    int n = root_->numChildren();
    memento_main_children = n;
    rt::DisplayObjectPtr ad;
    for (const auto& c : root_->children()) {
        if (c->className().find("Zengamen") != std::string::npos) {
            ad = c;  // a copy: the reordering below moves the list's elements
            break;
        }
    }
    auto self = shared_from_this();
    int want = ad ? n - 2 : n - 1;
    if (root_->getChildIndex(this) == want && (!ad || root_->getChildIndex(ad.get()) == n - 1)) return;
    root_->setChildIndex(self, n - 1);
    if (ad) root_->setChildIndex(ad, n - 1);
}

void MyFileObject::_onInitButton() {
    auto dialog = alertDialog ? alertDialog->child<rt::MovieClip>("dialog") : nullptr;
    if (RESET_DIALOG_FLG == 1) {
        RESET_DIALOG_FLG = 2;
        if (dialog) dialog->gotoAndStop(2);
        return;
    }
    if (RESET_DIALOG_FLG != 2) return;
    // A copy: set-up does not change the table, but be safe against it.
    auto stores = instances;
    for (auto& [n, s] : stores)
        if (!s->CLOSED_FLG) s->initialize();
    if (auto restart = alertDialog->getChildByName("restart_dialog")) restart->visible = true;
    if (dialog) dialog->visible = false;
    btnDown_.remove();
    btnUp_.remove();
    // The order check goes on: the restart page must stay in sight until
    // the player restarts.
    RESET_DIALOG_FLG = 3;
}

// --- for the runner ------------------------------------------------------------

nlohmann::json MyFileObject::fieldsJson() const {
    // Not printed: the runtime, the file stream, the data trees, dialog, display root and listener handles; bothCopiesDue_ and reservesMerged_ are
    // left out so recorded outputs stay as they are, and so are the slot before an import (slotTree_, slotDue_) and
    // secondaryWholeDue_.
    URNO_NOT_PRINTED(runtime_, stream_, data, prim_data, seco_data, alertDialog, root_, hooks_, frameCheck_, btnDown_,
                     btnUp_, btnPressed_, bothCopiesDue_, reservesMerged_, slotTree_, slotDue_, secondaryWholeDue_);
    nlohmann::json j =
        URNO_FIELDS(fileName, loaded_iterator, activationFlg, exitFlg, IGNORE_FLG, LAST_WRITE_NO, FILE_STATUS,
                    primErrorFlg, secoErrorFlg, mastErrorFlg, DENY_FLG, CLOSED_FLG, _size, memento_main_children,
                    _spaceAvailable, LESS_MEMORY_FLG, ALERT_FLG, ERROR_FLG, RESET_DIALOG_FLG);
    j["isExist"] = isExist();
    j["version"] = _myVersion;
    return j;
}
