#pragma once

#include <QString>

namespace platform {

// Equal without regard to letter case.
bool SameText(const QString& a, const QString& b);

// 1-based position of find in source, letter case ignored; 0 when absent. The search starts at
// position start (1-based); an empty find is found at start.
int InStr(const QString& source, const QString& find);
int InStr(int start, const QString& source, const QString& find);

// Without leading and trailing white space.
QString Trim(const QString& text);

// The leading number of text: blanks skipped, then sign, digits, fraction and exponent, up to the
// first character that does not fit. 0 without a number; never raises. Overflow gives the largest
// finite value of its sign.
double Val(const QString& text);

// Decimal text without locale: Str(15001) is "15001", Str(1.5) "1.5".
QString Str(int value);
QString Str(long value);
QString Str(long long value);
QString Str(double value);

} // namespace platform
