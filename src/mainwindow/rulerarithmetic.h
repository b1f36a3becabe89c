#pragma once

#include <QString>

class QTextBlock;

namespace zorlant {

// Indents of a paragraph in whole points, as the editor's paragraph attributes give them: first is
// the first line's indent from the left margin, left the other lines' indent counted from the
// first line's, right the indent from the right margin.
struct ParagraphIndents {
    int first = 0;
    int left = 0;
    int right = 0;
    friend bool operator==(const ParagraphIndents&, const ParagraphIndents&) = default;
};

// The indent ruler's arithmetic: marker places from indents and indents read back from marker
// places, at a fixed 4/3 pixels per point, every product truncated toward zero.
class RulerArithmetic {
public:
    // Where the markers stand for indents F, L, R on a ruler of client width W.
    static int firstIndLeft(int F) { return 4 * F / 3 + 2; }
    static int leftIndLeft(int F, int L) { return 4 * (L + F) / 3 + 2; }
    static int rightIndLeft(int R, int W) { return (W - 6) - 4 * (R + 6) / 3; }

    // The indents a released marker stands for; D is half the width of the marker last pressed.
    static int readFirst(int firstIndLeft, int D) { return 3 * (firstIndLeft + D - 6) / 4; }
    static int readLeft(int leftIndLeft, int D, int F) { return 3 * (leftIndLeft + D - 6) / 4 - F; }
    static int readRight(int W, int rightIndLeft, int D) { return 3 * (W - rightIndLeft + D - 2) / 4 - 12; }

    // Dragging: the offset taken when a marker is pressed, and its place after a press or move at
    // X within it.
    static int dragOffset(int markerWidth) { return markerWidth / 2; }
    static int dragged(int left, int X, int D) { return left + X - D; }

    // The base line spans the ruler with equal room on both sides.
    static int lineWidth(int W, int lineLeft) { return W - 2 * lineLeft; }

    // The tick marks: 100 pairs of a tab and "|".
    static QString tickCaption();
};

// Indents of the editor's paragraphs in whole points (a fraction of a point is cut off, toward
// zero, as the rich-text format's twips give whole points), read and written as the formatting
// controls see them (first-line indent with the indent levels, left indent from the first line).
ParagraphIndents indentsOf(const QTextBlock& block);
void setFirstIndent(const QTextBlock& block, int points); // the other lines keep their offset
void setLeftIndent(const QTextBlock& block, int points);  // the first line stays
void setRightIndent(const QTextBlock& block, int points);

} // namespace zorlant
