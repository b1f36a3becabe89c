#pragma once

#include <QProxyStyle>

#include <functional>

class QAction;

namespace zorlant {

// The style of the owner-drawn menus. The menus stay QMenuBar and QMenu (keyboard use, access keys
// and screen readers work as usual); this style only measures their items and hands every item
// with a bound draw handler to it. Items without one are drawn by the underlying style.
class OwnerDrawMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Paints item into rect; false when the item has no draw handler bound.
    using DrawHandler =
        std::function<bool(QAction* item, QPainter& canvas, const QRect& rect, bool selected)>;
    explicit OwnerDrawMenuStyle(DrawHandler draw);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The item of a menu or menu bar that a style option's rectangle belongs to.
    static QAction* itemAt(const QWidget* widget, const QRect& rect);

private:
    DrawHandler m_draw;
};

} // namespace zorlant
