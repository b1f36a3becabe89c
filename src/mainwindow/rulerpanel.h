#pragma once

#include <QFrame>

namespace zorlant {

// The indent ruler's panel: draws its caption on one line, tabs expanded, right-justified.
class RulerPanel : public QFrame {
    Q_OBJECT
public:
    explicit RulerPanel(QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_caption = QStringLiteral("asdf");
};

} // namespace zorlant
