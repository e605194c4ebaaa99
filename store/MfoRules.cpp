#include "store/MfoRules.h"

#include <cstdint>

#include "store/MyFileObject.h"

MfoRules::FlushChoice MfoRules::flushTarget(int IGNORE_FLG, int activationFlg, int exitFlg) {
    if (IGNORE_FLG == 1) return {TARGET_PRIMARY, false};
    if (IGNORE_FLG == 2) return {TARGET_SECONDARY, false};
    if (activationFlg == 0) return {TARGET_PRIMARY, true};
    if (activationFlg == 1) return {TARGET_SECONDARY, true};
    // Deactivated: only an exit under way still writes.
    if (exitFlg == 1) return {TARGET_SECONDARY, true};
    return {TARGET_NONE, false};
}

MfoRules::CopyChoice MfoRules::chooseCopy(bool primRead, int primCounter, bool secoRead, int secoCounter,
                                          int primErrorFlg, int secoErrorFlg) {
    CopyChoice c{USE_NONE, false, false, false, -1};
    if (primRead && secoRead) {
        int64_t p = primCounter, s = secoCounter;
        if (p > s) {
            c.use = USE_PRIMARY;
            c.rewriteSecondary = p - s > 5;
        } else {
            c.use = USE_SECONDARY;
            c.rewritePrimary = s - p > 5;
        }
    } else if (primRead) {
        c.use = USE_PRIMARY;
        c.rewriteSecondary = true;
        c.fileStatus = MyFileObject::READ_PRIM_ONLY;
    } else if (secoRead) {
        c.use = USE_SECONDARY;
        c.rewritePrimary = true;
        c.fileStatus = MyFileObject::READ_SECO_ONLY;
    } else if (primErrorFlg != 0 && secoErrorFlg != 0) {
        c.failure = true;
        c.fileStatus = MyFileObject::READ_FAILURE;
    }
    return c;
}

int MfoRules::pickOldData(const OldSide& prim, const OldSide& seco) {
    if (prim.read && prim.usable && prim.old && seco.read && seco.usable && seco.old)
        return prim.time > seco.time ? USE_PRIMARY : USE_SECONDARY;
    if (prim.read && prim.old) return USE_PRIMARY;
    if (seco.read && seco.old) return USE_SECONDARY;
    return USE_NONE;
}

int MfoRules::pickReserve(bool ok1, double time1, bool ok2, double time2) {
    if (!ok1 && !ok2) return 0;
    if (ok1 != ok2) return ok1 ? 1 : 2;
    return time1 >= time2 ? 1 : 2;
}

namespace {

rt::Value copied(const rt::Value& value) {
    if (value.isArray()) {
        // The copy keeps the source's shape: its elements at the same places,
        // its keys as keys. A key that names a far index ("16777215") stays a
        // key, so a copy never allocates more than the source holds.
        rt::Value out = rt::Value::array();
        const rt::ValueArray& src = *value.arrayData();
        rt::ValueArray& dst = *out.arrayData();
        size_t end = src.items.size();
        while (end > 0 && !src.items[end - 1]) --end;  // as if each present element were set in turn
        dst.items.resize(end);
        for (size_t i = 0; i < end; ++i)
            if (src.items[i]) dst.items[i] = copied(*src.items[i]);
        dst.props.reserve(src.props.size());
        for (const auto& [k, e] : src.props) dst.props.emplace_back(k, copied(e));
        return out;
    }
    if (value.isNullish()) return nullptr;
    return value;  // numbers and strings by value; objects and booleans by reference
}

}  // namespace

void MfoRules::writeInData(const std::string& name, rt::Value& target, const rt::Value& value) {
    target.set(name, copied(value));
}

void MfoRules::copyAllKeys(rt::Value& into, const rt::Value& from) {
    if (const rt::ValueObject* o = from.objectData()) {
        // Every copy is made before the first is set: `from` and `into` may
        // share objects, and setting them all at once looks the keys up ahead.
        std::vector<std::pair<std::string, rt::Value>> members;
        members.reserve(o->size());
        for (const auto& [k, v] : o->members()) members.emplace_back(k, copied(v));
        if (into.isNullish()) into = rt::Value::object();
        if (rt::ValueObject* target = into.objectData()) {
            target->setAll(std::move(members));
        } else {
            for (auto& [k, v] : members) into.set(k, std::move(v));
        }
    } else if (const rt::ValueArray* a = from.arrayData()) {
        // Straight over the elements and keys: looking each key up again
        // would walk the keys before it.
        const rt::Value keep = from;  // `into` may be `from`
        for (size_t i = 0; i < a->items.size(); ++i)
            if (a->items[i]) writeInData(std::to_string(i), into, *a->items[i]);
        auto props = a->props;
        for (const auto& [k, v] : props) writeInData(k, into, v);
    }
}
