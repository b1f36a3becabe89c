#include "rtf.h"

#include <QTextDocument>

namespace richtext {

bool readRtf(const QByteArray& bytes, QTextDocument& doc, QString* error) {
    doc.clear();
    if (!bytes.startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("not RTF");
        return false;
    }
    doc.setPlainText(QString::fromLatin1(bytes));
    return true;
}

LoadResult loadDocument(const QByteArray& bytes, QTextDocument& doc) {
    QString error;
    if (readRtf(bytes, doc, &error))
        return {LoadKind::RichText, {}};
    doc.setPlainText(QString::fromLatin1(bytes));
    return {LoadKind::PlainText, {}};
}

} // namespace richtext
