#pragma once
// Numbers as read-outs show them.
//
// The general format: the shortest text of the value rounded to at most
// `significantDigits` significant digits, without trailing zeros or a
// trailing point ("60", "37.5", "12.35"); scientific ("1E+07", "1.5E-05")
// when the decimal exponent is below -4 or at least the digit count, with
// a signed exponent of two digits or more. NaN is "NaN", infinities
// "Infinity" and "-Infinity"; a negative zero shows as "0". Floats take 7
// digits by default, doubles 15.

#include <string>

namespace vk {

std::string formatGeneral(double value, int significantDigits);
inline std::string formatGeneral(float value) { return formatGeneral(static_cast<double>(value), 7); }
inline std::string formatGeneral(double value) { return formatGeneral(value, 15); }

// `value` rounded to `decimals` places (0 to 15), a half going to the even
// neighbour, as a double (math.h's roundHalfEven gives whole numbers);
// 2.5 to 2, 3.5 to 4, on the value's binary form.
double roundToEven(double value, int decimals);

}  // namespace vk
