#include "striptonumber.h"

#include "failure.h"

#include <QLocale>

#include <cmath>

namespace zorlant {

namespace {

QChar decimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The locale-aware conversion of a kept text: [sign] digits [separator digits], either digit run
// may be empty, but not everything after the sign.
double convert(const QString& kept, QChar separator) {
    const auto refuse = [&] {
        throw Failure(QStringLiteral("'%1' is not a valid floating point value").arg(kept));
    };
    qsizetype i = 0;
    QByteArray c; // the same number in the C locale
    if (kept.front() == QLatin1Char('+') || kept.front() == QLatin1Char('-')) {
        c += char(kept.front().unicode());
        ++i;
    }
    if (i == kept.size())
        refuse();
    QByteArray whole, fraction;
    bool seenSeparator = false;
    for (; i < kept.size(); ++i) {
        const QChar ch = kept[i];
        if (isDigit(ch)) {
            (seenSeparator ? fraction : whole) += char(ch.unicode());
        } else if (ch == separator && !seenSeparator) {
            seenSeparator = true;
        } else {
            refuse();
        }
    }
    c += (whole.isEmpty() ? QByteArrayLiteral("0") : whole) + '.' +
         (fraction.isEmpty() ? QByteArrayLiteral("0") : fraction);
    bool ok = false;
    const double value = QLocale::c().toDouble(QLatin1StringView(c), &ok);
    // Beyond the range of a double there is no count to hold.
    if (!ok || !std::isfinite(value))
        refuse();
    return value;
}

} // namespace

double StripToNumber(const QString& text) {
    const QChar separator = decimalSeparator();
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
            if (i == 0)
                kept += ch;
        } else if (isDigit(ch)) {
            kept += ch;
        }
        if (ch == separator)
            kept += ch;
    }
    if (kept.isEmpty())
        return 0;
    return convert(kept, separator);
}

} // namespace zorlant
