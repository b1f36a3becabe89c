#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QRect;

namespace zorlant {

// Word-wrapped item text with "&" taken as a mnemonic prefix ("&x" underlines x, "&&" shows one
// "&"), laid out at the top of a rectangle the way the owner-drawn list needs it.
class ItemText {
public:
    struct Mnemonic {
        QString text;          // the text to show, prefixes removed
        QList<int> underlined; // positions in text of the characters to underline
    };
    static Mnemonic stripMnemonics(const QString& text);

    // Number of lines the text takes when wrapped between words at width pixels.
    static int lineCount(const QFont& font, const QString& text, int width);

    // Height of the laid-out text: its lines times the line height, with the font's external
    // leading in the line height when includeLeading is set.
    static int height(const QFont& font, const QString& text, int width, bool includeLeading);

    // Draws the text wrapped in rect from its top edge, clipped to rect, in the painter's pen.
    // Like a multi-line edit control, a last line that would show only in part is left out.
    static void draw(QPainter& painter, const QRect& rect, const QString& text, bool rightToLeftReading,
                     bool alignRight);
};

} // namespace zorlant
