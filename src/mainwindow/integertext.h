#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zorlant {

// The integer rules of the size box: leading blanks, at most one sign, then decimal digits or
// hexadecimal digits after "$", "x" or "0x" (x in either case); nothing may follow. Decimal numbers
// must lie in the signed 32-bit range; hexadecimal ones may use all 32 bits and are read as two's
// complement ("$FFFFFFFF" is -1).
class IntegerText {
public:
    static std::optional<qint32> parse(QStringView text);
    // As parse, but a text that is no integer raises a Failure "'<text>' is not a valid integer value".
    static qint32 toInt(const QString& text);
};

} // namespace zorlant
