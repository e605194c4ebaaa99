/*
 * Does the screenless work of a save transfer: it measures and ranks save trees, words errors for
 * the player, filters typed characters, and checks and stores a received save. Nothing is kept
 * between calls; the two typing helpers change the string they are given. A received save goes
 * through readSave first, and the tree it yields can then be measured by summarize and written by
 * writeReserve, which makes no check of its own.
 */
#include "shop/TransferPro.h"

#include <ctime>

#include "core/SaveKeys.h"
#include "runtime/storage/FileStream.h"
#include "runtime/value/Amf3.h"
#include "store/SaveKeyTable.h"

namespace urno::TransferPro {

namespace {

constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

}  // namespace

SaveSummary summarize(const rt::Value& tree) {
    SaveSummary s;
    s.totalMakeMoney = tree.get(SaveKey::totalMakeMoney).asNumber();
    s.tapCount = tree.get(SaveKey::tapCount).asInt();
    s.feverTimeNum = tree.get(SaveKey::feverTimeNum).asInt();
    rt::Value souchi = tree.get(SaveKey::souchiNumArray);
    for (size_t i = 0; i < souchi.length(); ++i) s.devices += souchi.at(i).asInt();
    return s;
}

int fartherOf(const SaveSummary& a, const SaveSummary& b) {
    // Money settles it even when the devices point the other way: 500 with 2 devices against 300
    // with 9 gives -1.
    if (a.totalMakeMoney != b.totalMakeMoney) return a.totalMakeMoney > b.totalMakeMoney ? -1 : 1;
    if (a.devices != b.devices) return a.devices > b.devices ? -1 : 1;
    return 0;
}

std::string failureText(const transfer::Failure& f, bool claiming) {
    const std::string& e = f.error;
    if (e == "unreachable")
        return "サーバーにつながりませんでした。\nネットワークをたしかめて\nもう一度ためしてください。";
    if (e == "bad_request") return claiming ? "コードかパスワードの形が\nちがいます。" : "パスワードの形がちがいます。";
    if (e == "wrong_password") {
        std::string t = "パスワードがちがいます。";
        if (f.triesLeft > 0)
            t += "\nあと" + std::to_string(f.triesLeft) + "回まちがえると\nこのコードは使えなくなります。";
        return t;
    }
    if (e == "unknown_code") return "このコードは見つかりません。\nまちがっているか、もう使われています。";
    if (e == "claimed") return "このコードはいま、ほかの端末で\n引き継ぎ中です。\n10分ほどしてからためしてください。";
    if (e == "expired") return "このコードは有効期限（7日）が\nすぎています。\n元の端末で発行しなおしてください。";
    if (e == "locked")
        return "パスワードを10回まちがえたため\nこのコードはロックされました。\n元の端末で発行しなおしてください。";
    if (e == "too_large") return "データが大きすぎて送れません。";
    if (e == "bad_save") return claiming ? "このコードのデータは\n読みこめません。" : "このデータは送れません。";
    if (e == "rate_limited") return "アクセスが多すぎます。\nしばらくしてから\nもう一度ためしてください。";
    if (e == "unavailable") return "いまは引き継ぎができません。\nしばらくしてから\nもう一度ためしてください。";
    if (!f.message.empty()) return f.message;
    return "引き継ぎができませんでした。";
}

std::string dateText(double ms) {
    // Written as a negation so that NaN ends here too, along with zero and negative times.
    if (!(ms > 0)) return "-";
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "-";
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &tm);
    return buf;
}

bool addDigit(std::string& password, char digit) {
    if (digit < '0' || digit > '9' || password.size() >= 4) return false;
    password += digit;
    return true;
}

bool addCodeChar(std::string& code, char c) {
    // Letters are folded to capitals before the lookup, so a typed 'k' is stored as 'K'; 'o' still
    // fails, as the alphabet has no 'O'.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kAlphabet.find(c) == std::string_view::npos || code.size() >= 12) return false;
    code += c;
    return true;
}

std::string_view codeAlphabet() {
    return kAlphabet;
}

std::optional<rt::Value> readSave(std::span<const uint8_t> amf3, std::string* why) {
    rt::amf3::DecodeResult r = rt::amf3::decode(amf3);
    // A valid tree followed by extra bytes is refused as well. The value is looked at only after
    // the decode has succeeded.
    if (!r.ok() || r.consumed != amf3.size() || !r.value.isObject()) {
        if (why) *why = !r.ok() ? "does not decode" : r.consumed != amf3.size() ? "bytes after the tree" : "not a tree";
        return std::nullopt;
    }
    if (auto bad = SaveKeyTable::check(SaveKeyTable::GAME_STORE, r.value)) {
        if (why) *why = *bad;
        return std::nullopt;
    }
    return std::move(r.value);
}

bool writeReserve(rt::PrivateFiles& files, const rt::Value& tree) {
    // The same steps as the page's import and urno-save import: the store
    // merges it at the next start, keeping the current save first.
    rt::FileStream out(files);
    std::string name = std::string(SaveKeyTable::GAME_STORE) + "_reserve1";
    bool ok = out.open(name, rt::FileStream::Mode::Write) == rt::FileStream::Status::Ok &&
              out.writeObject(tree) == rt::FileStream::Status::Ok && out.commit() == rt::FileStream::Status::Ok;
    // close() stands on the left so that it runs even after a failed step; commit() is reached
    // only when the open and the write both succeeded.
    ok = out.close() && ok;
    return ok;
}

}  // namespace urno::TransferPro
