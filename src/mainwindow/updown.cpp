/*
 * Pairs two arrow buttons with an optional line edit, whose Up and Down keys take the same path as
 * the clicks. The number shown in the edit takes precedence over the stored position as the start
 * of a step, and setPosition then brings both into line and emits the signal.
 */
#include "updown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorlant {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    m_up->setAccessibleName(QStringLiteral("up"));
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setAccessibleName(QStringLiteral("down"));
    for (QToolButton* b : {m_up, m_down}) {
        // Clicking an arrow leaves the keyboard focus where it was, so typing in the edit can go
        // on.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setAssociate(QLineEdit* edit) {
    if (m_associate)
        m_associate->removeEventFilter(this);
    m_associate = edit;
    if (m_associate)
        m_associate->installEventFilter(this); // the arrow keys step as the buttons do
}

// Requires min <= max, as std::clamp does. The position is clamped silently: the edit's text stays
// and no signal is sent.
void UpDown::setRange(int min, int max) {
    m_min = min;
    m_max = max;
    m_position = std::clamp(m_position, m_min, m_max);
}

void UpDown::setPosition(int position) {
    position = std::clamp(position, m_min, m_max);
    m_position = position;
    if (m_associate)
        m_associate->setText(QString::number(position));
    emit positionChanged(position);
}

void UpDown::step(int direction) {
    // Like the system control, start from the number the box shows when it holds one.
    int current = m_position;
    // Text that is no number falls back to the stored position; a number out of range is clamped
    // before the step.
    if (m_associate) {
        bool ok = false;
        const int shown = m_associate->text().trimmed().toInt(&ok);
        if (ok)
            current = std::clamp(shown, m_min, m_max);
    }
    // With range 8 to 72 and increment 2, a step up from 71 gives 73, which becomes 8 when
    // wrapping and 72 otherwise.
    int next = current + direction * m_increment;
    if (next > m_max)
        next = m_wrap ? m_min : m_max;
    if (next < m_min)
        next = m_wrap ? m_max : m_min;
    // At a limit nothing is emitted if the edit already shows that number; text such as "200" is
    // still rewritten to the limit.
    if (next == current && m_associate && m_associate->text() == QString::number(current))
        return;
    setPosition(next);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up) {
            stepUp();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            stepDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zorlant
