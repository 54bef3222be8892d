#include <gtest/gtest.h>

#include "platform/system/base64.h"

namespace vk {
namespace {

std::string text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(Base64, KnownVectorsRoundTrip) {
    // RFC 4648 section 10, plus bytes that use the last two alphabet characters.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (auto& [plain, encoded] : rows) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(text(base64Decode(encoded)), plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<uint8_t> all;
    for (int len = 0; len < 260; ++len) {
        EXPECT_EQ(base64Decode(base64Encode(all)), all) << len;
        all.push_back(static_cast<uint8_t>(len * 37 + 11));
    }
}

TEST(Base64, BadInputIsRefused) {
    const std::pair<std::string, const char*> rows[] = {
        {"Zg=", "length"},         // not a multiple of four
        {"Zm9", "length"},
        {"Z", "length"},
        {"Zm9v\n", "length"},      // line break
        {"Zm 9", "not Base64"},     // blank
        {"Zm9v\r\nYmFy", "length"},
        {"Zm-_", "not Base64"},     // URL-safe alphabet
        {"Zm9*", "not Base64"},
        {std::string("Zm\0v", 4), "not Base64"},
        {"Zm\xc3\xa9", "not Base64"},
        {"====", "padding"},        // padding only
        {"Z===", "padding"},        // three padding characters
        {"Zg=A", "padding"},        // padding inside the group
        {"Zg==Zm9v", "padding"},    // padding before the end
        {"Zh==", "non-zero bits"},  // 'h' leaves bits the padding drops
        {"Zm9=", "non-zero bits"},
    };
    for (auto& [input, why] : rows) {
        SCOPED_TRACE(input);
        EXPECT_FALSE(tryBase64Decode(input).has_value());
        try {
            base64Decode(input);
            ADD_FAILURE() << "accepted";
        } catch (const Base64Error& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace vk
