/*
 * Turns bytes into Base64 text and back. Both directions share one alphabet string: the encoder
 * indexes it directly, and the decoder uses a reverse table built from it at compile time. The
 * throwing and the non-throwing decoder run the same checks in one helper, which reports a fault
 * as text; one wraps that text in an exception, the other drops it.
 */
#include "platform/system/base64.h"

#include <array>

namespace vk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> t{};
    // Zero is the value of 'A', so characters outside the alphabet need -1 to be told apart; '='
    // stays -1 too.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kValues = makeTable();

// Decodes into `out`; returns an empty string on success, else what is wrong.
std::string decode(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 4 != 0)
        return "length " + std::to_string(text.size()) + " is not a multiple of 4";
    size_t padding = 0;
    // Non-empty text has at least four characters here, so the index size - 2 is in range. The '='
    // signs counted here are left out of the loop below.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    const size_t data = text.size() - padding;
    uint32_t acc = 0;
    for (size_t i = 0; i < data; ++i) {
        int v = kValues[static_cast<uint8_t>(text[i])];
        if (v < 0) {
            // For "T===" padding is 2, so the '=' at position 1 is still read as data and refused
            // here.
            if (text[i] == '=') return "padding at position " + std::to_string(i) + " before the end";
            return "character " + std::to_string(static_cast<uint8_t>(text[i])) + " at position " +
                   std::to_string(i) + " is not Base64";
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (i % 4 == 3) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
        }
    }
    if (padding == 2) {  // one byte in two characters: 4 bits to spare
        // "TQ==" gives acc = 19 * 64 + 16 = 1232, whose low four bits are 0, and 1232 >> 4 = 77,
        // 'M'. "TR==" gives 1233 and is refused, as it would name the same byte.
        if (acc & 0x0f) return "non-zero bits before the padding";
        out.push_back(static_cast<uint8_t>(acc >> 4));
    } else if (padding == 1) {  // two bytes in three characters: 2 bits to spare
        if (acc & 0x03) return "non-zero bits before the padding";
        out.push_back(static_cast<uint8_t>(acc >> 10));
        out.push_back(static_cast<uint8_t>(acc >> 2));
    }
    return {};
}

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // The absent bytes count as zero, which is what lets decode insist on zero spare bits.
    if (rest == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    return base64Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    std::string why = decode(text, out);
    if (!why.empty()) throw Base64Error("invalid Base64: " + why);
    return out;
}

std::optional<std::vector<uint8_t>> tryBase64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    if (!decode(text, out).empty()) return std::nullopt;
    return out;
}

}  // namespace vk
