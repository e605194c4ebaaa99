#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdLookup.h"

class MyFileObject;  // the game's store (store/), in no namespace

namespace urno {

class AdHost;

// Fetches the NG list: fragments of addresses that a banner's web view may
// follow by itself instead of sending them to the browser. Kept in the store
// "ng_ad_string" (never flushed, so each run starts with none) until the
// first answer; failures retry every 15 seconds.
class AD_NG : public AdLookup {
public:
    AD_NG(const std::string& domain, AdHost* main);
    ~AD_NG() override;

    std::vector<std::string> get_ng_list() const;

    std::shared_ptr<MyFileObject> so;

    nlohmann::json fields() const;

private:
    void answered(const std::string& body) override;
};

}  // namespace urno
