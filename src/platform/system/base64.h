#pragma once
// Base64 text (RFC 4648: the standard alphabet, "=" padding, no line breaks).
//
// Decoding is strict: the text must be a whole number of four-character
// groups of the alphabet, padding may only close the last group ("xx==" or
// "xxx="), and the bits the padding drops must be zero, so every byte string
// has exactly one accepted text. Whitespace and line breaks are refused too.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string base64Encode(std::span<const uint8_t> bytes);
std::string base64Encode(std::string_view bytes);

// Throws Base64Error saying what is wrong and where.
std::vector<uint8_t> base64Decode(std::string_view text);
// Nothing for text that is not valid Base64.
std::optional<std::vector<uint8_t>> tryBase64Decode(std::string_view text);

}  // namespace vk
