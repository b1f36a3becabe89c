#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

enum class LoadKind { RichText, PlainText, Failed };

struct LoadResult {
    LoadKind kind = LoadKind::Failed;
    QString error; // why the bytes were refused, when kind is Failed
};

// Reads RTF into doc, replacing its content. False (and doc left empty) when the bytes are not RTF
// or exceed the reader's limits; error says why.
bool readRtf(const QByteArray& bytes, QTextDocument& doc, QString* error = nullptr);

// The whole document as RTF 1.x in code page 1254.
QByteArray writeRtf(const QTextDocument& doc);

// What the editor does with a stream: rich text first, plain text when it is not rich text,
// Failed when it is neither.
// "Neither" means: more bytes than the reader accepts, rich text it refuses by its limits (too deep,
// too many table cells), or bytes with NUL characters before the trailing NUL pad (binary data).
// A truncated rich-text file is still rich text and shows what it holds.
LoadResult loadDocument(const QByteArray& bytes, QTextDocument& doc);

// Bytes read as plain text: code page 1254, or UTF-8 after a UTF-8 byte-order mark. Trailing NUL
// pads are dropped; isText is false when other NUL bytes remain.
QString plainText(const QByteArray& bytes, bool* isText = nullptr);

} // namespace richtext

namespace richtext {
// Lengths in a QTextDocument are pixels at 96 per inch: a point is 4/3 px, a twip 1/15 px. Paragraph
// indents and spacing use this scale everywhere (reader, writer, formatting controls, ruler).
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;
inline constexpr double kTwipsPerPixel = 15.0;
} // namespace richtext
