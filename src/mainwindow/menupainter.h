#pragma once

#include "imagelist.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QSize>

class QAction;
class QPainter;
class QWidget;

Q_DECLARE_OPAQUE_POINTER(const zorlant::ImageList*)
Q_DECLARE_METATYPE(const zorlant::ImageList*)

namespace zorlant {

// What a menu item carries for its painter, beyond what QAction has. They are dynamic properties:
//  - on a QAction: "ImageIndex" (int, -1 for none), "Bitmap" (QImage), "SubMenuImages"
//    (const ImageList*, for the items under it), "OwnerDraw" (bool, the item's draw handler is
//    bound);
//  - on a QMenuBar or a context QMenu: "Images" (const ImageList*).
namespace menuprop {
inline constexpr char ImageIndex[] = "ImageIndex";
inline constexpr char Bitmap[] = "Bitmap";
inline constexpr char SubMenuImages[] = "SubMenuImages";
inline constexpr char Images[] = "Images";
inline constexpr char OwnerDraw[] = "OwnerDraw";
} // namespace menuprop

// Colours of the painting.
namespace menucolor {
inline constexpr QRgb TextArea = 0xFFE1E1E1;
inline constexpr QRgb Strip = 0xFFD1D1D1; // also the whole of a menu-bar item and the separator line
inline constexpr QRgb Selection = 0xFFC7CFDC;
inline constexpr QRgb SelectionFrame = 0xFF000080;
inline constexpr QRgb Text = 0xFF000000;
inline constexpr QRgb Grey = 0xFF808080; // disabled text, checked frame, default shadow
} // namespace menucolor

// One item as the painter sees it.
struct MenuItemView {
    QString caption; // "-" for a separator
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;
    QString shortcutText;
    int imageIndex = -1;
    QImage bitmap;
    const ImageList* menuImages = nullptr;   // the menu's Images
    const ImageList* parentImages = nullptr; // the parent item's SubMenuImages
    bool mainMenuTopLevel = false;           // a top-level item of a menu bar
    bool rightToLeft = false;
    QString parentName; // Name of the item's parent: its menu for a top-level item, else the item above
};

// Gathers the view of an item from the QAction and the menus it stands in.
MenuItemView menuItemView(const QAction* item);

// Paints one menu item into rect: icon strip, text area, selection, picture, checked frame,
// separator line or caption and shortcut text. Canvas holds the system menu font.
void paintMenuItem(const MenuItemView& item, QPainter& Canvas, QRect Rect, bool Selected);

// The painter of both menus: the item's view, then paintMenuItem.
void DrawMenuItem(const QAction* Item, QPainter& Canvas, QRect Rect, bool Selected);

// The font the menu system measures and draws item texts in.
QFont systemMenuFont();

// Item sizes by the menu system's measure for owner-drawn items: a drop-down or context item is
// the picture height + 3 high and picture width + 15 + caption-and-shortcut width + 7 wide, a
// separator 8 high; a menu-bar item is barHeight high and picture width + caption width + 7 wide
// (just the caption when it has neither picture index nor bitmap).
QSize menuItemSize(const MenuItemView& item, const QFont& font);
QSize menuBarItemSize(const MenuItemView& item, const QFont& font, int barHeight);

// The menu system's name of an item's shortcut ("Ctrl+Z").
QString menuShortcutText(const QAction* item);

} // namespace zorlant
