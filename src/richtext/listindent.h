#pragma once

#include <QTextBlock>
#include <QTextBlockFormat>

namespace richtext {

// RTF puts a list item's marker where the first line starts (\li plus \fi) and the item's text after
// it, at the hanging indent; Qt draws the marker just left of where the first line's text starts. A
// list block therefore starts its first line's text after the marker's room, and keeps that room in
// this property so that the RTF indents can be told again.
inline constexpr int kMarkerRoomProperty = QTextFormat::UserProperty + 0x5256;

// A paragraph's indents as RTF and the formatting controls see them, in pixels: left is where the
// lines after the first start (indent levels included), first is where the first line (for a list
// item, its marker) starts, counted from left.
struct Indents {
    double left = 0;
    double first = 0;
    friend bool operator==(const Indents&, const Indents&) = default;
};

// The room a marker at the first-line indent takes before the text: the hanging indent when there is
// one, else the way to the next default tab stop, as the tab after an RTF marker goes.
double markerRoom(const Indents& in);

Indents indentsOf(const QTextBlock& block);

// Sets the margin, first-line indent and marker room of f so the block shows the indents in. levelsPx
// is what indent levels (the block's and its list's) already add to the left edge.
void applyIndents(QTextBlockFormat& f, const Indents& in, double levelsPx, bool inList);

// The part of a block's left edge that comes from indent levels rather than its margin.
double levelsPx(const QTextBlock& block);

} // namespace richtext
