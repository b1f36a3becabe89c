/*
 * Reads a text block's format into points and alignment values, and writes a changed left indent
 * back in pixels. Both directions go through richtext's indent helpers, so list and block levels
 * count the same way when read and when written.
 */
#include "paraattributes.h"

#include "listindent.h"
#include "rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace zorlant {

ParaAttributes ParaAttributes::of(const QTextBlock& block) {
    ParaAttributes p;
    const QTextBlockFormat f = block.blockFormat();
    const double k = richtext::kPixelsPerPoint;
    const richtext::Indents in = richtext::indentsOf(block);
    p.firstIndent = (in.left + in.first) / k;
    // Qt counts the first line from the margin, here the margin is counted from the first line,
    // hence the sign. At 96 pixels to 72 points, a margin of 48 px with a first line of -24 px
    // gives 18 for both indents.
    p.leftIndent = -in.first / k;
    p.rightIndent = f.rightMargin() / k;
    if (const QTextList* list = block.textList()) {
        const auto style = list->format().style();
        p.numbering = (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                       style == QTextListFormat::ListSquare)
                          ? Numbering::Bullets
                          : Numbering::Other;
    }
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        p.alignment = Alignment::Justify;
    else if (a & Qt::AlignHCenter)
        p.alignment = Alignment::Center;
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        p.alignment = Alignment::Right;
    else
        p.alignment = Alignment::Left;
    return p;
}

void ParaAttributes::setLeftIndent(QTextCursor& cursor, double points) {
    const QTextBlock block = cursor.block();
    QTextBlockFormat f = block.blockFormat();
    const double k = richtext::kPixelsPerPoint;
    const richtext::Indents in = richtext::indentsOf(block);
    const double firstPx = in.left + in.first; // the first line stays put
    // Margin and first-line offset change by opposite amounts, so their sum stays firstPx: 24 px
    // with a new indent of 48 px gives 72 and -48.
    richtext::applyIndents(f, {firstPx + points * k, -points * k}, richtext::levelsPx(block),
                           block.textList());
    // A fresh cursor has no selection, so just this block is formatted and the caller's cursor
    // keeps its own.
    QTextCursor c(block);
    c.setBlockFormat(f);
}

} // namespace zorlant
