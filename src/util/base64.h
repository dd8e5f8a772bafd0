#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace qorvel::util {

std::string base64_encode(std::string_view bytes);
// Absent when the text is not well-formed base64 (white space is not allowed).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace qorvel::util
