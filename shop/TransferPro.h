#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/value/Value.h"
#include "transfer/TransferClient.h"

namespace rt {
class PrivateFiles;
}

namespace urno {

// The data transfer's logic without a screen: what a save shows of itself,
// which of two saves went farther, the player's messages, and taking a
// transferred save in the way an import does.
namespace TransferPro {

// What the compare view shows of one save, read from its keys.
struct SaveSummary {
    double totalMakeMoney = 0;
    int64_t devices = 0;  // every device on every floor
    int32_t tapCount = 0;
    int32_t feverTimeNum = 0;
};
SaveSummary summarize(const rt::Value& tree);

// -1: the first went farther, 1: the second, 0: neither. The gold made over
// the whole game decides; the devices only when it is the same.
int fartherOf(const SaveSummary& a, const SaveSummary& b);

// The message the popup shows for a failed request, in Japanese. `claiming`:
// the request was a claim (an issue's bad_save is about the player's own save).
std::string failureText(const transfer::Failure& f, bool claiming);

// "2027/01/09 00:00" in the device's local time; "-" for 0.
std::string dateText(double msSince1970);

// The password as typed so far: four ASCII digits at most.
bool addDigit(std::string& password, char digit);
// The code as typed so far: the code alphabet only, 12 characters at most.
bool addCodeChar(std::string& code, char c);
// The keys of the on-screen code keyboard, in order.
std::string_view codeAlphabet();

// A transferred save as a tree, checked as `urno-save import` checks a save;
// nothing (and `why` says so) when it is not one the game could have written.
std::optional<rt::Value> readSave(std::span<const uint8_t> amf3, std::string* why = nullptr);

// Writes the tree as the game store's reserve in `files`' folder, whole or
// not at all: the next start merges it over the current save, as after an
// import. False when it could not be written (any earlier reserve stays as
// it was).
bool writeReserve(rt::PrivateFiles& files, const rt::Value& tree);

}  // namespace TransferPro

}  // namespace urno
