// Numbers and bytes as orvendelctl reads and writes them: decimal, '.' as the
// decimal point whatever the locale, upper-case hex pairs.
#pragma once

#include <string>
#include <string_view>

// A decimal integer literal with an optional sign that fits an int.
bool parseIntArg(std::string_view text, int *value);

// A decimal number ("1", "-.5", "2.5e3") that neither overflows nor
// underflows to 0, or nan, inf or infinity with an optional sign, in any
// case. No blanks, no group separators, no hex.
bool parseDoubleArg(std::string_view text, double *value);

// An option's value: blanks around it are allowed.
std::string_view trimmed(std::string_view text);

// "A5 00 00 00 00 18": upper-case hex pairs separated by single spaces.
std::string hexBytes(const unsigned char *bytes, int length);
