/*
 * Turns text into a signed 32-bit integer in one pass from left to right: blanks, sign, base
 * prefix, then digits to the end. parse reports bad text as an empty optional, which toInt turns
 * into an exception.
 */
#include "integertext.h"

#include "failure.h"

namespace zorlant {

namespace {
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}
} // namespace

std::optional<qint32> IntegerText::parse(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare prefix such as "$" or "0x", which the loop below
    // would otherwise accept as 0.
    if (i == n)
        return std::nullopt; // no digits
    // Accumulate in 64 bits; the limit check after each digit keeps it far from overflow.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 value = 0;
    for (; i < n; ++i) {
        const int digit =
            hex ? hexValue(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > limit)
            return std::nullopt;
    }
    // Negating as unsigned wraps without overflow: "-2147483648" gives 0x80000000, which negates
    // to itself and reads as the lowest qint32, while "-$FFFFFFFF" gives 1.
    quint32 bits = quint32(value);
    if (negative)
        bits = quint32(0) - bits;
    return qint32(bits);
}

qint32 IntegerText::toInt(const QString& text) {
    if (const auto v = parse(text))
        return *v;
    throw Failure(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace zorlant
