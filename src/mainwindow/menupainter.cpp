/*
 * Turns a menu action into a plain view of what has to be drawn, then measures and paints from
 * that view. menuItemView reads the action's own state and dynamic properties, then climbs through
 * the menus above it for the picture list and layout direction. paintMenuItem and the two size
 * functions work from the resulting MenuItemView without going back to the action, so a change in
 * one of them usually needs a matching change in the others. No state is kept between calls: a
 * property set on an action or menu takes effect the next time its view is built.
 */
#include "menupainter.h"

#include "itemtext.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

namespace zorlant {

namespace {

constexpr int kStripWidth = 20;

// A null object or an unset property gives a null list, which the callers treat as "no pictures".
const ImageList* imagesOf(const QObject* o) {
    const QVariant v = o ? o->property(menuprop::Images) : QVariant();
    return v.isValid() ? v.value<const ImageList*>() : nullptr;
}

const ImageList* subMenuImagesOf(const QObject* o) {
    const QVariant v = o ? o->property(menuprop::SubMenuImages) : QVariant();
    return v.isValid() ? v.value<const ImageList*>() : nullptr;
}

QMenuBar* barOf(const QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* bar = qobject_cast<QMenuBar*>(o))
            return bar;
    return nullptr;
}

// The extra look into actions() accepts a menu only if the action is really one of its entries.
// The const_cast serves the pointer comparison alone.
QMenu* menuHolding(const QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o); m && m->actions().contains(const_cast<QAction*>(a)))
            return m;
    return nullptr;
}

// A frame with rounded corners (a 3 x 3 corner ellipse, 1-pixel pen, not filled) on rect: its four
// sides without the corner pixels.
void roundFrame(QPainter& p, const QRect& r, QColor color) {
    if (r.width() < 2 || r.height() < 2)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    // QRect::right() is left + width - 1, so the frame stays inside the rectangle: at left 0 and
    // width 10 this line runs from 1 to 8 and leaves corners 0 and 9 bare.
    p.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
    p.drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
    p.restore();
}

// n / 2 rounded to the nearest whole number, a half to the even neighbour.
int halfToEven(int n) {
    // 5 gives 2 (2.5 to the even 2), 7 gives 3 + 1 = 4 (3.5 to the even 4).
    int k = n / 2;
    if (n % 2 != 0)
        k += (k & 1);
    return k;
}

// The picture of an item: a white sheet with the list's picture painted on it through its mask,
// drawn with its bottom-left colour see-through; else the item's own bitmap, opaque.
QImage pictureOf(const MenuItemView& item) {
    // The parent item's list wins over the menu's. An index whose picture is null ends in an empty
    // image; the item's own bitmap is not tried then.
    const ImageList* list = item.parentImages ? item.parentImages : item.menuImages;
    if ((item.menuImages || item.parentImages) && item.imageIndex != -1) {
        const QPixmap src = list->picture(item.imageIndex);
        if (src.isNull())
            return {};
        QImage pic(ImageList::Width, ImageList::Height, QImage::Format_ARGB32);
        pic.fill(Qt::white);
        {
            QPainter p(&pic);
            p.drawPixmap(0, 0, src);
        }
        // Read before the loop, because the loop clears this very pixel too. If the mask leaves
        // that corner uncovered the key is the sheet's white, and white pixels inside the picture
        // turn see-through as well.
        const QRgb key = pic.pixel(0, pic.height() - 1);
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if (pic.pixel(x, y) == key)
                    pic.setPixel(x, y, qRgba(0, 0, 0, 0));
        return pic;
    }
    if (item.bitmap.width() > 0)
        return item.bitmap;
    return {};
}

int textWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(ItemText::stripMnemonics(text).text);
}

} // namespace

QFont systemMenuFont() {
    return QApplication::font("QMenu");
}

QString menuShortcutText(const QAction* item) {
    return item->shortcut().toString(QKeySequence::PortableText);
}

MenuItemView menuItemView(const QAction* item) {
    MenuItemView v;
    v.caption = item->isSeparator() ? QStringLiteral("-") : item->text();
    v.enabled = item->isEnabled();
    v.checked = item->isChecked();
    v.shortcutText = menuShortcutText(item);
    const QVariant index = item->property(menuprop::ImageIndex);
    // An unset property must become -1 here: toInt() on it would give 0, which is a valid index.
    v.imageIndex = index.isValid() ? index.toInt() : -1;
    v.bitmap = item->property(menuprop::Bitmap).value<QImage>();
    // An item on the bar itself is finished here, so its isDefault stays false and its
    // parentImages null.
    if (QMenuBar* bar = barOf(item)) {
        v.mainMenuTopLevel = true;
        v.menuImages = imagesOf(bar);
        v.rightToLeft = bar->layoutDirection() == Qt::RightToLeft;
        v.parentName = bar->objectName();
        return v;
    }
    QMenu* holder = menuHolding(item);
    if (!holder)
        return v;
    v.isDefault = holder->defaultAction() == item;
    // Up through the parent items to the menu: a menu bar, or a context menu that hangs under nothing.
    const QAction* parentItem = holder->menuAction();
    v.parentImages = subMenuImagesOf(parentItem);
    v.parentName = parentItem->objectName();
    const QAction* up = parentItem;
    QWidget* menu = holder;
    // For an item directly in a bar's drop-down the first pass finds the bar and parentName stays
    // the parent item's. Directly in a context menu the first pass finds nothing above, so the
    // menu's own name replaces it. One level deeper, up has moved on by then and the name stays.
    // The limit of 32 ends the climb if menus contain each other.
    for (int guard = 0; guard < 32; ++guard) {
        if (QMenuBar* bar = barOf(up)) {
            menu = bar;
            break;
        }
        QMenu* next = menuHolding(up);
        if (!next) {
            if (up == parentItem)
                v.parentName = holder->objectName(); // a top-level item of a context menu
            break;
        }
        menu = next;
        up = next->menuAction();
    }
    // Pictures and direction come from the outermost menu reached, not from the submenu that holds
    // the item.
    v.menuImages = imagesOf(menu);
    v.rightToLeft = menu->layoutDirection() == Qt::RightToLeft;
    return v;
}

void paintMenuItem(const MenuItemView& item, QPainter& Canvas, QRect Rect, bool Selected) {
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    const int left = Rect.left();
    const int top = Rect.top();
    const int width = Rect.width();
    const int height = Rect.height();
    // 2. and 5.: the icon strip and the text area
    QRect strip = item.rightToLeft ? QRect(left + width - kStripWidth, top, kStripWidth, height)
                                   : QRect(left, top, kStripWidth, height);
    QRect textArea = item.rightToLeft ? QRect(left, top, width - kStripWidth, height)
                                      : QRect(left + kStripWidth, top, width - kStripWidth, height);
    // 3.
    QString text = QLatin1Char(' ') + item.caption;
    // 4.
    const QImage picture = pictureOf(item);
    // 6. to 8.
    Canvas.fillRect(textArea, QColor::fromRgb(menucolor::TextArea));
    // A bar item has no separate strip colour. Without a picture its text area grows to the whole
    // rectangle, so the caption starts at the edge and the selection, filled after the strip,
    // covers the strip too.
    if (item.mainMenuTopLevel) {
        Canvas.fillRect(Rect, QColor::fromRgb(menucolor::Strip));
        if (item.imageIndex == -1 && item.bitmap.width() == 0)
            textArea = Rect;
    }
    Canvas.fillRect(strip, QColor::fromRgb(menucolor::Strip));
    // 9. and 10.
    QColor textColor = QColor::fromRgb(item.enabled ? menucolor::Text : menucolor::Grey);
    if (Selected) {
        Canvas.fillRect(textArea, QColor::fromRgb(menucolor::Selection));
        roundFrame(Canvas, textArea, QColor::fromRgb(menucolor::SelectionFrame));
        if (item.enabled)
            textColor = QColor::fromRgb(menucolor::Text);
    }
    // 11. and 12.
    if (!picture.isNull())
        Canvas.drawImage(strip.left() + 2, strip.top() + 1, picture);
    if (item.checked)
        roundFrame(Canvas, strip, QColor::fromRgb(menucolor::Grey));
    if (item.caption == QLatin1String("-")) {
        // 13.: the end point itself is not painted
        const int y = textArea.top() + halfToEven(textArea.height());
        Canvas.setPen(QPen(QColor::fromRgb(menucolor::Strip), 1));
        // Measured from the whole rectangle, not the text area: at left 0 and width 100 the line
        // runs from 10 to 97. The part crossing the strip has the strip's colour and does not
        // show. Below a width of 13 nothing is drawn.
        const int lastX = left + width - 3;
        if (lastX >= left + 10)
            Canvas.drawLine(left + 10, y, lastX, y);
    } else {
        // 14.
        QFont font = Canvas.font();
        font.setFamilies({QStringLiteral("Tahoma")});
        Canvas.setFont(font);
        Canvas.setLayoutDirection(item.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // AlignAbsolute keeps Qt from mirroring left and right a second time under the
        // right-to-left direction set above.
        const int captionFlags = (item.rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                                 Qt::AlignTop | Qt::TextShowMnemonic;
        if (item.isDefault) {
            Canvas.setPen(QColor::fromRgb(menucolor::Grey));
            // The shadow, one pixel right and down, has to be drawn before the caption that covers
            // it.
            Canvas.drawText(textArea.adjusted(1, 1, 1, 0), captionFlags, text);
            textColor = QColor::fromRgb(menucolor::Text);
        }
        Canvas.setPen(textColor);
        Canvas.drawText(textArea, captionFlags, text);
        text = item.shortcutText + QLatin1Char(' ');
        const int shortcutFlags = (item.rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute |
                                  Qt::AlignTop | Qt::TextShowMnemonic;
        Canvas.drawText(textArea, shortcutFlags, text);
    }
    Canvas.restore();
}

void DrawMenuItem(const QAction* Item, QPainter& Canvas, QRect Rect, bool Selected) {
    paintMenuItem(menuItemView(Item), Canvas, Rect, Selected);
}

QSize menuItemSize(const MenuItemView& item, const QFont& font) {
    const ImageList* list = item.parentImages ? item.parentImages : item.menuImages;
    // The list's presence decides, not the item's own picture, so items with and without one get
    // equal room. Without a list, a 60-pixel text gives 0 + 15 + 60 + 7 = 82.
    const int pictureWidth = list ? ImageList::Width : 0;
    const int pictureHeight = list ? ImageList::Height : QFontMetrics(font).height();
    if (item.caption == QLatin1String("-"))
        return QSize(pictureWidth + 15 + 7, 5 + 3);
    return QSize(pictureWidth + 15 + textWidth(font, item.caption + item.shortcutText) + 7,
                 pictureHeight + 3);
}

QSize menuBarItemSize(const MenuItemView& item, const QFont& font, int barHeight) {
    const int caption = textWidth(font, item.caption);
    // The same test as in paintMenuItem, where it lets the caption use the whole rectangle; the
    // two must stay in step.
    if (item.imageIndex == -1 && item.bitmap.width() == 0)
        return QSize(caption, barHeight);
    const ImageList* list = item.menuImages;
    return QSize((list ? ImageList::Width : 0) + caption + 7, barHeight);
}

} // namespace zorlant
