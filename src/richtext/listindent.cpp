/*
 * Converts between a block's Qt margins and RTF-like indents, where a list marker starts at left +
 * first. applyIndents stores the room given to the marker, and indentsOf subtracts it again.
 */
#include "listindent.h"

#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace richtext {

namespace {
constexpr double kDefaultTabPx = 48; // \deftab720
} // namespace

double markerRoom(const Indents& in) {
    if (in.first < 0)
        return -in.first;
    // Room up to the next default tab stop: a marker at 60 gets 36, one exactly on a stop a full
    // 48.
    const double at = std::fmod(in.left + in.first, kDefaultTabPx);
    return kDefaultTabPx - (at < 0 ? at + kDefaultTabPx : at);
}

double levelsPx(const QTextBlock& block) {
    const QTextDocument* doc = block.document();
    const double width = doc ? doc->indentWidth() : 40.0;
    int levels = block.blockFormat().indent();
    if (const QTextList* list = block.textList())
        levels += list->format().indent();
    return levels * width;
}

Indents indentsOf(const QTextBlock& block) {
    const QTextBlockFormat f = block.blockFormat();
    Indents in{f.leftMargin() + levelsPx(block), f.textIndent()};
    if (const QTextList* list = block.textList()) {
        // A list Qt made itself keeps its marker in the list's indent.
        const double room =
            f.hasProperty(kMarkerRoomProperty)
                ? f.doubleProperty(kMarkerRoomProperty)
                : list->format().indent() * (block.document() ? block.document()->indentWidth() : 40.0);
        in.first -= room;
    }
    return in;
}

void applyIndents(QTextBlockFormat& f, const Indents& in, double levels, bool inList) {
    // The levels must equal levelsPx of the finished block, which indentsOf adds back.
    f.setLeftMargin(in.left - levels);
    if (inList) {
        const double room = markerRoom(in);
        // With first = -24 the room is 24 and the text indent 0.
        f.setTextIndent(in.first + room);
        f.setProperty(kMarkerRoomProperty, room);
    } else {
        f.setTextIndent(in.first);
        f.clearProperty(kMarkerRoomProperty);
    }
}

} // namespace richtext
