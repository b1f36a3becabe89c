#include "rtf.h"
#include "rtflimits.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace richtext {

QString plainText(const QByteArray& bytes, bool* isText) {
    // Text files from Windows editors sometimes end in NUL pads; NUL anywhere before them means
    // the bytes are not text at all.
    qsizetype end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    const QByteArrayView body(bytes.constData(), end);
    if (isText)
        *isText = !body.contains('\0');
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.sliced(3));
    QStringDecoder dec("windows-1254");
    return dec.decode(body);
}

LoadResult loadDocument(const QByteArray& bytes, QTextDocument& doc) {
    QString error;
    if (bytes.startsWith("{\\rtf")) {
        if (readRtf(bytes, doc, &error))
            return {LoadKind::RichText, {}};
        // Rich text the reader refuses by its limits is not shown as its raw source either.
        return {LoadKind::Failed, error};
    }
    doc.clear();
    if (bytes.size() > kMaxDocumentBytes)
        return {LoadKind::Failed,
                QStringLiteral("The document is larger than %1 MB.").arg(kMaxDocumentBytes >> 20)};
    bool isText = true;
    const QString text = plainText(bytes, &isText);
    if (!isText)
        return {LoadKind::Failed, QStringLiteral("The bytes are neither rich text nor plain text.")};
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.setPlainText(text);
    doc.setUndoRedoEnabled(undo);
    return {LoadKind::PlainText, {}};
}

} // namespace richtext
