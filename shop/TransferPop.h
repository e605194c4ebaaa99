#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/value/Value.h"
#include "shop/TransferPro.h"

namespace rt {
class TextField;
}

namespace urno {

class Main;

// データ引き継ぎ: moves the save to another device with a one-time code.
// Issue: the player sets a 4-digit password, the save goes up, the popup
// shows the code, the password and the expiry. Enter: the player types the
// code and the password, the save comes down, the popup shows it beside
// the current one and marks the farther, while the service holds the code
// for this device; once the player confirms it is written as the store's
// reserve (as an import is), the transfer is ended on the service, and the
// game starts again to take it in. Leaving the compare view gives the code
// back. Built in code from the game's popup art; one page at a time.
class TransferPop : public rt::MovieClip {
public:
    enum Page : int32_t {
        CLOSED = 0,
        MENU = 1,
        SET_PASSWORD = 2,
        ISSUING = 3,
        ISSUED = 4,
        ENTER_CODE = 5,
        ENTER_PASSWORD = 6,
        CLAIMING = 7,
        COMPARE = 8,
        TAKEN = 9,
        FAILED = 10,
        CONFIRMING = 11,
    };

    explicit TransferPop(Main& parentMC);
    ~TransferPop() override;

    void _open();
    void _close();
    bool isOpen() const { return stat != CLOSED; }

    int32_t stat = CLOSED;
    std::string password, code;  // as typed
    std::string issuedCode;
    double expiresAt = 0;  // unix seconds
    std::string message;   // of the last failure
    int32_t farther = 0;   // -1 the current save, 1 the transferred one, 0 neither

    std::string className() const override { return "TransferPop"; }
    nlohmann::json fields() const override;

private:
    void show(int32_t page);
    void build();
    void buildMenu();
    void buildPassword(bool issuing);
    void buildCode();
    void buildWait(const std::string& what);
    void buildIssued();
    void buildCompare();
    void buildTaken();
    void buildFailed();

    void issue();
    void claim();
    void take();
    void confirm();
    void release();
    void fail(const transfer::Failure& f, bool claiming, int32_t backTo);
    void typedPassword();
    void typedCode();

    // Parts, added to the current page.
    std::shared_ptr<rt::Sprite> makeButton(const std::string& label, double w, double h, int colour, double textSize);
    std::shared_ptr<rt::DisplayObjectContainer> button(const std::string& name, const std::string& label, double x,
                                                       double y, double w, double h, int colour,
                                                       std::function<void()> tapped, double textSize = 32);
    std::shared_ptr<rt::TextField> text(const std::string& name, const std::string& t, double x, double y, double w,
                                        double h, double size, uint32_t colour, int align, bool multiline = false);
    void window(double x, double y, double w, double h);
    void title(const std::string& t, double y);
    void digitPad(double top);
    // One key of a pad that types into `target`: a character is added through
    // `add` (which refuses what does not fit), the delete key (`key` 0) takes
    // the last one off; either way `typed` shows the result.
    void padKey(char key, double x, double y, double w, double h, double textSize, std::string& target,
                bool (*add)(std::string&, char), void (TransferPop::*typed)());
    void playSE(const std::string& name);

    Main* parentMC_;
    std::shared_ptr<rt::Sprite> page_;
    std::shared_ptr<rt::TextField> passText_, codeText_;
    std::vector<rt::ListenerHandle> handles_;
    int32_t backTo_ = MENU;
    std::optional<rt::Value> claimed_;
    std::string claimToken_;  // holds the claimed code for this device
    TransferPro::SaveSummary mine_, theirs_;
    // Answers to a request of a popup closed or gone since are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int requestNo_ = 0;
};

}  // namespace urno
