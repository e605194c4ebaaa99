#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace urno::transfer {

// Standard base64 (RFC 4648, '+' '/', padded), as the transfer service's
// JSON carries a save's bytes.
std::string base64Encode(std::span<const uint8_t> bytes);
// Nothing unless `text` is canonical padded base64: a length that is not a
// multiple of 4, a stray character, padding inside, or leftover bits that are
// not zero all fail, so one save has exactly one text.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace urno::transfer
