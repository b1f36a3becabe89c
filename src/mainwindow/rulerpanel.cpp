/*
 * Paints the panel's caption by hand over its frame and turns each resize into a signal, after the
 * base class has handled the event, so listeners see the new size.
 */
#include "rulerpanel.h"

#include <QPainter>

namespace zorlant {

RulerPanel::RulerPanel(QWidget* parent) : QFrame(parent) {}

void RulerPanel::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void RulerPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    p.drawText(contentsRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
               m_caption);
}

void RulerPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    emit resized();
}

} // namespace zorlant
