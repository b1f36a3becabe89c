#include "rtf.h"

#include <QTextDocument>

namespace richtext {

QByteArray writeRtf(const QTextDocument& doc) {
    return "{\\rtf1\\ansi\\ansicpg1254 " + doc.toPlainText().toLatin1() + "}";
}

} // namespace richtext
