/*
 * Pairs layout symbol names with the classes to build for them; each string has to match the
 * layout's symbol name exactly.
 */
#include "game/FieldClasses.h"

#include "game/CharaField.h"
#include "game/Haikei.h"
#include "game/Murabito.h"
#include "game/ResultPop.h"
#include "game/Shujinkou.h"
#include "runtime/display/ClassRegistry.h"

namespace urno {

void registerFieldClasses(rt::ClassRegistry& r) {
    r.add<CharaField>("CharaField");
    r.add<Shujinkou>("Shujinkou");
    r.add<Murabito>("Murabito");
    r.add<Haikei>("Haikei");
    r.add<ResultPop>("ResultPop");
}

}  // namespace urno
