// Number texts of the window and of the settings file, with the decimal separator passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "%g": at most 15 significant digits, trailing zeros and a bare separator dropped; plain notation for
// decimal exponents -3..15 of 0.d1d2..., else "1E-005" style (at least three exponent digits).
std::string FormatGeneral(double Value, char Separator);

// "%.*f": Decimals places, halves away from zero, never "-0".
std::string FormatFixed(double Value, int Decimals, char Separator);

// "%d".
std::string FormatInt(int64_t Value);

// The settings file's float: "." always, 15 significant digits, "1E-5" / "1E20" outside -3..15.
std::string FormatFileFloat(double Value);

// Window rule: optional blanks, sign, digits with one optional separator, optional exponent, optional blanks.
std::optional<double> ParseFloat(std::string_view Text, char Separator);

// Settings file rule for floats ("." only; trailing blanks allowed; out of range is invalid).
std::optional<double> ParseFileFloat(std::string_view Text);

// Settings file rule for integers: decimal fitting 32 bits signed, or "$", "x", "X", "0x", "0X" hexadecimal.
std::optional<int32_t> ParseFileInt(std::string_view Text);

// The value of a hexadecimal digit, 0 to 15, in either case; -1 for any other character.
int HexDigitValue(char C);
