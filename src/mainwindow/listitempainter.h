#pragma once

#include <QFlags>
#include <QPixmap>
#include <QRect>
#include <QStringList>

#include <vector>

class QListWidget;
class QPainter;

namespace zorlant {

// Owner-draw state of a list item.
enum OwnerDrawStateFlag { odSelected = 0x1, odFocused = 0x2 };
Q_DECLARE_FLAGS(OwnerDrawState, OwnerDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(OwnerDrawState)

// Item colours of the document list.
inline constexpr QRgb kListSelectedColor = 0xFF6BA6E7;        // selected
inline constexpr QRgb kListSelectedFocusedColor = 0xFF0B50C4; // selected, with the keyboard focus

// Paints item Index of Control into Rect on Canvas: the item's background, its icon at left + 2,
// top + 1, and its text word-wrapped from left + icon width + 4. Draws nothing for an index outside
// the list or a rectangle that starts below the list.
void DrawListItem(QListWidget* Control, int Index, QRect Rect, OwnerDrawState State, const QPixmap& Icon,
                  QPainter& Canvas);

// The height of item Index: its text wrapped at the list's client width less icon width + 4, plus
// 4, and at least the icon's height + 2.
void MeasureListItem(QListWidget* Control, int Index, int& Height, const QPixmap& Icon);

// Measures names that are about to be added, on worker threads, at the width an item gets once the
// list overflows; MeasureListItem then takes such a height instead of measuring the same text at
// the same width again. A long list fills in a fraction of the time, with the same heights.
void PremeasureListItems(QListWidget* Control, const QStringList& names, const QPixmap& Icon);

// Adds names to the list, which must be empty, in one step: row i gets names[order[i]]. A
// measuring handler that takes the new rows from rowsAsTheyCame measures them in the order of
// names, so that each item gets the height it gets when the names are added one by one.
void AddListItemsInOrder(QListWidget* Control, const QStringList& names, const std::vector<int>& order);

// Rows first..last, just inserted, in the order their names came: as AddListItemsInOrder had
// them, otherwise first to last.
std::vector<int> rowsAsTheyCame(QListWidget* Control, int first, int last);

// Computes every item's height again and throws the values away, then repaints the list.
void RemeasureListItems(QListWidget* ListBox, const QPixmap& Icon);

// The list's client width as a list box has it when it adds an item: the width less the frame,
// less the vertical scroll bar when the items already added (those with a height, rows
// first..last left out) overflow its client height.
int listClientWidthForNewItems(QListWidget* Control, int first, int last);

} // namespace zorlant
