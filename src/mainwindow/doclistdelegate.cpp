/*
 * Lets a callback paint the items of a list view. paint translates Qt's style flags into the
 * owner-draw state, calls the handler and then lays the focus rectangle over the result, while
 * sizeHint reports the height stored on the item.
 */
#include "doclistdelegate.h"

#include <QAbstractItemView>
#include <QPainter>

namespace zorlant {

DocListDelegate::DocListDelegate(DrawHandler draw, QObject* parent)
    : QStyledItemDelegate(parent), m_draw(std::move(draw)) {}

void DocListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    OwnerDrawState state;
    if (option.state & QStyle::State_Selected)
        state |= odSelected;
    if (option.state & QStyle::State_HasFocus)
        state |= odFocused;
    // The handler must be callable: an empty one throws here.
    m_draw(*painter, index.row(), option.rect, state);
    if (state & odFocused)
        drawFocusRect(*painter, option.rect);
}

void DocListDelegate::drawFocusRect(QPainter& painter, const QRect& r) {
    // The list's own focus rectangle, after the item is painted: every other pixel of the item's
    // outline inverted, so it shows on any colour.
    painter.save();
    // XOR with white inverts a pixel, and a second XOR would undo it, so no point may be drawn
    // twice.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    for (int x = r.left(); x <= r.right(); x += 2) {
        painter.drawPoint(x, r.top());
        painter.drawPoint(x, r.bottom());
    }
    // Starts two below the top and stops short of the bottom, since the corners belong to the
    // first loop: with top 0 and bottom 12, y runs from 2 to 10.
    for (int y = r.top() + 2; y < r.bottom(); y += 2) {
        painter.drawPoint(r.left(), y);
        painter.drawPoint(r.right(), y);
    }
    // Puts the composition mode back, or later drawing with this painter would be XORed too.
    painter.restore();
}

QSize DocListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    return QSize(0, ItemHeight);
}

} // namespace zorlant
