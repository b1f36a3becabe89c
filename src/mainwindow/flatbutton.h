#pragma once

#include <QAbstractButton>

namespace zorlant {

// The command bar's flat button: caption wrapped within the button, drawn flat, highlighted under
// the pointer.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatButton(const QString& caption, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hover = false;
};

} // namespace zorlant
