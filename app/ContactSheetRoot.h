#pragma once
#include <string>
#include <vector>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/TextField.h"

namespace urno {

// A browsable view of the library: every picture and clip, one page at a
// time, clips playing. Tap the right half for the next page, the left half
// for the previous one.
class ContactSheetRoot : public rt::Sprite {
public:
    ContactSheetRoot();
    std::string className() const override { return "ContactSheet"; }
    nlohmann::json fields() const override { return {{"page", page_}, {"pages", pages()}}; }

private:
    void showPage(int page);
    int pages() const;
    std::vector<std::string> names_;
    int page_ = 0;
    std::shared_ptr<rt::Sprite> content_;
    std::shared_ptr<rt::TextField> title_;
};

} // namespace urno
