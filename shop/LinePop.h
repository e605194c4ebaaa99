#pragma once
#include <string>

#include "runtime/display/MovieClip.h"

namespace urno {

class Main;

// The messenger invite popup: opens with a short animation (frames 2 to 9)
// and offers to open the invite page in the browser, or to go back.
class LinePop : public rt::MovieClip {
public:
    explicit LinePop(const rt::Symbols& symbols, std::string _okSE = "", std::string _noSE = "");
    ~LinePop() override;

    int32_t stat = 0;  // 1 while open
    std::string okSeStr, noSeStr;

    void popOpen();
    bool isStat() const { return stat == 1; }
    // Stops listening, lets go of the game and empties itself.
    void popRemove();
    // The invite page: HTTPS on the app server host.
    static std::string inviteUrl(const std::string& domain, int32_t appID);

    std::string className() const override { return "LinePop"; }
    nlohmann::json fields() const override;

private:
    bool ready() const { return stat == 1 && currentFrame() == totalFrames(); }
    void _addBtn();
    void _backBtn();
    void playSE(const std::string& name);
    Main* parentMC_;
    rt::ListenerHandle addH_, backH_;
};

}  // namespace urno
