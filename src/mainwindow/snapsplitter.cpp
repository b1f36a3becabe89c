/*
 * Makes splitter handles that close the pane before them once a drag would make it smaller than
 * its minimum. A press records the grip, each move compares the wanted position with the pane's
 * start, and other moves go to Qt's own handling.
 */
#include "snapsplitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace zorlant {

namespace {

class SnapHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_grip = along(e->position().toPoint());
        QSplitterHandle::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const int index = splitter()->indexOf(this);
        QWidget* pane = index > 0 ? splitter()->widget(index - 1) : nullptr;
        if (pane && (e->buttons() & Qt::LeftButton) && opaqueResize()) {
            // Taking off the grip gives the handle's edge, not the cursor: cursor at 90, grip 2,
            // start 0 and minimum 100 give 88, so the pane closes.
            const int pos = along(splitter()->mapFromGlobal(e->globalPosition().toPoint())) - m_grip;
            const int start = along(pane->geometry().topLeft());
            const QSize minimum = pane->minimumSize();
            if (pos - start < (orientation() == Qt::Horizontal ? minimum.width() : minimum.height())) {
                // Without this, moveSplitter would stop at the pane's minimum size.
                splitter()->setCollapsible(index - 1, true);
                moveSplitter(start);
                return;
            }
        }
        QSplitterHandle::mouseMoveEvent(e);
    }

private:
    int along(QPoint p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }

    int m_grip = 0; // where along the handle the drag took hold of it
};

} // namespace

QSplitterHandle* SnapSplitter::createHandle() {
    return new SnapHandle(orientation(), this);
}

} // namespace zorlant
