// Short decimal text of a number: at most nine decimals, no trailing zeros.
#pragma once
#include <string>

std::wstring FormatDouble(double value);
