#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The client of the save transfer service (urno-transfer): the old device
// uploads its save and gets a one-time code; the new device sends the code
// and the password back and gets the save. Over the runtime's HTTP facility,
// so the desktop, the page and urno-save share it; answers arrive on the game
// thread between frames, like every other request.
namespace rt {
class Http;
}

namespace urno::transfer {

struct Issued {
    std::string code;
    int64_t expiresAt = 0;  // unix seconds
};

// What went wrong, as the service said it: its status, its word
// ("wrong_password", "locked", ...), its message for the player and, after a
// wrong password, the tries left.
struct Failure {
    int status = 0;
    std::string error;
    std::string message;
    int triesLeft = -1;
};
// status 0, error "unreachable": no answer from the server.

// The 12 characters of a code the player typed (lower case, spaces and
// hyphens allowed); "" when it is not a valid code.
std::string normaliseCode(std::string_view typed);
// XXXX-XXXX-XXXX, as the code is shown.
std::string displayCode(std::string_view code);

class TransferClient {
public:
    // host[:port] (the build setting `transfer_host`), or a full http(s)
    // address of the service.
    TransferClient(rt::Http& http, std::string baseUrl);

    void issue(std::vector<uint8_t> amf3Save, std::string password,
               std::function<void(std::variant<Issued, Failure>)> done);
    void claim(std::string code, std::string password,
               std::function<void(std::variant<std::vector<uint8_t>, Failure>)> done);

private:
    rt::Http& http_;
    std::string base_;
};

}  // namespace urno::transfer
