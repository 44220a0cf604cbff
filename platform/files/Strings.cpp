/*
 * Text helpers: case-insensitive compare and search, 1-based positions, trimming, and number
 * conversion that ignores the locale. Val scans the leading number by hand into separate whole,
 * fraction and exponent digit strings. It rebuilds them as plain ASCII for std::from_chars, and on
 * an out-of-range result asks DecimalMagnitude whether the number was too large or too small. Str
 * prints whole doubles as integers and other values in shortest round-trip form.
 */
#include "platform/files/Strings.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

// Only ASCII 0 to 9, so each character Val collects converts to a single digit byte with toLatin1.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Roughly the power of ten of a number given as its digits, enough to tell overflow from underflow.
long long DecimalMagnitude(const std::string& whole, const std::string& fraction,
                           const std::string& exponent) {
    // The exponent's digits are read with the sign skipped and clamped at 1e9 so the sums cannot
    // overflow. The result is the exponent plus the count of whole digits after leading zeros, or
    // minus the zeros that lead the fraction. Example: whole "12", exponent "400" gives 402; whole
    // "0", fraction "0001", exponent "-400" gives -403.
    long long power = 0;
    for (char c : exponent) {
        if (c >= '0' && c <= '9')
            power = std::min(power * 10 + (c - '0'), 1'000'000'000LL);
    }
    if (!exponent.empty() && exponent[0] == '-')
        power = -power;
    const auto firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string::npos)
        return power + static_cast<long long>(whole.size() - firstWhole);
    const auto firstFraction = fraction.find_first_not_of('0');
    if (firstFraction != std::string::npos)
        return power - static_cast<long long>(firstFraction);
    // Every digit is zero: the smallest value, so the caller takes the underflow branch.
    return std::numeric_limits<long long>::min();
}

} // namespace

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int InStr(const QString& source, const QString& find) {
    return InStr(1, source, find);
}

int InStr(int start, const QString& source, const QString& find) {
    // A start below 1 counts as 1; start n searches from 0-based index n - 1.
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from > source.size())
        return 0;
    // indexOf gives -1 when absent, so adding 1 gives 0 then and the 1-based position otherwise.
    // Example: InStr(3, "abcabc", "A") searches from index 2, finds 3 and returns 4.
    return static_cast<int>(source.indexOf(find, from, Qt::CaseInsensitive) + 1);
}

QString Trim(const QString& text) {
    return text.trimmed();
}

double Val(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces and tabs are skipped; any other leading non-numeric character ends the scan at
    // once, giving 0.
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');

    std::string whole, fraction, exponent;
    while (i < n && IsDigit(text[i]))
        whole += text[i++].toLatin1();
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(text[i]))
            fraction += text[i++].toLatin1();
    }
    // No digit on either side of the point, as in "." or "-", gives 0.
    if (whole.empty() && fraction.empty())
        return 0;
    // An exponent counts only with at least one digit: "2e" reads as 2.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        std::string digits;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            digits += text[j++].toLatin1();
        const qsizetype firstDigit = j;
        while (j < n && IsDigit(text[j]))
            digits += text[j++].toLatin1();
        if (j > firstDigit)
            exponent = digits;
    }

    // from_chars is locale-free, unlike strtod under the locale Qt sets.
    std::string number = whole.empty() ? "0" : whole;
    // The number is rebuilt only from collected digits, with "0" for an empty whole part. So ".5"
    // parses as "0.5", and "-1.5e3x" as "1.5e3", negated at the end to -1500.
    if (!fraction.empty())
        number += "." + fraction;
    if (!exponent.empty())
        number += "e" + exponent;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // Example: "1e999" is out of range with magnitude 1000, giving the largest double; "1e-999"
    // has magnitude -998 and gives 0.
    if (error == std::errc::result_out_of_range) {
        // Too small rounds to 0; too large stays finite.
        value = DecimalMagnitude(whole, fraction, exponent) > 0 ? std::numeric_limits<double>::max()
                                                                : 0.0;
    } else if (error != std::errc()) {
        value = 0;
    }
    // The sign is applied last, so overflow gives the largest finite value of either sign.
    return negative ? -value : value;
}

QString Str(int value) {
    return QString::number(value);
}
QString Str(long value) {
    return QString::number(value);
}
QString Str(long long value) {
    return QString::number(value);
}

QString Str(double value) {
    // Whole values below 1e15 in magnitude fit in long long and print without an exponent: 1e14
    // gives "100000000000000". NaN, infinities and fractions take the shortest 'g' form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace platform
