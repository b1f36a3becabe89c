/*
 * Declares a small spin control: an integer position with bounds, an increment and a wrap flag,
 * shown as two tool buttons beside a line edit. The two public step slots share one private
 * routine and differ in the sign they pass.
 */
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zorlant {

// Up-down arrows bound to an edit box: each step writes the new position into the box.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit);
    QLineEdit* associate() const { return m_associate; }
    void setRange(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Stores the step size alone; the position stays as it is.
    void setIncrement(int increment) { m_increment = increment; }
    void setWrap(bool wrap) { m_wrap = wrap; }
    int position() const { return m_position; }
    void setPosition(int position);

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void positionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int direction);

    // Starts out null, so associate() can return null and callers must check.
    QLineEdit* m_associate = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
    bool m_wrap = false;
};

} // namespace zorlant
