#pragma once

#include "listitempainter.h"

#include <QStyledItemDelegate>

#include <functional>

namespace zorlant {

// Paints the document list's items through the window's draw handler and gives each item the
// height stored on it when it was added, so the list stays a normal item view (keyboard, screen
// readers) while every item looks as the window draws it.
class DocListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using DrawHandler = std::function<void(QPainter&, int index, const QRect&, OwnerDrawState)>;
    DocListDelegate(DrawHandler draw, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height a list box proposes for a new item before it is measured.
    static constexpr int ItemHeight = 13;

    static void drawFocusRect(QPainter& painter, const QRect& rect);

private:
    DrawHandler m_draw;
};

} // namespace zorlant
