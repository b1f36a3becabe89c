/*
 * Lays out, hit-tests and paints a strip of hanging tabs in place of the style's own look. The
 * size hints give the first and last cell extra width, and tabShapeRect takes the same amount off
 * again. Painting and hit-testing both start from that trimmed rectangle, so a change to the
 * margin in one of the two places must be matched in the other.
 */
#include "pagetabset.h"

#include <QPainter>
#include <QPolygon>

namespace zorlant {

PageTabSet::PageTabSet(QWidget* parent) : QTabBar(parent) {
    setFixedHeight(StripHeight);
    // With expanding on, QTabBar would stretch the cells to fill the bar, and they would no longer
    // have the widths tabSizeHint works out.
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
}

// QTabBar lays its tabs out from its left edge on; the margins at both ends ride on the first and
// the last tab's cell, outside the shape that is drawn and clicked.
QSize PageTabSet::tabSizeHint(int index) const {
    // For a label 10 pixels wide this gives 10 + 12 + 4 = 26. A lone tab is both first and last,
    // so its cell becomes 36.
    int width = fontMetrics().horizontalAdvance(tabText(index)) + 2 * EdgeWidth + 4;
    if (index == 0)
        width += EndMargin;
    if (index == count() - 1)
        width += EndMargin;
    return {width, TabHeight};
}

// Equal to the full hint, so tabs in a narrow strip keep their width and scroll instead of
// shrinking.
QSize PageTabSet::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

QSize PageTabSet::sizeHint() const {
    return {QTabBar::sizeHint().width(), StripHeight};
}

QSize PageTabSet::minimumSizeHint() const {
    return {QTabBar::minimumSizeHint().width(), StripHeight};
}

// An index without a valid cell gives a null rectangle, which contains no point. QRect's right
// edge is inclusive: a lone cell from 0 to 35 becomes 5 to 30, the 26 pixels left without margins.
QRect PageTabSet::tabShapeRect(int index) const {
    QRect r = tabRect(index);
    if (!r.isValid())
        return {};
    if (index == 0)
        r.setLeft(r.left() + EndMargin);
    if (index == count() - 1)
        r.setRight(r.right() - EndMargin);
    return r;
}

int PageTabSet::tabAtShape(const QPoint& pos) const {
    const int index = tabAt(pos);
    return index >= 0 && tabShapeRect(index).contains(pos) ? index : -1;
}

void PageTabSet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor window = palette().color(QPalette::Base);
    const QColor frame = palette().color(QPalette::WindowText);

    // The dithered background: a checkerboard of single pixels.
    QImage dither(2, 2, QImage::Format_RGB32);
    // A new QImage is uninitialised, so all four pixels are set; the brush then repeats the tile.
    dither.setPixelColor(0, 0, face);
    dither.setPixelColor(1, 1, face);
    dither.setPixelColor(1, 0, Qt::white);
    dither.setPixelColor(0, 1, Qt::white);
    p.fillRect(rect(), QBrush(dither));

    // The line the tabs hang from; the selected tab opens it.
    p.setPen(frame);
    p.drawLine(0, 0, width() - 1, 0);

    auto drawTab = [&](int index) {
        const QRect r = tabShapeRect(index);
        if (!r.isValid() || !r.intersects(rect()))
            return;
        const bool selected = index == currentIndex();
        // Taken from TabHeight instead of the cell: from top 0 the tab covers rows 0 to 19.
        const int bottom = r.top() + TabHeight - 1;
        const QPolygon shape({QPoint(r.left(), r.top()), QPoint(r.right(), r.top()),
                              QPoint(r.right() - EdgeWidth, bottom), QPoint(r.left() + EdgeWidth, bottom)});
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? face : window);
        p.drawPolygon(shape);
        p.setPen(frame);
        p.drawLine(shape.at(0), shape.at(3));
        p.drawLine(shape.at(3), shape.at(2));
        p.drawLine(shape.at(2), shape.at(1));
        // The fill has just covered the strip's top line, so an unselected tab draws its part
        // again; the selected one leaves the gap.
        if (!selected)
            p.drawLine(shape.at(0), shape.at(1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(r.left(), r.top(), r.width(), TabHeight), Qt::AlignCenter | Qt::TextDontClip,
                   tabText(index));
    };
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            drawTab(i);
    if (currentIndex() >= 0)
        drawTab(currentIndex());
}

} // namespace zorlant
