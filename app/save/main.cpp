// urno-save: look at, back up and move a player's save.
//
//   urno-save dump NAME [--data DIR]         both copies, their counters and
//                                            which one the next start would load, as JSON
//   urno-save export NAME [--data DIR]       the tree that the next start would load, as JSON
//   urno-save import NAME FILE.json [--force] [--data DIR]
//                                            writes the tree as NAME_reserve1, which the
//                                            next start merges into the store; a key the
//                                            game knows must hold what the game writes there.
//                                            A save that would leave the game looking less
//                                            far on (gold made, then devices) is refused
//                                            without --force. The start that merges it
//                                            keeps the save before it as NAME_before_import.
//   urno-save transfer issue NAME --password NNNN [--data DIR]
//                                            uploads the tree that the next start would load
//                                            to the transfer service; prints the code and
//                                            when it expires
//   urno-save transfer claim NAME CODE --password NNNN [--data DIR]
//                                            fetches the save of a code and writes it as
//                                            import does (the start that merges it keeps
//                                            the save before it, so no progress check),
//                                            then ends the transfer; if the save cannot
//                                            be written the code is given back
//   --setting transfer_host=HOST[:PORT]      another transfer service than this build's
//
// dump and export only read: they never repair or rewrite a copy, never
// create a folder or a database, and work while the game runs. import waits
// for no one: while the game runs on the folder it refuses, since the game
// takes reserves in only when it starts.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/base/Num.h"
#include "runtime/net/Http.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Value.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "store/SaveKeyTable.h"
#include "transfer/Base64.h"
#include "transfer/TransferClient.h"

namespace {

using rt::FileStream;
using rt::PrivateFiles;
using rt::Value;

int usage() {
    std::fprintf(stderr,
                 "usage: urno-save dump NAME [--data DIR]\n"
                 "       urno-save export NAME [--data DIR]\n"
                 "       urno-save import NAME FILE.json [--force] [--data DIR]\n"
                 "       urno-save transfer issue NAME --password NNNN [--data DIR]\n"
                 "       urno-save transfer claim NAME CODE --password NNNN [--data DIR]\n"
                 "       (any command: --setting transfer_host=HOST[:PORT])\n");
    return 2;
}

struct Copy {
    bool read = false;
    int errorFlg = 0;
    std::string error;
    Value tree;
    int counter() const { return read ? tree.get("savelastIterator").toInt32() : 0; }
};

// As the store reads a file: one object and nothing after it.
Copy readFile(PrivateFiles& files, const std::string& name) {
    Copy c;
    FileStream fs(files);
    auto st = fs.open(name, FileStream::Mode::Read);
    if (st == FileStream::Status::Ok) st = fs.readObject(c.tree);
    if (st == FileStream::Status::Ok && (!c.tree.isObject() || fs.bytesAvailable() > 0))
        st = FileStream::Status::Decode;
    fs.close();
    switch (st) {
        case FileStream::Status::Ok:
            c.read = true;
            break;
        case FileStream::Status::NotFound:
            c.errorFlg = MyFileObject::ERROR_TYPE_NOTFOUND;
            c.error = "missing";
            break;
        case FileStream::Status::EndOfFile:
            c.errorFlg = MyFileObject::ERROR_TYPE_READ_EOF;
            c.error = "cut short";
            break;
        case FileStream::Status::Decode:
            c.errorFlg = MyFileObject::ERROR_TYPE_READ_DEF;
            c.error = "not one saved tree";
            break;
        default:
            c.errorFlg = MyFileObject::ERROR_TYPE_READ_IO;
            c.error = "cannot be read";
            break;
    }
    if (!c.read) c.tree = Value();
    return c;
}

Copy readShared(rt::Runtime& runtime, const std::string& name, bool* stored = nullptr, double* time = nullptr) {
    Copy c;
    try {
        auto so = runtime.sharedObjects().getLocal(name);
        if (stored) *stored = so->stored();
        if (time) *time = so->modificationTime().value_or(0);
        if (so->size() < 1) {
            c.errorFlg = MyFileObject::ERROR_TYPE_NOTFOUND;
            c.error = "empty";
        } else {
            c.read = true;
            c.tree = so->data().clone();
        }
    } catch (const rt::SharedObjectError& e) {
        c.error = e.what();
    }
    return c;
}

// The tree as the JSON text of toJson() reads back, built straight from it:
// reading the text back would find every key by a walk over the keys before
// it, the square of a big save's size.
nlohmann::ordered_json ordered(const Value& v) {
    using nlohmann::ordered_json;
    switch (v.type()) {
        case Value::Type::Undefined:
        case Value::Type::Null:
            return nullptr;
        case Value::Type::Boolean:
            return v.asBool();
        case Value::Type::Int:
            return v.asInt();
        case Value::Type::Number: {
            double d = v.asNumber();
            if (!std::isfinite(d)) return nullptr;
            // A whole number written without a point or an exponent reads
            // back as an integer when it fits one.
            std::string text = rt::numberToString(d);
            if (text.find_first_of(".eE") == std::string::npos) {
                int64_t i = 0;
                uint64_t u = 0;
                const char* end = text.data() + text.size();
                if (auto r = std::from_chars(text.data(), end, i); r.ec == std::errc() && r.ptr == end) return i;
                if (auto r = std::from_chars(text.data(), end, u); r.ec == std::errc() && r.ptr == end) return u;
            }
            return d;
        }
        case Value::Type::String:
            return ordered_json::parse(Value(v.asString()).toJson());  // its text as toJson mends it
        case Value::Type::Array: {
            ordered_json a = ordered_json::array();
            for (const auto& e : v.arrayData()->items) a.push_back(e ? ordered(*e) : ordered_json());
            return a;
        }
        case Value::Type::Object: {
            ordered_json o = ordered_json::object();
            std::vector<std::pair<std::string, const Value*>> members;
            bool mended = false;  // a key whose bytes were not UTF-8 reads back as another
            for (const auto& [k, m] : v.objectData()->members()) {
                if (m.isUndefined()) continue;
                members.emplace_back(ordered_json::parse(Value(k).toJson()).get<std::string>(), &m);
                mended = mended || members.back().first != k;
            }
            if (mended) {
                for (const auto& [k, m] : members) o[k] = ordered(*m);  // two may now be one
                return o;
            }
            // Keys are unique: appended without a search.
            auto& list = static_cast<ordered_json::object_t::Container&>(o.get_ref<ordered_json::object_t&>());
            list.reserve(members.size());
            for (const auto& [k, m] : members) list.emplace_back(k, ordered(*m));
            return o;
        }
    }
    return nullptr;
}

nlohmann::ordered_json describe(const Copy& c) {
    nlohmann::ordered_json j;
    j["readable"] = c.read;
    if (c.read) {
        j["counter"] = c.counter();
        j["tree"] = ordered(c.tree);
    } else {
        j["error"] = c.error;
        j["errorFlg"] = c.errorFlg;
    }
    return j;
}

struct Plan {
    std::string next;  // "primary", "secondary", "none", "set up"
    std::string why;
    Value tree;  // what the next start takes as the tree (before reserves)
};

Plan plan(rt::Runtime& runtime, const std::string& name, const Copy& prim, const Copy& seco) {
    Plan p;
    PrivateFiles& files = runtime.files();
    if (files.exists(name + "_master")) {
        auto c =
            MfoRules::chooseCopy(prim.read, prim.counter(), seco.read, seco.counter(), prim.errorFlg, seco.errorFlg);
        if (c.use == MfoRules::USE_PRIMARY) {
            p.next = "primary";
            p.tree = prim.tree;
            p.why = seco.read ? "its counter is higher" : "the secondary cannot be used";
        } else if (c.use == MfoRules::USE_SECONDARY) {
            p.next = "secondary";
            p.tree = seco.tree;
            p.why = prim.read ? "its counter is higher or equal" : "the primary cannot be used";
        } else {
            p.next = "none";
            p.why = "neither copy can be read: the load-error dialog will show";
        }
        return p;
    }
    // No master: a set-up, taking in data left by versions before it.
    MfoRules::OldSide ps, ss;
    ps.read = prim.read;
    ps.old = prim.read && prim.counter() == 0;
    ps.usable = prim.read && files.modificationTime(name + "_prim").has_value();
    ps.time = files.modificationTime(name + "_prim").value_or(0);
    bool stored = false;
    double time = 0;
    readShared(runtime, name + "_seco", &stored, &time);
    ss.read = stored && seco.read;
    ss.old = ss.read && seco.counter() == 0;
    ss.usable = ss.read;
    ss.time = time;
    int pick = MfoRules::pickOldData(ps, ss);
    p.next = "set up";
    p.tree = Value::object({{"savelastIterator", 1}});
    if (pick == MfoRules::USE_PRIMARY) {
        p.why = "no master file: set up, converting the old primary";
        MfoRules::copyAllKeys(p.tree, prim.tree);
    } else if (pick == MfoRules::USE_SECONDARY) {
        p.why = "no master file: set up, converting the old secondary";
        MfoRules::copyAllKeys(p.tree, seco.tree);
    } else {
        p.why = "no master file: set up afresh";
    }
    return p;
}

// What the opening takes in after the copies, without its writes: the old
// shared object (once) and the reserve files that lie ready.
void takeInOldData(rt::Runtime& runtime, const std::string& name, Value& tree) {
    if (!tree.isObject()) return;
    if (tree.get("oldSharedObjectDataConvertedFlg").toInt32() == 0) {
        Copy old = readShared(runtime, name);
        if (old.read) MfoRules::copyAllKeys(tree, old.tree);
        tree.set("oldSharedObjectDataConvertedFlg", 1);
    }
    PrivateFiles& files = runtime.files();
    Copy r[2] = {readFile(files, name + "_reserve1"), readFile(files, name + "_reserve2")};
    double t1 = files.modificationTime(name + "_reserve1").value_or(0);
    double t2 = files.modificationTime(name + "_reserve2").value_or(0);
    int pick = MfoRules::pickReserve(r[0].read, t1, r[1].read, t2);
    if (pick) MfoRules::copyAllKeys(tree, r[pick - 1].tree);
}

int dump(rt::Runtime& runtime, const std::string& name) {
    Copy prim = readFile(runtime.files(), name + "_prim");
    Copy seco = readShared(runtime, name + "_seco");
    Plan p = plan(runtime, name, prim, seco);
    PrivateFiles& files = runtime.files();
    nlohmann::ordered_json out;
    out["store"] = name;
    out["folder"] = files.folder().string();
    out["master"] = files.exists(name + "_master");
    out["errorlog"] = files.exists(name + "_errorlog");
    out["primary"] = describe(prim);
    out["secondary"] = describe(seco);
    nlohmann::ordered_json reserves = nlohmann::ordered_json::array();
    for (const char* r : {"_reserve1", "_reserve2"})
        if (files.exists(name + r)) reserves.push_back(name + r);
    out["reserves"] = reserves;
    if (!reserves.empty()) {
        // What the next start loads is the reserve, merged over that copy.
        out["next"] = "reserve";
        out["why"] = reserves[0].get<std::string>() + " lies ready: the next start merges it over the tree from " +
                     (p.next == "set up" ? "a fresh set-up" : "the " + p.next) + " (" + p.why + ")";
        out["base"] = p.next;
    } else {
        out["next"] = p.next;
        out["why"] = p.why;
    }
    if (p.tree.isObject()) {
        takeInOldData(runtime, name, p.tree);
        out["loads"] = ordered(p.tree);
    }
    std::cout << out.dump(2) << "\n";
    return 0;
}

// The tree the next start would load, the old data taken in; none (and
// why, in `why`) when neither copy holds a game.
std::optional<Value> loadedTree(rt::Runtime& runtime, const std::string& name, std::string* why = nullptr) {
    Copy prim = readFile(runtime.files(), name + "_prim");
    Copy seco = readShared(runtime, name + "_seco");
    Plan p = plan(runtime, name, prim, seco);
    takeInOldData(runtime, name, p.tree);
    if (!p.tree.isObject()) {
        if (why) *why = p.why;
        return std::nullopt;
    }
    return std::move(p.tree);
}

int exportTree(rt::Runtime& runtime, const std::string& name) {
    std::string why;
    std::optional<Value> tree = loadedTree(runtime, name, &why);
    if (!tree) {
        std::fprintf(stderr, "urno-save: %s: %s\n", name.c_str(), why.c_str());
        return 1;
    }
    std::cout << tree->toJson(2) << "\n";
    return 0;
}

// The game takes reserves in only when it starts: while it runs on the
// folder nothing is written. `again` names the command to run again.
bool lockOrSay(PrivateFiles& files, const char* again) {
    std::string why;
    PrivateFiles::Lock lock = files.lockFolder(&why);
    if (lock == PrivateFiles::Lock::Busy) {
        std::fprintf(stderr, "urno-save: urno is already running on %s; close it, then %s again\n",
                     files.folder().c_str(), again);
        return false;
    }
    if (lock != PrivateFiles::Lock::Held) {
        std::fprintf(stderr, "urno-save: cannot lock the save folder (%s); nothing was written\n", why.c_str());
        return false;
    }
    return true;
}

int writeReserve(rt::Runtime& runtime, const std::string& name, const Value& tree, const std::string& file, bool force);

// The game's own saves take a few kilobytes as JSON, and one at the limits of
// what a copy may hold (2^18 values, 16 MB of text) some tens of megabytes.
// Past this the input is refused after reading no more than it, so that an
// endless one (/dev/zero) ends with a message and not with all the memory.
constexpr size_t kMaxImportBytes = size_t(64) << 20;

// The whole file, or nothing (with *tooBig set) when it is longer than the cap.
std::optional<std::string> readCapped(const std::string& file, bool* tooBig) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxImportBytes) {
            *tooBig = true;
            return std::nullopt;
        }
    }
    if (in.bad()) return std::nullopt;
    return text;
}

// How far on a game looks: the gold it has made, then its devices.
struct Progress {
    double made = 0;
    long devices = 0;
    bool operator<(const Progress& o) const { return made != o.made ? made < o.made : devices < o.devices; }
};

Progress progressOf(const Value& tree) {
    Progress p;
    double made = tree.get("totalMakeMoney").asNumber(0);
    p.made = std::isfinite(made) && made > 0 ? made : 0;
    if (const rt::ValueArray* a = tree.get("souchiNumArray").arrayData())
        for (const auto& e : a->items)
            if (e && e->isNumber() && e->asNumber() >= 1) p.devices += e->toInt32();
    return p;
}

// 123461293 as "123,461,293"; past what toFixed writes in digits, as the game prints it.
std::string grouped(double v) {
    std::string digits = rt::toFixed(std::floor(v), 0);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return digits;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The tree the next start would load, if the folder holds a save.
std::optional<Value> currentTree(rt::Runtime& runtime, const std::string& name);

int importTree(rt::Runtime& runtime, const std::string& name, const std::string& file, bool force) {
    bool tooBig = false;
    std::optional<std::string> text = readCapped(file, &tooBig);
    if (tooBig) {
        std::fprintf(stderr, "urno-save: %s: larger than %zu MB, more than a save can hold; nothing was written\n",
                     file.c_str(), kMaxImportBytes >> 20);
        return 1;
    }
    if (!text) {
        std::fprintf(stderr, "urno-save: cannot read %s\n", file.c_str());
        return 1;
    }
    Value tree;
    try {
        tree = Value::fromJson(*text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "urno-save: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    text.reset();
    if (!tree.isObject()) {
        std::fprintf(stderr, "urno-save: %s: the save must be a JSON object\n", file.c_str());
        return 1;
    }
    return writeReserve(runtime, name, tree, file, force);
}

// Writes `tree` as NAME_reserve1 for the next start, whole or not at all:
// the import of a file and the claim of a transfer alike. `file` names
// where the tree came from in messages.
int writeReserve(rt::Runtime& runtime, const std::string& name, const Value& tree, const std::string& file,
                 bool force) {
    // A value the game could not have saved would load as something else (a
    // balance of "lots" as 0 G) or not at all: it is refused, by its key.
    if (auto why = SaveKeyTable::check(name, tree)) {
        std::fprintf(stderr, "urno-save: %s: %s; nothing was written\n", file.c_str(), why->c_str());
        return 1;
    }
    if (!lockOrSay(runtime.files(), "import")) return 1;
    // An older export over a newer game would replace it: the tree the
    // merge would make must look at least as far on as the current one.
    if (!force) {
        if (std::optional<Value> current = currentTree(runtime, name)) {
            Value merged = current->clone();
            MfoRules::copyAllKeys(merged, tree);
            Progress now = progressOf(*current), then = progressOf(merged);
            if (then < now) {
                std::fprintf(stderr,
                             "urno-save: the current save looks farther: %s G made against %s G, %ld devices "
                             "against %ld; nothing was written (--force imports it anyway)\n",
                             grouped(now.made).c_str(), grouped(then.made).c_str(), now.devices, then.devices);
                return 1;
            }
        }
    }
    // Written whole or not at all: a reserve that an earlier import left and
    // no start has merged yet stays as it was when this one fails.
    FileStream fs(runtime.files());
    std::string reserve = name + "_reserve1";
    FileStream::Status st = fs.open(reserve, FileStream::Mode::Write);
    if (st == FileStream::Status::Ok) st = fs.writeObject(tree);
    if (st == FileStream::Status::Ok) st = fs.commit();
    bool closed = fs.close();
    if (st == FileStream::Status::TooBig) {
        std::fprintf(stderr,
                     "urno-save: %s: the save is larger than the game can read back (nesting deeper than %zu, more "
                     "than %zu values or %zu MB of text); nothing was written\n",
                     file.c_str(), rt::amf3::Limits{}.maxDepth, rt::amf3::Limits{}.maxNodes,
                     rt::amf3::Limits{}.maxStringBytes >> 20);
        return 1;
    }
    if (st != FileStream::Status::Ok || !closed) {
        std::fprintf(stderr, "urno-save: cannot write %s\n", (runtime.files().folder() / reserve).c_str());
        return 1;
    }
    std::fprintf(stderr, "urno-save: wrote %s; the next start merges it into %s\n",
                 (runtime.files().folder() / reserve).c_str(), name.c_str());
    return 0;
}

// Runs the HTTP facility until its requests have answered.
void settle(rt::Http& http) {
    while (http.inFlight()) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// This build's transfer_host, or the one given with --setting.
std::string transferHost(rt::Runtime& runtime) {
    return runtime.settings().get("transfer_host", URNO_TRANSFER_HOST_DEFAULT);
}

bool validPassword(const std::string& p) {
    return p.size() == 4 && std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int sayFailure(rt::Runtime& runtime, const urno::transfer::Failure& f) {
    if (f.status == 0)
        std::fprintf(stderr, "urno-save: %s: no answer from the transfer service at %s; nothing changed\n",
                     f.message.c_str(), transferHost(runtime).c_str());
    else
        std::fprintf(stderr, "urno-save: %s (%s, HTTP %d%s)\n", f.message.c_str(), f.error.c_str(), f.status,
                     f.triesLeft >= 0 ? (", tries left " + std::to_string(f.triesLeft)).c_str() : "");
    return 1;
}

// Uploads the tree the next start would load, as the game's own AMF 3 bytes.
int transferIssue(rt::Runtime& runtime, const std::string& name, const std::string& password) {
    std::string why;
    std::optional<Value> tree = loadedTree(runtime, name, &why);
    if (!tree) {
        std::fprintf(stderr, "urno-save: %s: %s\n", name.c_str(), why.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    try {
        rt::amf3::encodeWithinLimits(*tree, bytes, rt::amf3::Limits{});
    } catch (const rt::amf3::EncodeError& e) {
        std::fprintf(stderr, "urno-save: %s: %s\n", name.c_str(), e.what());
        return 1;
    }
    int rc = 1;
    urno::transfer::TransferClient(runtime.http(), transferHost(runtime))
        .issue(std::move(bytes), password, [&](std::variant<urno::transfer::Issued, urno::transfer::Failure> r) {
            if (auto* f = std::get_if<urno::transfer::Failure>(&r)) {
                rc = sayFailure(runtime, *f);
                return;
            }
            auto& got = std::get<urno::transfer::Issued>(r);
            std::time_t t = static_cast<std::time_t>(got.expiresAt);
            char when[64];
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&t));
            std::printf("code: %s\nexpires: %s (%lld)\n", urno::transfer::displayCode(got.code).c_str(), when,
                        static_cast<long long>(got.expiresAt));
            rc = 0;
        });
    settle(runtime.http());
    return rc;
}

// The two ends of a claimed code's hold on the service, and what the player
// is told of each: `failed (the service's error); then`, or `done`.
struct HoldEnd {
    void (urno::transfer::TransferClient::*call)(std::string, std::string,
                                                 std::function<void(std::optional<urno::transfer::Failure>)>);
    const char* failed;
    const char* then;
    const char* done;  // nothing said when empty
};
const HoldEnd kGiveBack{&urno::transfer::TransferClient::release, "the code could not be given back",
                        "it can be claimed again in a few minutes", "the code was given back; it can be claimed again"};
const HoldEnd kTake{&urno::transfer::TransferClient::confirm, "the save is taken, but the service was not told",
                    "the code may answer again once its hold runs out", ""};

// Ends the hold one way, waits for the service's answer and says how it went.
void endHold(rt::Http& http, urno::transfer::TransferClient& client, const std::string& code, const std::string& token,
             const HoldEnd& end) {
    std::optional<urno::transfer::Failure> why;
    (client.*end.call)(code, token, [&](std::optional<urno::transfer::Failure> f) { why = std::move(f); });
    settle(http);
    if (why)
        std::fprintf(stderr, "urno-save: %s (%s); %s\n", end.failed, why->error.c_str(), end.then);
    else if (*end.done)
        std::fprintf(stderr, "urno-save: %s\n", end.done);
}

// Takes the save of a code in as import does: the claim holds the code for
// us, the reserve is written, and only then is the transfer ended on the
// server. A reserve that cannot be written gives the code back. The folder is
// locked before the claim, so a game running on it cannot spoil it.
int transferClaim(rt::Runtime& runtime, const std::string& name, const std::string& typed,
                  const std::string& password) {
    std::string code = urno::transfer::normaliseCode(typed);
    if (code.empty()) {
        std::fprintf(stderr, "urno-save: %s is not a transfer code (12 letters and digits, XXXX-XXXX-XXXX)\n",
                     typed.c_str());
        return 2;
    }
    if (!lockOrSay(runtime.files(), "claim")) return 1;
    std::optional<urno::transfer::Claimed> claimed;
    int rc = 1;
    urno::transfer::TransferClient client(runtime.http(), transferHost(runtime));
    client.claim(code, password, [&](std::variant<urno::transfer::Claimed, urno::transfer::Failure> r) {
        if (auto* f = std::get_if<urno::transfer::Failure>(&r))
            rc = sayFailure(runtime, *f);
        else
            claimed = std::move(std::get<urno::transfer::Claimed>(r));
    });
    settle(runtime.http());
    if (!claimed) return rc;
    std::string source = "transfer " + urno::transfer::displayCode(code);
    rt::amf3::DecodeResult d = rt::amf3::decode(claimed->save, rt::amf3::Limits{});
    if (d.ok() && d.consumed == claimed->save.size() && d.value.isObject())
        rc = writeReserve(runtime, name, d.value, source, /*force=*/true);
    else
        std::fprintf(stderr, "urno-save: %s: the service sent a save that does not decode\n", source.c_str());
    if (rc != 0) {
        endHold(runtime.http(), client, code, claimed->token, kGiveBack);
        return rc;
    }
    // The save is ours either way: the reserve stays.
    endHold(runtime.http(), client, code, claimed->token, kTake);
    return 0;
}

// Whether the folder holds anything of the store: dump and export of a name
// or a folder that was never saved to must say so, not print an empty tree.
bool saveExists(rt::Runtime& runtime, const std::string& name) {
    std::error_code ec;
    PrivateFiles& files = runtime.files();
    if (!std::filesystem::is_directory(files.folder(), ec)) return false;
    for (const char* suffix : {"_master", "_prim", "_reserve1", "_reserve2"})
        if (files.exists(name + suffix)) return true;
    try {
        auto& db = runtime.sharedObjects();
        return db.getLocal(name + "_seco")->stored() || db.getLocal(name)->stored();
    } catch (const rt::SharedObjectError&) {
        return true;  // something is there, though it cannot be read: dump tells
    }
}

std::optional<Value> currentTree(rt::Runtime& runtime, const std::string& name) {
    if (!saveExists(runtime, name)) return std::nullopt;
    return loadedTree(runtime, name);
}

}  // namespace

int main(int argc, char** argv) {
    // The tool's own runtime (its settings, HTTP and the shared-object store).
    rt::Runtime runtime;
    runtime.settings().declare("transfer_host");
    std::vector<std::string> args;
    std::optional<std::string> password;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--force") {
            force = true;
        } else if (a == "--data") {
            if (i + 1 >= argc) return usage();
            runtime.files().setFolder(argv[++i]);
        } else if (a == "--password") {
            if (i + 1 >= argc) return usage();
            password = argv[++i];
        } else if (a == "--setting") {
            std::string kv = i + 1 < argc ? argv[++i] : "";
            size_t eq = kv.find('=');
            if (eq == std::string::npos || !runtime.settings().known(kv.substr(0, eq))) return usage();
            runtime.settings().set(kv.substr(0, eq), kv.substr(eq + 1));
        } else {
            args.push_back(a);
        }
    }
    if (args.size() >= 3 && args[0] == "transfer") {
        const std::string& name = args[2];
        if (!PrivateFiles::validName(name)) {
            std::fprintf(stderr, "urno-save: bad store name %s\n", name.c_str());
            return 2;
        }
        if (!password || !validPassword(*password)) {
            std::fprintf(stderr, "urno-save: --password takes the transfer's 4 digits\n");
            return 2;
        }
        if (args[1] == "issue" && args.size() == 3) {
            runtime.setSharedObjectsReadOnly(true);
            if (!saveExists(runtime, name)) {
                std::fprintf(stderr, "urno-save: no save named %s in %s\n", name.c_str(),
                             runtime.files().folder().c_str());
                return 1;
            }
            return transferIssue(runtime, name, *password);
        }
        if (args[1] == "claim" && args.size() == 4) return transferClaim(runtime, name, args[3], *password);
        return usage();
    }
    if (password || args.size() < 2) return usage();
    const std::string& cmd = args[0];
    const std::string& name = args[1];
    if (!PrivateFiles::validName(name)) {
        std::fprintf(stderr, "urno-save: bad store name %s\n", name.c_str());
        return 2;
    }
    if ((cmd == "dump" || cmd == "export") && args.size() == 2) {
        // Reading only: the game may be running.
        runtime.setSharedObjectsReadOnly(true);
        if (!saveExists(runtime, name)) {
            std::fprintf(stderr, "urno-save: no save named %s in %s\n", name.c_str(), runtime.files().folder().c_str());
            return 1;
        }
        return cmd == "dump" ? dump(runtime, name) : exportTree(runtime, name);
    }
    if (cmd == "import" && args.size() == 3) {
        // The comparison only reads the database; the import writes a file.
        runtime.setSharedObjectsReadOnly(true);
        return importTree(runtime, name, args[2], force);
    }
    return usage();
}
