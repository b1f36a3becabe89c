#pragma once

#include <QTextBlock>

class QTextCursor;

namespace zorlant {

// The paragraph attributes the formatting controls and the ruler read, in the editor's terms.
// Lengths of a QTextDocument are 96-dpi pixels; the indents here are points. The first-line indent
// is where the first line starts (list and block indent levels included), the left indent is where
// the other lines start counted from the first line, the right indent is the right margin.
struct ParaAttributes {
    enum class Numbering { None, Bullets, Other };
    enum class Alignment { Left, Right, Center, Justify };

    double firstIndent = 0;
    double leftIndent = 0;
    double rightIndent = 0;
    Numbering numbering = Numbering::None;
    Alignment alignment = Alignment::Left;

    static ParaAttributes of(const QTextBlock& block);
    // Sets the left indent of the block under the cursor, keeping its first line where it is.
    static void setLeftIndent(QTextCursor& cursor, double points);
};

} // namespace zorlant
