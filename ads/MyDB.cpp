#include "ads/MyDB.h"

#include "ads/AdRules.h"

#include "runtime/net/Http.h"
#include "runtime/net/Url.h"
#include "store/MyFileObject.h"
#include "store/SharedKeys.h"

namespace urno {

void MyDB::_install(rt::Http& http, const std::string& domain, const std::string& appName,
                    std::shared_ptr<MyFileObject> so, int32_t os) {
    std::string url = "http://" + domain + "/install/" + rt::percentEncode(appName) +
                      "_install.php?ram=" + std::to_string(AdRules::randomInt(1, 99999)) + "&os=" + std::to_string(os);
    std::weak_ptr<MyFileObject> store = so;
    try {
        // Only an answer counts: an error status is a failed report and the
        // next game-screen start sends it again.
        http.get({url}, {nullptr,
                         [store](const rt::HttpResponse&) {
                             if (auto s = store.lock()) {
                                 s->data.set(SaveKey::install, 1);
                                 s->flush();
                             }
                         },
                         nullptr});
    } catch (const std::exception&) {
    }
}

}  // namespace urno
