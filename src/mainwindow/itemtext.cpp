/*
 * Measures and paints wrapped item text. Both paths strip the mnemonic prefixes first and then
 * share one layout routine, so the lines counted for a height break where the painted ones do,
 * provided that font and width are the same. Painting takes its font from the painter, so the
 * caller sets it there beforehand.
 */
#include "itemtext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace zorlant {

namespace {

// Lays text out in lines of the given width, each line lineHeight below the previous one.
void layOut(QTextLayout& layout, const ItemText::Mnemonic& m, int width, int lineHeight, bool rtl,
            bool right) {
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Without AlignAbsolute, Qt would swap left and right for right-to-left text.
    option.setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (int pos : m.underlined) {
        QTextLayout::FormatRange r;
        r.start = pos;
        r.length = 1;
        r.format.setFontUnderline(true);
        formats.append(r);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    int y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text this line takes, so it is set before the next line is
        // created.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += lineHeight;
    }
    layout.endLayout();
}

} // namespace

ItemText::Mnemonic ItemText::stripMnemonics(const QString& text) {
    Mnemonic m;
    m.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // Steps over the prefix so that the character after it is copied as it is: "a&&b&c"
            // becomes "a&bc" with position 3 underlined.
            ++i;
            if (i >= text.size())
                break; // a prefix with nothing after it shows nothing
            if (text[i] != QLatin1Char('&'))
                m.underlined.append(int(m.text.size()));
        }
        m.text.append(text[i]);
    }
    return m;
}

int ItemText::lineCount(const QFont& font, const QString& text, int width) {
    const Mnemonic m = stripMnemonics(text);
    if (m.text.isEmpty())
        return 0;
    QTextLayout layout(m.text, font);
    // Only the number of lines matters here, so the line height and alignment passed are
    // arbitrary; a negative width counts as 0.
    layOut(layout, m, qMax(width, 0), QFontMetrics(font).height(), false, false);
    return layout.lineCount();
}

int ItemText::height(const QFont& font, const QString& text, int width, bool includeLeading) {
    const QFontMetrics fm(font);
    // A font may report negative leading, which must not shrink the line.
    const int lineHeight = fm.height() + (includeLeading ? qMax(fm.leading(), 0) : 0);
    return lineCount(font, text, width) * lineHeight;
}

void ItemText::draw(QPainter& painter, const QRect& rect, const QString& text, bool rightToLeftReading,
                    bool alignRight) {
    const Mnemonic m = stripMnemonics(text);
    if (m.text.isEmpty() || rect.width() <= 0)
        return;
    const QFont font = painter.font();
    const int lineHeight = QFontMetrics(font).height();
    QTextLayout layout(m.text, font);
    layOut(layout, m, rect.width(), lineHeight, rightToLeftReading, alignRight);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        if ((i + 1) * lineHeight > rect.height())
            break; // would show only in part
        layout.lineAt(i).draw(&painter, rect.topLeft());
    }
    painter.restore();
}

} // namespace zorlant
