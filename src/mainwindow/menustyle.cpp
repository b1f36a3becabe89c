#include "menustyle.h"

#include "menupainter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace zorlant {

namespace {

bool shownInBarChain(const QMenu* menu) {
    for (int guard = 0; menu && guard < 32; ++guard) {
        const QAction* up = menu->menuAction();
        QMenu* next = nullptr;
        for (QObject* o : up->associatedObjects()) {
            if (qobject_cast<QMenuBar*>(o))
                return true;
            if (auto* m = qobject_cast<QMenu*>(o); m && m != menu)
                next = m;
        }
        menu = next;
    }
    return false;
}

// QMenu adds the width of the widest shortcut column to every item; the owner-drawn measure already
// counts the shortcut, so that column is taken off again.
int shortcutColumn(const QMenu* menu) {
    const QFontMetrics fm = menu->fontMetrics();
    const bool contextMenu = !shownInBarChain(menu);
    int width = 0;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QString s = a->text();
        const qsizetype tab = s.indexOf(QLatin1Char('\t'));
        if (tab != -1)
            width = qMax(width, fm.horizontalAdvance(s.mid(tab + 1)));
        else if ((a->isShortcutVisibleInContextMenu() || !contextMenu) && !a->shortcut().isEmpty())
            width = qMax(width, fm.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText)));
    }
    return width;
}

} // namespace

OwnerDrawMenuStyle::OwnerDrawMenuStyle(DrawHandler draw) : m_draw(std::move(draw)) {}

QAction* OwnerDrawMenuStyle::itemAt(const QWidget* widget, const QRect& rect) {
    if (auto* menu = qobject_cast<const QMenu*>(widget))
        return menu->actionAt(rect.center());
    if (auto* bar = qobject_cast<const QMenuBar*>(widget))
        return bar->actionAt(rect.center());
    return nullptr;
}

void OwnerDrawMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    if (element == CE_MenuItem || element == CE_MenuBarItem) {
        const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const bool isItem = mi && mi->menuItemType != QStyleOptionMenuItem::EmptyArea &&
                            mi->menuItemType != QStyleOptionMenuItem::Scroller &&
                            mi->menuItemType != QStyleOptionMenuItem::TearOff;
        if (QAction* item = isItem ? itemAt(widget, option->rect) : nullptr) {
            bool selected = option->state & State_Selected;
            if (element == CE_MenuBarItem) {
                // Pointing at a menu-bar item only tracks it; it is selected while its menu is
                // open or while the bar is worked from the keyboard.
                selected = (option->state & State_Sunken) || (selected && widget && widget->hasFocus());
            }
            painter->save();
            painter->setFont(systemMenuFont());
            const bool drawn = m_draw(item, *painter, option->rect, selected);
            painter->restore();
            if (drawn)
                return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize OwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                           const QWidget* widget) const {
    if (type == CT_MenuItem || type == CT_MenuBarItem) {
        // The item this option measures: the menus hand no QAction to the style, so it is found by
        // its text among the widget's items.
        const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        QAction* item = nullptr;
        if (mi && widget) {
            for (QAction* a : widget->actions()) {
                const bool separator = mi->menuItemType == QStyleOptionMenuItem::Separator;
                if (separator ? a->isSeparator()
                              : !a->isSeparator() && mi->text.section(QLatin1Char('\t'), 0, 0) ==
                                                         a->text().section(QLatin1Char('\t'), 0, 0)) {
                    item = a;
                    break;
                }
            }
        }
        if (item) {
            const MenuItemView view = menuItemView(item);
            if (type == CT_MenuBarItem) {
                const int barHeight = QProxyStyle::sizeFromContents(type, option, size, widget).height();
                return menuBarItemSize(view, systemMenuFont(), barHeight);
            }
            QSize s = menuItemSize(view, systemMenuFont());
            // (A menu leaves out an item whose size is empty: a separator keeps its own width.)
            if (auto* menu = qobject_cast<const QMenu*>(widget); menu && view.caption != QLatin1String("-"))
                s.setWidth(qMax(1, s.width() - shortcutColumn(menu)));
            return s;
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int OwnerDrawMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const {
    switch (metric) {
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_MenuBarPanelWidth:
        return 0; // menu-bar items stand side by side from the bar's left edge
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int OwnerDrawMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
    if (hint == SH_Menu_AllowActiveAndDisabled)
        return 1; // a disabled item is highlighted when pointed at, like any other
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace zorlant
