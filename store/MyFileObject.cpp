#include "store/MyFileObject.h"

#include "runtime/app/Application.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "store/MfoAlertDialog.h"
#include "store/MfoRules.h"

using rt::FileStream;
using rt::PrivateFiles;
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
std::function<rt::DisplayObjectContainer*()> MyFileObject::rootFinder;
std::function<void(const std::string&, const std::string&, bool)> MyFileObject::flushLog;

namespace {

std::unique_ptr<FileStream>& streamSlot() {
    static std::unique_ptr<FileStream> s;
    return s;
}

}  // namespace

// --- class operations -----------------------------------------------------

MyFileObject::MyFileObject(PrivateLockClass, const std::string& name) : fileName(name) {
    this->name = name;
    visible = false;
}

MyFileObject::~MyFileObject() {
    unhookActivation();
}

std::shared_ptr<MyFileObject> MyFileObject::getLocal(const std::string& name) {
    if (auto it = instances.find(name); it != instances.end()) return it->second;
    stream();  // the one file stream exists before the first store opens
    auto store = std::make_shared<MyFileObject>(PrivateLockClass{}, name);
    store->open();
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
    streamSlot().reset();
    _spaceAvailable = 0;
    LESS_MEMORY_FLG = false;
    ALERT_FLG = 0;
    ERROR_FLG = 0;
    RESET_DIALOG_FLG = 0;
}

FileStream& MyFileObject::stream() {
    auto& s = streamSlot();
    if (!s) s = std::make_unique<FileStream>();
    return *s;
}

Value MyFileObject::freshTree() {
    return Value::object({{"savelastIterator", 1}});
}

rt::DisplayObjectContainer* MyFileObject::findRoot() {
    if (rootFinder) return rootFinder();
    auto& stage = rt::Application::instance().stage();
    for (const auto& c : stage.children())
        if (c->isContainer()) return static_cast<rt::DisplayObjectContainer*>(c.get());
    return nullptr;
}

std::shared_ptr<rt::SharedObject> MyFileObject::sharedObject(const std::string& name) {
    try {
        return rt::SharedObjectStore::instance().getLocal(name);
    } catch (const rt::SharedObjectError&) {
        return nullptr;
    }
}

// --- flush ------------------------------------------------------------------

bool MyFileObject::flush() {
    auto report = [&](const char* target, bool ok) {
        if (flushLog) flushLog(fileName, target, ok);
        return ok;
    };
    if (ALERT_FLG || LESS_MEMORY_FLG || DENY_FLG || CLOSED_FLG) return report("none", false);
    ++loaded_iterator;
    data.set("savelastIterator", loaded_iterator);
    MfoRules::FlushChoice choice = MfoRules::flushTarget(IGNORE_FLG, activationFlg, exitFlg);
    bool ok = false;
    if (choice.target == MfoRules::TARGET_PRIMARY) ok = writePrimary();
    if (choice.target == MfoRules::TARGET_SECONDARY) ok = writeSecondary();
    if (choice.byActivation) LAST_WRITE_NO = choice.target;
    // The first failure pins every later flush to the last target chosen by
    // activation state (none yet: nothing is pinned).
    if (!ok && IGNORE_FLG == 0) IGNORE_FLG = LAST_WRITE_NO;
    const char* target = choice.target == MfoRules::TARGET_PRIMARY     ? "primary"
                         : choice.target == MfoRules::TARGET_SECONDARY ? "secondary"
                                                                       : "none";
    return report(target, ok);
}

void MyFileObject::measureSpace() {
    if (auto free = PrivateFiles::freeSpace()) _spaceAvailable = *free;
}

bool MyFileObject::writePrimary() {
    measureSpace();
    data.set("used_mfo_version_no_logx", _myVersion);
    // Serialising the live tree writes the same bytes as a deep copy of it
    // would, without the copy.
    const std::string name = primName();
    if (PrivateFiles::exists(name)) measureSpace();  // 0 free does not stop the write
    FileStream& fs = stream();
    bool ok = fs.open(name, FileStream::Mode::Write) == FileStream::Status::Ok &&
              fs.writeObject(data) == FileStream::Status::Ok;
    if (!fs.close()) {
        LESS_MEMORY_FLG = true;
        ok = false;
    }
    if (PrivateFiles::exists(name)) measureSpace();
    return ok;
}

bool MyFileObject::writeSecondary() {
    auto so = sharedObject(secoName());
    if (!so) return false;
    // Keys that data no longer has stay in the shared object.
    MfoRules::copyAllKeys(so->data(), data);
    return so->flush() == rt::SharedObject::FlushStatus::Flushed;
}

// --- set-up and clear ------------------------------------------------------

bool MyFileObject::initialize() {
    if (LESS_MEMORY_FLG) return false;
    data = freshTree();
    prim_data = freshTree();
    seco_data = freshTree();

    primErrorFlg = 0;
    FileStream& fs = stream();
    if (fs.open(primName(), FileStream::Mode::Write) != FileStream::Status::Ok ||
        fs.writeObject(data) != FileStream::Status::Ok)
        primErrorFlg = ERROR_TYPE_WRITE_Error;
    if (!fs.close()) LESS_MEMORY_FLG = true;
    _size = static_cast<double>(PrivateFiles::size(primName()).value_or(0));
    if (LESS_MEMORY_FLG) return false;

    secoErrorFlg = 0;
    if (auto so = sharedObject(secoName())) {
        so->clear();
        so->data().set("savelastIterator", 1);
        so->flush();  // the answer is not checked
    } else {
        secoErrorFlg = ERROR_TYPE_WRITE_Error;
    }

    mastErrorFlg = 0;
    writeIntFile(masterName(), mastErrorFlg);
    if (auto free = PrivateFiles::freeSpace()) _spaceAvailable = *free;

    if (LESS_MEMORY_FLG || primErrorFlg || secoErrorFlg || mastErrorFlg) return false;
    if (PrivateFiles::exists(errorLogName())) PrivateFiles::remove(errorLogName());
    return true;
}

void MyFileObject::writeIntFile(const std::string& name, int& errorFlg) {
    FileStream& fs = stream();
    if (fs.open(name, FileStream::Mode::Write) != FileStream::Status::Ok || fs.writeInt(1) != FileStream::Status::Ok)
        errorFlg = ERROR_TYPE_WRITE_Error;
    if (!fs.close()) LESS_MEMORY_FLG = true;
}

void MyFileObject::clear() {
    if (CLOSED_FLG) return;
    PrivateFiles::remove(masterName());
    PrivateFiles::remove(primName());
    PrivateFiles::remove(errorLogName());
    FILE_STATUS = READ_SUCCESS;
    initialize();
}

// --- opening ------------------------------------------------------

void MyFileObject::open() {
    // 1. After a memory shortage nothing more is read.
    if (LESS_MEMORY_FLG) {
        data = Value::object();
        return;
    }
    // 2.
    if (PrivateFiles::exists(masterName()))
        loadCopies();
    else
        setUpOrConvert();

    // 14. The old shared object under the bare name, taken in once.
    if (!DENY_FLG && !LESS_MEMORY_FLG) {
        if (auto old = sharedObject(fileName)) {
            if (data.get("oldSharedObjectDataConvertedFlg").toInt32() == 0) {
                MfoRules::copyAllKeys(data, old->data());
                data.set("oldSharedObjectDataConvertedFlg", 1);
                flush();
                FILE_STATUS = READ_OLD_RESERVE;
            }
        }
    }
    // 15. Reserve files that lie ready.
    if (!DENY_FLG && !LESS_MEMORY_FLG) {
        Value reserve = loadReserveData();
        if (reserve.isObject()) {
            MfoRules::copyAllKeys(data, reserve);
            flush();
            FILE_STATUS = READ_OLD_RESERVE;
        }
    }
    // 16, 17.
    hookActivation();
    if (ERROR_FLG || LESS_MEMORY_FLG) viewAlertMessage();
}

bool MyFileObject::readFileValue(const std::string& name, Value& out, int& errorFlg) {
    FileStream& fs = stream();
    FileStream::Status st = fs.open(name, FileStream::Mode::Read);
    if (st == FileStream::Status::NotFound) {
        errorFlg = ERROR_TYPE_NOTFOUND;
        fs.close();
        return false;
    }
    Value v;
    if (st == FileStream::Status::Ok) st = fs.readObject(v);
    // Mend (issue 3): the file must hold one object and nothing after it. A
    // crash can leave a file of zeros, which decodes as undefined.
    if (st == FileStream::Status::Ok && (!v.isObject() || fs.bytesAvailable() > 0)) st = FileStream::Status::Decode;
    switch (st) {
        case FileStream::Status::Ok:
            break;
        case FileStream::Status::EndOfFile:
            errorFlg = ERROR_TYPE_READ_EOF;
            break;
        case FileStream::Status::Decode:
            errorFlg = ERROR_TYPE_READ_DEF;
            break;
        default:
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
        so = rt::SharedObjectStore::instance().getLocal(secoName());
    } catch (const rt::SharedObjectError&) {
        LESS_MEMORY_FLG = true;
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
    bool primOk = readFileValue(primName(), prim, primErrorFlg);  // 3
    bool secoOk = readSecondary(seco);                            // 4
    if (primOk) prim_data = prim;
    if (secoOk) seco_data = seco;
    int primCounter = primOk ? prim.get("savelastIterator").toInt32() : 0;
    int secoCounter = secoOk ? seco.get("savelastIterator").toInt32() : 0;
    MfoRules::CopyChoice c = MfoRules::chooseCopy(primOk, primCounter, secoOk, secoCounter, primErrorFlg, secoErrorFlg);
    if (c.fileStatus >= 0) FILE_STATUS = c.fileStatus;
    if (c.use != MfoRules::USE_NONE) {
        // 8. The copy used becomes the live tree; the repairs of 5 and 6
        // write it as loaded, without raising the counter.
        data = c.use == MfoRules::USE_PRIMARY ? prim : seco;
        loaded_iterator = c.use == MfoRules::USE_PRIMARY ? primCounter : secoCounter;
        if (c.rewriteSecondary) writeSecondary();
        if (c.rewritePrimary) writePrimary();
        PrivateFiles::remove(errorLogName());
        return;
    }
    if (c.failure) {       // 7
        int logError = 0;  // the error log's own error is not kept
        writeIntFile(errorLogName(), logError);
        DENY_FLG = 1;
        ERROR_FLG = 1;
    }
    data = freshTree();
}

void MyFileObject::setUpOrConvert() {
    // 9. A primary left by a version before the master file.
    MfoRules::OldSide primSide, secoSide;
    Value oldPrim, oldSeco;
    if (PrivateFiles::exists(primName())) {
        primSide.read = readFileValue(primName(), oldPrim, primErrorFlg);
        auto t = PrivateFiles::modificationTime(primName());
        primSide.usable = primSide.read && t.has_value();
        primSide.old = primSide.read && oldPrim.get("savelastIterator").toInt32() == 0;
        primSide.time = t.value_or(0);
    }
    // 10. The secondary's "file": the shared object holds stored data.
    auto so = sharedObject(secoName());
    if (so && so->stored()) {
        secoSide.read = readSecondary(oldSeco);
        auto t = so->modificationTime();
        secoSide.usable = secoSide.read && t.has_value();
        secoSide.old = secoSide.read && oldSeco.get("savelastIterator").toInt32() == 0;
        secoSide.time = t.value_or(0);
    }
    // 11.
    int pick = MfoRules::pickOldData(primSide, secoSide);
    Value old = pick == MfoRules::USE_PRIMARY ? oldPrim : pick == MfoRules::USE_SECONDARY ? oldSeco : Value();
    // 12.
    bool success = initialize();
    FILE_STATUS = READ_INITIALIZE;
    // 13.
    if (pick != MfoRules::USE_NONE && !LESS_MEMORY_FLG) {
        writeHaveAllElements();
        MfoRules::copyAllKeys(data, old);
        writePrimary();
        writeSecondary();
        success = true;
        FILE_STATUS = READ_OLD_RESERVE;
    }
    if (!success) {
        data = freshTree();
        DENY_FLG = 1;
        ERROR_FLG = 1;
    }
}

Value MyFileObject::loadReserveData() {
    bool ok[2] = {false, false};
    double time[2] = {0, 0};
    Value tree[2];
    for (int i = 0; i < 2; ++i) {
        std::string name = fileName + "_reserve" + std::to_string(i + 1);
        if (!PrivateFiles::exists(name)) continue;  // counts as ERROR_TYPE_NOTFOUND
        time[i] = PrivateFiles::modificationTime(name).value_or(0);
        int err = 0;
        ok[i] = readFileValue(name, tree[i], err);
        if (!LESS_MEMORY_FLG) PrivateFiles::remove(name);  // decoded or not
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
    PrivateFiles::remove(primName());
}

void MyFileObject::test_SecondaryDelete() {
    if (CLOSED_FLG) return;
    if (auto so = sharedObject(secoName())) so->clear();
}

// --- activation --------------------------------------------------------------

void MyFileObject::hookActivation() {
    root_ = findRoot();
    if (!root_) return;
    auto& n = rt::Application::instance().notifications();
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
    if (!alertDialog) alertDialog = MfoAlertDialog::create();
    if (alertDialog->parent()) alertDialog->parent()->removeChild(alertDialog.get());
    addChild(alertDialog);
    // At the back of the root's children; the per-frame check raises it.
    root->addChildAt(self, 0);
    visible = true;
    x = 0;
    y = 0;

    auto dialog = alertDialog->child<rt::MovieClip>("dialog");
    auto restart = alertDialog->getChildByName("restart_dialog");
    if (restart) restart->visible = false;
    if (dialog) {
        dialog->visible = true;
        dialog->gotoAndStop(1);
        if (auto btn = dialog->getChildByName("init_btn")) {
            std::weak_ptr<MyFileObject> weak = std::static_pointer_cast<MyFileObject>(self);
            // A tap is a press and then a release on the button.
            btnDown_ = btn->addEventListener(rt::Event::MOUSE_DOWN, [weak](rt::Event&) {
                if (auto s = weak.lock()) s->btnPressed_ = true;
            });
            btnUp_ = btn->addEventListener(rt::Event::MOUSE_UP, [weak](rt::Event&) {
                auto s = weak.lock();
                if (!s || !s->btnPressed_) return;
                s->btnPressed_ = false;
                s->_onInitButton();
            });
        }
    }
    std::weak_ptr<MyFileObject> weak = std::static_pointer_cast<MyFileObject>(self);
    frameCheck_ = rt::Application::instance().addEnterFrame([weak] {
        if (auto s = weak.lock()) s->checkDialogOrder();
    });
    RESET_DIALOG_FLG = 1;
}

void MyFileObject::checkDialogOrder() {
    if (!root_) return;
    int n = root_->numChildren();
    if (n == memento_main_children) return;
    memento_main_children = n;
    rt::DisplayObjectPtr ad;
    for (const auto& c : root_->children()) {
        if (c->className().find("Zengamen") != std::string::npos) {
            ad = c;  // a copy: the reordering below moves the list's elements
            break;
        }
    }
    if (!ad) return;
    // A full-screen ad always covers the dialog.
    if (parent() == root_) root_->setChildIndex(shared_from_this(), n - 1);
    root_->setChildIndex(ad, n - 1);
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
    frameCheck_.remove();
    RESET_DIALOG_FLG = 3;
}

// --- for the runner ------------------------------------------------------------

nlohmann::json MyFileObject::fieldsJson() const {
    return {
        {"fileName", fileName},
        {"loaded_iterator", loaded_iterator},
        {"activationFlg", activationFlg},
        {"exitFlg", exitFlg},
        {"IGNORE_FLG", IGNORE_FLG},
        {"LAST_WRITE_NO", LAST_WRITE_NO},
        {"FILE_STATUS", FILE_STATUS},
        {"primErrorFlg", primErrorFlg},
        {"secoErrorFlg", secoErrorFlg},
        {"mastErrorFlg", mastErrorFlg},
        {"DENY_FLG", DENY_FLG},
        {"CLOSED_FLG", CLOSED_FLG},
        {"_size", _size},
        {"isExist", isExist()},
        {"memento_main_children", memento_main_children},
        {"_spaceAvailable", _spaceAvailable},
        {"LESS_MEMORY_FLG", LESS_MEMORY_FLG},
        {"ALERT_FLG", ALERT_FLG},
        {"ERROR_FLG", ERROR_FLG},
        {"RESET_DIALOG_FLG", RESET_DIALOG_FLG},
        {"version", _myVersion},
    };
}
