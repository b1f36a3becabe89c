/*
 * Turns a whole QTextDocument into lines of text. dump starts at the root frame and frameDump
 * walks its blocks and child frames in document order, handing tables to tableDump; both end in
 * blockDump, which renders a paragraph and calls charDump for its runs. The lines go into one
 * shared QStringList, with leading spaces for nesting. Numbers are rounded and zero margins left
 * out, so that a difference between two dumps means a difference in content or format, not in how
 * a value was stored.
 */
#pragma once

// A canonical text of a document's content and of the formats the editor keeps, so that tests can
// compare whole documents and show where they differ.

#include "listindent.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace testdump {

// A small PNG of one colour, as a picture of a document.
inline QByteArray pngBytes(int w, int h, Qt::GlobalColor color) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return data;
}

// Rounds to two decimals, so that sizes converted from twips compare equal despite tiny
// floating-point differences: 709 / 15 = 47.2666... prints as 47.27.
inline QString num(double v) {
    return QString::number(std::round(v * 100) / 100);
}

// The words come in a fixed order, with the first family and the size always present; a bold 12
// point Arial run gives "Arial 12 b".
inline QString charDump(const QTextCharFormat& f) {
    QStringList p;
    p << f.fontFamilies().toStringList().value(0) << num(f.fontPointSize());
    // Semi-bold counts as bold too, so weights 600 and 700 both print b.
    if (f.fontWeight() >= QFont::DemiBold)
        p << "b";
    if (f.fontItalic())
        p << "i";
    if (f.fontUnderline())
        p << "u";
    if (f.fontStrikeOut())
        p << "s";
    // Asks whether the brush is set, not what it is, so that explicit black text differs from text
    // without a colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        p << "fg" + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        p << "bg" + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p << "sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p << "sub";
    if (f.isImageFormat())
        p << QString("img %1x%2").arg(num(f.toImageFormat().width()), num(f.toImageFormat().height()));
    return p.join(' ');
}

inline QString blockDump(const QTextBlock& b) {
    const QTextBlockFormat f = b.blockFormat();
    QStringList p;
    // The mask drops vertical flags. A block without an alignment prints align=1, because Qt
    // reports AlignLeft for it.
    p << QString("align=%1").arg(int(f.alignment() & Qt::AlignHorizontal_Mask));
    // Indents as RTF has them: how a list block makes room for its marker is the reader's business.
    const richtext::Indents in = richtext::indentsOf(b);
    // A margin of zero prints nothing, so one set to 0 equals one never set.
    for (auto [name, v] : {std::pair{"li", in.left},
                           {"ri", f.rightMargin()},
                           {"fi", in.first},
                           {"sb", f.topMargin()},
                           {"sa", f.bottomMargin()}})
        if (v != 0)
            p << QString("%1=%2").arg(name, num(v));
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
        p << QString("lh=%1/%2").arg(f.lineHeightType()).arg(num(f.lineHeight()));
    for (const QTextOption::Tab& t : f.tabPositions())
        p << QString("tab=%1/%2").arg(num(t.position)).arg(t.type);
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        p << "page";
    // Only the style is printed, not which list the block belongs to; tests that care about shared
    // lists must compare the QTextList pointers.
    if (QTextList* l = b.textList())
        p << QString("list=%1").arg(l->format().style());
    QString s = p.join(' ') + " |";
    for (auto it = b.begin(); !it.atEnd(); ++it)
        s += " [" + charDump(it.fragment().charFormat()) + "]" + it.fragment().text();
    return s;
}

// The default indent stands here alone, since C++ forbids repeating it at the definition; dump
// relies on it.
inline void frameDump(QTextFrame* frame, QStringList& out, const QString& indent = QString());

inline void tableDump(QTextTable* t, QStringList& out, const QString& indent) {
    out << indent + QString("table %1x%2 border=%3")
                        .arg(t->rows())
                        .arg(t->columns())
                        .arg(num(t->format().border()));
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // cellAt returns the same merged cell for each position it covers, so only its top
            // left position prints it. With a span of two columns at 0,0, position 0,1 reports
            // column 0 and is passed over.
            if (cell.row() != r || cell.column() != c)
                continue;
            out << indent + QString(" cell %1,%2 span %3x%4")
                                .arg(r)
                                .arg(c)
                                .arg(cell.rowSpan())
                                .arg(cell.columnSpan());
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                if (it.currentBlock().isValid())
                    out << indent + "  " + blockDump(it.currentBlock());
        }
}

inline void frameDump(QTextFrame* frame, QStringList& out, const QString& indent) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            if (QTextTable* t = qobject_cast<QTextTable*>(f))
                tableDump(t, out, indent);
            else
                frameDump(f, out, indent + " ");
        } else if (it.currentBlock().isValid()) {
            out << indent + blockDump(it.currentBlock());
        }
    }
}

// Even an empty document holds one block, so its dump is one line and not an empty string.
inline QString dump(const QTextDocument& d) {
    QStringList out;
    frameDump(d.rootFrame(), out);
    return out.join('\n');
}

} // namespace testdump
