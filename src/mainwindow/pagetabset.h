#pragma once

#include <QTabBar>

namespace zorlant {

// The page tab strip under the preview, drawn as the platform's classic tab set: tabs 20 pixels
// high hanging from a line along the top edge, the selected one in the button-face colour and
// joined to the page above, the others in the window colour, on a dithered background of the
// button-face colour and white, with 5 pixels free at both ends and scroll arrows when the tabs do
// not fit.
class PageTabSet : public QTabBar {
    Q_OBJECT
public:
    static constexpr int StripHeight = 25;
    static constexpr int TabHeight = 20;
    static constexpr int EndMargin = 5;
    static constexpr int EdgeWidth = 6; // how far a tab's slanted side reaches in

    explicit PageTabSet(QWidget* parent = nullptr);

    // The tab whose drawn shape holds `pos`, or -1 (the margins and the background hold none).
    int tabAtShape(const QPoint& pos) const;
    // The drawn shape of a tab: its cell less the margin that the first and the last cell carry.
    QRect tabShapeRect(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zorlant
