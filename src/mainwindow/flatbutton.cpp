/*
 * Paints a whole button from its current state: pressed wins over hover for the fill, while either
 * hover or focus gives the orange outline. The enter and leave handlers flip the hover flag and
 * ask for a repaint.
 */
#include "flatbutton.h"

#include <QPainter>

namespace zorlant {

FlatButton::FlatButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab only: a click does not take the focus from the control being edited.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QSize FlatButton::sizeHint() const {
    return {75, 60};
}

void FlatButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The outline falls one pixel beyond the right and bottom of the rectangle it is given, so
    // that is taken off first.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (isDown()) {
        fill.setColorAt(0, QColor(0xD8, 0xD8, 0xD0));
        fill.setColorAt(1, QColor(0xF0, 0xF0, 0xEA));
    } else {
        fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        fill.setColorAt(1, m_hover ? QColor(0xFF, 0xE6, 0xA0) : QColor(0xE4, 0xE4, 0xDC));
    }
    p.setPen(m_hover || hasFocus() ? QColor(0xE6, 0x8B, 0x2C) : QColor(0x8C, 0x8C, 0x84));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(0x80, 0x80, 0x80));
    p.setFont(font());
    p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace zorlant
