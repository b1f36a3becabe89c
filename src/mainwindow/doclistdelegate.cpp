#include "doclistdelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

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
    m_draw(*painter, index.row(), option.rect, state);
    if (state & odFocused) {
        // The list's own focus rectangle, after the item is painted.
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(QPalette::Base);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : nullptr;
        if (style)
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, w);
    }
}

QSize DocListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    return QSize(0, ItemHeight);
}

} // namespace zorlant
