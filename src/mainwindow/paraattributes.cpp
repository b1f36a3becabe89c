#include "paraattributes.h"

#include "rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace zorlant {

namespace {
// The part of a block's left edge that comes from indent levels rather than its margin.
double levelIndentPx(const QTextBlock& block) {
    const QTextDocument* doc = block.document();
    const double width = doc ? doc->indentWidth() : 40.0;
    int levels = block.blockFormat().indent();
    if (const QTextList* list = block.textList())
        levels += list->format().indent();
    return levels * width;
}
} // namespace

ParaAttributes ParaAttributes::of(const QTextBlock& block) {
    ParaAttributes p;
    const QTextBlockFormat f = block.blockFormat();
    const double k = richtext::kPixelsPerPoint;
    p.firstIndent = (f.leftMargin() + f.textIndent() + levelIndentPx(block)) / k;
    p.leftIndent = -f.textIndent() / k;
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
    const double firstPx = f.leftMargin() + f.textIndent(); // the first line stays put
    f.setTextIndent(-points * k);
    f.setLeftMargin(firstPx + points * k);
    QTextCursor c(block);
    c.setBlockFormat(f);
}

} // namespace zorlant
