#include "rulerarithmetic.h"

#include "rtf.h"

#include <QTextBlockFormat>

#include <cmath>

namespace zorlant {

namespace {

constexpr int kTwipsPerPoint = 20;

int toTwips(double pixels) {
    return int(std::lround(pixels * richtext::kTwipsPerPixel));
}
double toPixels(int twips) {
    return twips / richtext::kTwipsPerPixel;
}

// The editor's two left values in twips: where the first line starts, and the other lines' offset
// from it.
struct LeftTwips {
    int start;
    int offset;
};

LeftTwips leftTwips(const QTextBlockFormat& f) {
    const int margin = toTwips(f.leftMargin());
    const int indent = toTwips(f.textIndent());
    return {margin + indent, -indent};
}

void setLeftTwips(QTextBlockFormat& f, LeftTwips t) {
    f.setLeftMargin(toPixels(t.start + t.offset));
    f.setTextIndent(toPixels(-t.offset));
}

} // namespace

QString RulerArithmetic::tickCaption() {
    return QStringLiteral("\t|").repeated(100);
}

ParagraphIndents indentsOf(const QTextBlockFormat& format) {
    const LeftTwips t = leftTwips(format);
    return {t.start / kTwipsPerPoint, t.offset / kTwipsPerPoint,
            toTwips(format.rightMargin()) / kTwipsPerPoint};
}

void setFirstIndent(QTextBlockFormat& format, int points) {
    LeftTwips t = leftTwips(format);
    t.start = points * kTwipsPerPoint;
    setLeftTwips(format, t);
}

void setLeftIndent(QTextBlockFormat& format, int points) {
    LeftTwips t = leftTwips(format);
    t.offset = points * kTwipsPerPoint;
    setLeftTwips(format, t);
}

void setRightIndent(QTextBlockFormat& format, int points) {
    format.setRightMargin(toPixels(points * kTwipsPerPoint));
}

} // namespace zorlant
