#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class Http;
}

class MyFileObject;  // the game's store (store/), in no namespace

namespace urno {

// The install report: once per installation the maker's app server hears of
// it; `install` = 1 is stored when it answers.
class MyDB {
public:
    MyDB() = delete;
    // `os`: 1 on iOS, 2 elsewhere.
    static void _install(rt::Http& http, const std::string& domain, const std::string& appName,
                         std::shared_ptr<MyFileObject> so, int32_t os);
};

}  // namespace urno
