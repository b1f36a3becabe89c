/*
 * Converts between paragraph formats in pixels and the whole points the ruler works with. Reading
 * goes through ParaAttributes and drops fractions; each setter changes one indent of one block.
 */
#include "rulerarithmetic.h"

#include "paraattributes.h"

#include "listindent.h"
#include "rtf.h"

#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace zorlant {

namespace {

// Rounds to twentieths first, then cuts to whole points towards zero. Conversion noise such as
// 17.999 thus becomes 360 / 20 = 18, while 17.9 gives 358 / 20 = 17.
int wholePoints(double points) {
    return int(std::lround(points * 20)) / 20;
}

void setFormat(const QTextBlock& block, const QTextBlockFormat& format) {
    QTextCursor(block).setBlockFormat(format);
}

} // namespace

QString RulerArithmetic::tickCaption() {
    return QStringLiteral("\t|").repeated(100);
}

ParagraphIndents indentsOf(const QTextBlock& block) {
    const ParaAttributes p = ParaAttributes::of(block);
    return {wholePoints(p.firstIndent), wholePoints(p.leftIndent), wholePoints(p.rightIndent)};
}

void setFirstIndent(const QTextBlock& block, int points) {
    QTextBlockFormat f = block.blockFormat();
    const double k = richtext::kPixelsPerPoint;
    // The first line moves to the new place and the other lines with it; the indent levels stay, so
    // the margin takes the rest.
    const richtext::Indents in = richtext::indentsOf(block);
    // Margin plus first-line offset must equal the new place: for 40 px and an offset of -24 px
    // the margin is 64, and 64 - 24 = 40.
    richtext::applyIndents(f, {points * k - in.first, in.first}, richtext::levelsPx(block), block.textList());
    setFormat(block, f);
}

void setLeftIndent(const QTextBlock& block, int points) {
    QTextCursor at(block);
    ParaAttributes::setLeftIndent(at, points);
}

void setRightIndent(const QTextBlock& block, int points) {
    QTextBlockFormat f = block.blockFormat();
    // Levels and lists play no part on this side, so the margin is set directly.
    f.setRightMargin(points * richtext::kPixelsPerPoint);
    setFormat(block, f);
}

} // namespace zorlant
