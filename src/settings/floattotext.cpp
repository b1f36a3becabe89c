/*
 * Qt rounds the value to scientific form, which is then cut into sign, digits and exponent so the
 * decimal point can be placed by hand. NaN, infinities and zero return early, leaving only finite
 * nonzero values for that.
 */
#include "floattotext.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace zorlant {

namespace {
constexpr int kPrecision = 15;
}

QString FloatToText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal too, so it loses its sign here.
    if (value == 0)
        return QStringLiteral("0");

    const QString point = QLocale().decimalPoint();
    // Round to the significant digits first: the rounding can carry into the exponent.
    const QByteArray e = QByteArray::number(value, 'e', kPrecision - 1); // [-]d.ddddddddddddddde[+-]XX
    const bool negative = e.startsWith('-');
    const qsizetype ePos = e.indexOf('e');
    QByteArray digits = e.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // the point after the first digit
    // 999999999999999.9 rounds to 1.00000000000000e+15, so the exponent is 15 and the result 1E15.
    const int exponent = std::atoi(e.constData() + ePos + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent < kPrecision && exponent >= -5) {
        // 1234.5 has digits 12345 and exponent 3, giving 1234 and 5; 100 keeps only digit 1, so
        // two zeros are padded back.
        if (exponent >= 0) {
            QByteArray whole = digits.left(exponent + 1);
            whole += QByteArray(exponent + 1 - whole.size(), '0');
            out += QString::fromLatin1(whole);
            if (digits.size() > exponent + 1)
                out += point + QString::fromLatin1(digits.mid(exponent + 1));
        } else {
            // 0.00012 has exponent -4, so three zeros precede the digits 12.
            out += QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) +
                   QString::fromLatin1(digits);
        }
    } else {
        out += QLatin1Char(digits.front());
        if (digits.size() > 1)
            out += point + QString::fromLatin1(digits.mid(1));
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return out;
}

} // namespace zorlant
