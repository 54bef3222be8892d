// The general number format and rounding for read-outs.
#include "platform/core/format.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vk {

// snprintf does the rounding in scientific form, and the layout below follows the exponent after
// rounding. 9.9996 at 4 digits becomes 1.000e+01, hence "10" and not "10.00".
std::string formatGeneral(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    digits = std::clamp(digits, 1, 17);
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    // buf: [-]d.ddddde[+-]xx, already rounded to the digits wanted.
    std::string s(buf);
    size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    bool negative = s[0] == '-';
    std::string mantissa;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (s[i] != '.') mantissa.push_back(s[i]);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string out = negative ? "-" : "";
    // 12345678 at 7 digits has exponent 7, so it turns into "1.234568E+07".
    if (exponent < -4 || exponent >= digits) {
        out += mantissa.substr(0, 1);
        if (mantissa.size() > 1) out += "." + mantissa.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + ex;
    }
    // 0.00015 has exponent -4, so three zeros go between the point and "15".
    if (exponent < 0) return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    size_t whole = static_cast<size_t>(exponent) + 1;
    // 60 has mantissa "6" and two whole digits, so one zero is added back; 37.5 has "375" and is
    // split after two.
    if (mantissa.size() <= whole) return out + mantissa + std::string(whole - mantissa.size(), '0');
    return out + mantissa.substr(0, whole) + "." + mantissa.substr(whole);
}

double roundToEven(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    decimals = std::clamp(decimals, 0, 15);
    double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Scaling a huge value can overflow; the value is then returned unrounded.
    if (!std::isfinite(scaled)) return value;
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    int mode = std::fegetround();
    // The rounding mode belongs to the caller's thread, so it is put back after use.
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(scaled) / scale;
    if (mode != FE_TONEAREST) std::fesetround(mode);
    // Turns a negative zero into a plain one: -0.2 at 0 decimals gives 0.
    return r == 0 ? 0.0 : r;
}

}  // namespace vk
