#include "codepages.h"
#include "docbuilder.h"
#include "listindent.h"
#include "rtf.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace richtext {

namespace {

int twips(double px) {
    return int(std::lround(px * kTwipsPerPixel));
}

void appendInt(QByteArray& out, long long v) {
    out.append(QByteArray::number(v));
}

// What a reader without Unicode shows for a character code page 1254 lacks: its base letter where
// it has one there ("ā" -> "a"), else "?".
void appendFallback(QByteArray& out, char16_t c) {
    static const char hex[] = "0123456789abcdef";
    // Half of a surrogate pair has no base letter of its own, so it goes straight to '?'.
    if (!QChar::isSurrogate(c)) {
        const QString base = QString(QChar(c)).normalized(QString::NormalizationForm_KD);
        // A first character equal to c is no help, since the caller already found c missing from
        // the code page. Control characters are refused too, and so are the backslash and braces,
        // which a reader would take as RTF syntax.
        if (!base.isEmpty() && base.at(0).unicode() != c && base.at(0) >= u' ' && base.at(0) != u'\\' &&
            base.at(0) != u'{' && base.at(0) != u'}' && base.at(0) != u'?') {
            const char16_t b = base.at(0).unicode();
            if (b < 0x80) {
                out.append(char(b));
                return;
            }
            // The base itself may lie outside ASCII: "ǿ" decomposes to "ø" plus an accent, and "ø"
            // goes out as \'f8.
            if (const unsigned char byte = cp1254Byte(b)) {
                out.append("\\'");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 15]);
                return;
            }
        }
    }
    out.append('?');
}

// Text in code page 1254 where it has the character, \uN with a '?' fallback otherwise.
void appendText(QByteArray& out, QStringView s) {
    static const char hex[] = "0123456789abcdef";
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'\\':
            out.append("\\\\");
            continue;
        case u'{':
            out.append("\\{");
            continue;
        case u'}':
            out.append("\\}");
            continue;
        case u'\t':
            // The space ends the control word and is swallowed by the reader; without it, letters
            // that follow would join the word.
            out.append("\\tab ");
            continue;
        case 0x2028:
        case u'\n':
            out.append("\\line ");
            continue;
        case 0x2029:
            out.append("\\par ");
            continue;
        case 0xA0:
            out.append("\\~");
            continue;
        case 0xAD:
            out.append("\\-");
            continue;
        case 0x2011:
            out.append("\\_");
            continue;
        // The object placeholder has no text form; writeBlock() sends pictures to writeImage()
        // instead.
        case 0xFFFC:
            continue;
        default:
            break;
        }
        if (c < 0x20)
            continue;
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        if (const unsigned char b = cp1254Byte(c)) {
            out.append("\\'");
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
            continue;
        }
        out.append("\\u");
        appendInt(out, c > 32767 ? int(c) - 65536 : int(c));
        appendFallback(out, c);
    }
}

// The number of a list item as readers without list support show it ("3.", "c.", "iii.").
QString markerText(QTextListFormat::Style style, int n) {
    QString s;
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        const char16_t a = style == QTextListFormat::ListLowerAlpha ? u'a' : u'A';
        // Letters count without a zero digit, hence the v - 1. For n = 28 the first round prepends
        // "b" (27 % 26 = 1) and leaves v = 1, which prepends "a", giving "ab"; 26 stays a single
        // "z".
        for (int v = n; v > 0; v = (v - 1) / 26)
            s.prepend(QChar(char16_t(a + (v - 1) % 26)));
        break;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        static const struct {
            int value;
            const char* digits;
        } roman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                     {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        // Larger numbers would only grow a long row of "m", so they are shown in decimal.
        if (n >= 5000) {
            s = QString::number(n);
            break;
        }
        int v = n;
        // Takes the largest value that still fits, again and again. The subtractive pairs stand in
        // the table as entries of their own, so 14 becomes "x" and then "iv".
        for (const auto& r : roman)
            for (; v >= r.value; v -= r.value)
                s += QLatin1StringView(r.digits);
        if (style == QTextListFormat::ListUpperRoman)
            s = s.toUpper();
        break;
    }
    default:
        s = QString::number(n);
    }
    return s + u'.';
}

// A character format resolved to the numbers RTF needs, so that writeBlock() can compare two runs
// and skip repeated control words. For fg and bg, 0 means no colour set; valign is 1 for
// superscript and 2 for subscript.
struct CharProps {
    int font = 0, halfPoints = 24, fg = 0, bg = 0, valign = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    bool operator==(const CharProps&) const = default;
};

// Holds the output and the numbering for one document, which it keeps by reference and which must
// outlive it. The output and item counts only grow, so an object serves a single run().
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {}
    QByteArray run();

private:
    void collect(const QTextCharFormat& f);
    QString familyOf(const QTextCharFormat& f) const;
    CharProps propsOf(const QTextCharFormat& f) const;
    void writeProps(const CharProps& p);
    void writeFrame(QTextFrame* frame);
    void collectBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& blocks);
    void writeTable(QTextTable* t);
    void writeBlock(const QTextBlock& b, bool inTable, const char* end);
    void writeListPrefix(const QTextBlock& b);
    void writeImage(const QTextImageFormat& f);
    int colorIndex(const QBrush& b);

    const QTextDocument& doc_;
    QByteArray out_;
    QStringList fonts_;
    // Position in fonts_, which is also the \f number; 0 is the document's default font.
    QHash<QString, int> fontIndex_;
    QList<QColor> colors_;
    // 1-based position in colors_, keyed by the opaque RGB value, so colours that differ only in
    // alpha share an entry.
    QHash<QRgb, int> colorIndex_;
    QList<QTextList*> lists_;
    QHash<QTextList*, int> listIndex_; // 1-based \ls number
    // Items written so far per list. Counting by list keeps the numbers right when another list
    // stands between two items.
    QHash<QTextList*, int> itemsWritten_;
    int symbolFont_ = 0;
};

// Only the first family of a format counts, as a font table entry here holds one name. A missing
// or empty family falls back to the document's default font.
QString Writer::familyOf(const QTextCharFormat& f) const {
    const QVariant fam = f.property(QTextFormat::FontFamilies);
    if (fam.isValid()) {
        const QStringList l = fam.toStringList();
        if (!l.isEmpty() && !l.front().isEmpty())
            return l.front();
    }
    return doc_.defaultFont().family();
}

// Returns the table number of a brush's colour, adding the colour at first sight. The size is read
// after the append, which makes numbers start at 1 and leaves 0 for "no colour".
int Writer::colorIndex(const QBrush& b) {
    if (b.style() == Qt::NoBrush)
        return 0;
    const QRgb rgb = b.color().rgb();
    auto it = colorIndex_.find(rgb);
    if (it != colorIndex_.end())
        return *it;
    colors_.append(b.color());
    colorIndex_.insert(rgb, int(colors_.size()));
    return int(colors_.size());
}

// Must register whatever propsOf() later looks up, under the same keys. A new font or colour
// source in propsOf() needs its counterpart here.
void Writer::collect(const QTextCharFormat& f) {
    const QString fam = familyOf(f);
    if (!fontIndex_.contains(fam)) {
        fontIndex_.insert(fam, int(fonts_.size()));
        fonts_.append(fam);
    }
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        colorIndex(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        colorIndex(f.background());
}

// Resolves a format against the document's default font: a property set on the format wins, even
// when it switches something off, and one left unset takes the default's value.
CharProps Writer::propsOf(const QTextCharFormat& f) const {
    const QFont def = doc_.defaultFont();
    CharProps p;
    p.font = fontIndex_.value(familyOf(f));
    // A size that is not positive, as with a default font set in pixels, becomes 12 points. RTF
    // counts in half points, so 10.5 points gives 21.
    double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : def.pointSizeF();
    if (pt <= 0)
        pt = 12;
    p.halfPoints = qBound(2, int(std::lround(pt * 2)), 3276);
    p.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : def.bold();
    p.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : def.italic();
    // Underlining can be stored under either property, and each counts as an explicit choice over
    // the default font.
    p.underline = f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle)
                      ? f.fontUnderline()
                      : def.underline();
    p.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : def.strikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p.fg = colorIndex_.value(f.foreground().color().rgb());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p.bg = colorIndex_.value(f.background().color().rgb());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p.valign = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p.valign = 2;
    return p;
}

// Starts with \plain, which resets character formatting, so whatever is off needs no word of its
// own and nothing leaks in from the previous run.
void Writer::writeProps(const CharProps& p) {
    out_.append("\\plain\\f");
    appendInt(out_, p.font);
    out_.append("\\fs");
    appendInt(out_, p.halfPoints);
    if (p.bold)
        out_.append("\\b");
    if (p.italic)
        out_.append("\\i");
    if (p.underline)
        out_.append("\\ul");
    if (p.strike)
        out_.append("\\strike");
    if (p.fg) {
        out_.append("\\cf");
        appendInt(out_, p.fg);
    }
    if (p.bg) {
        out_.append("\\highlight");
        appendInt(out_, p.bg);
    }
    if (p.valign == 1)
        out_.append("\\super");
    else if (p.valign == 2)
        out_.append("\\sub");
    // Ends the last control word; otherwise text starting with a letter or digit would be read as
    // part of it.
    out_.append(' ');
}

// Embeds the picture as hex digits in a \pict group. A resource that cannot be turned into image
// data writes nothing, and the text around it goes on.
void Writer::writeImage(const QTextImageFormat& f) {
    const QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray data;
    QSize px;
    bool png = true;
    // Stored bytes that are already JPEG or PNG are kept as they are, which avoids a second
    // encoding; decoding then serves only to get the pixel size. Other formats are converted to
    // PNG, as \pict is labelled with one of these two.
    if (res.typeId() == QMetaType::QByteArray) {
        data = res.toByteArray();
        QImage img;
        img.loadFromData(data);
        px = img.size();
        if (data.startsWith("\xFF\xD8"))
            png = false;
        else if (!data.startsWith("\x89PNG")) {
            if (img.isNull())
                return;
            data.clear();
            QBuffer buf(&data);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
    } else {
        const QImage img =
            res.typeId() == QMetaType::QPixmap ? res.value<QPixmap>().toImage() : res.value<QImage>();
        if (img.isNull())
            return;
        px = img.size();
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    if (data.isEmpty())
        return;
    // The size set in the document wins for each side on its own; a side without one uses the
    // pixel count. These become the display size in twips, while \picw and \pich carry the real
    // pixel size.
    const double w = f.width() > 0 ? f.width() : px.width();
    const double h = f.height() > 0 ? f.height() : px.height();
    out_.append(png ? "{\\pict\\pngblip" : "{\\pict\\jpegblip");
    out_.append("\\picw");
    appendInt(out_, px.width());
    out_.append("\\pich");
    appendInt(out_, px.height());
    out_.append("\\picwgoal");
    appendInt(out_, twips(w));
    out_.append("\\pichgoal");
    appendInt(out_, twips(h));
    out_.append('\n');
    const QByteArray hex = data.toHex();
    // Breaks the digits into lines of 128, that is 64 bytes each. 200 bytes make 400 digits: three
    // full lines and one of 16.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out_.append(hex.constData() + i, qMin<qsizetype>(128, hex.size() - i));
        out_.append('\n');
    }
    out_.append('}');
}

// Writes the list part of a paragraph, or nothing outside a list. Each call counts one item, so it
// must run exactly once per list paragraph and in document order.
void Writer::writeListPrefix(const QTextBlock& b) {
    QTextList* list = b.textList();
    if (!list)
        return;
    const QTextListFormat lf = list->format();
    const int ls = listIndex_.value(list);
    const int number = ++itemsWritten_[list]; // blocks come in document order
    // An explicit level property wins; otherwise the level is the list's indent less one, so
    // indent 2 gives level 1. The bounds match the nine levels, 0 to 8, that run() writes for each
    // list.
    const int level = qBound(0,
                             lf.property(kListLevelProperty).isValid() ? lf.intProperty(kListLevelProperty)
                                                                       : qMax(0, lf.indent() - 1),
                             8);
    const QTextListFormat::Style style = lf.style();
    const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                        style == QTextListFormat::ListSquare;
    // What readers without list support show, then the two list descriptions of old and new readers.
    if (bullet) {
        // The bullet is byte B7 in the Symbol font, so both groups must select symbolFont_; in a
        // text font that byte is another character.
        out_.append("{\\pntext\\f");
        appendInt(out_, symbolFont_);
        out_.append("\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf");
        appendInt(out_, symbolFont_);
        out_.append("\\pnindent0{\\pntxtb\\'B7}}");
    } else {
        const char* kind = style == QTextListFormat::ListLowerAlpha   ? "\\pnlcltr"
                           : style == QTextListFormat::ListUpperAlpha ? "\\pnucltr"
                           : style == QTextListFormat::ListLowerRoman ? "\\pnlcrm"
                           : style == QTextListFormat::ListUpperRoman ? "\\pnucrm"
                                                                      : "\\pndec";
        out_.append("{\\pntext\\f0 ");
        // The marker is literal text with its dot already in it, whereas \pntxta below names the
        // dot for readers that number the items themselves.
        const QString marker = markerText(style, number);
        appendText(out_, marker);
        out_.append("\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1");
        out_.append(kind);
        out_.append("{\\pntxta.}}");
    }
    out_.append("\\ls");
    appendInt(out_, ls);
    out_.append("\\ilvl");
    appendInt(out_, level);
}

// Writes one paragraph: layout words first, then the list prefix, the runs, and last the given end
// word, which is \par in running text or the last paragraph's \cell in a table cell.
void Writer::writeBlock(const QTextBlock& b, bool inTable, const char* end) {
    const QTextBlockFormat bf = b.blockFormat();
    if (!inTable && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        out_.append("\\page\n");
    // Resets paragraph formatting, which RTF otherwise carries over from the paragraph before.
    // That is why left alignment and zero lengths can be left out below.
    out_.append("\\pard");
    if (inTable)
        out_.append("\\intbl");
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        out_.append("\\qr");
    else if (a & Qt::AlignHCenter)
        out_.append("\\qc");
    else if (a & Qt::AlignJustify)
        out_.append("\\qj");
    const Indents indents = indentsOf(b);
    const struct {
        const char* word;
        double px;
    } lengths[] = {{"\\li", indents.left},
                   {"\\ri", bf.rightMargin()},
                   {"\\fi", indents.first},
                   {"\\sb", bf.topMargin()},
                   {"\\sa", bf.bottomMargin()}};
    for (const auto& l : lengths) {
        if (const int t = twips(l.px)) {
            out_.append(l.word);
            appendInt(out_, t);
        }
    }
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // With \slmult1, 240 stands for single spacing: 150 percent gives 150 * 240 / 100 = 360.
        // Exactly 100 percent is the default and is skipped.
        if (bf.lineHeight() != 100) {
            out_.append("\\sl");
            appendInt(out_, std::lround(bf.lineHeight() * 240 / 100));
            out_.append("\\slmult1");
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        // The sign of \sl carries the meaning: positive is a minimum height, negative in the next
        // case an exact one.
        out_.append("\\sl");
        appendInt(out_, twips(bf.lineHeight()));
        out_.append("\\slmult0");
        break;
    case QTextBlockFormat::FixedHeight:
        out_.append("\\sl-");
        appendInt(out_, twips(bf.lineHeight()));
        out_.append("\\slmult0");
        break;
    default:
        break;
    }
    for (const QTextOption::Tab& tab : bf.tabPositions()) {
        // The kind of a tab must come before its \tx position; a left tab is the default and has
        // no word.
        if (tab.type == QTextOption::RightTab)
            out_.append("\\tqr");
        else if (tab.type == QTextOption::CenterTab)
            out_.append("\\tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            out_.append("\\tqdec");
        out_.append("\\tx");
        appendInt(out_, twips(tab.position));
    }
    writeListPrefix(b);
    bool any = false;
    CharProps last;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        const CharProps p = propsOf(f);
        // The first run writes its properties in full, since last does not yet describe anything
        // the reader has seen. Later runs write them only on a change.
        if (!any || !(p == last))
            writeProps(p);
        any = true;
        last = p;
        if (f.isImageFormat()) {
            // Equal neighbouring images share one fragment whose text holds one placeholder per
            // image, so the picture is written once for each character.
            for (qsizetype i = 0; i < frag.text().size(); ++i)
                writeImage(f.toImageFormat());
        } else {
            appendText(out_, frag.text());
        }
    }
    // The paragraph mark keeps the format of an empty paragraph, and so its height.
    const CharProps mark = propsOf(b.charFormat());
    if (!any || !(mark == last))
        writeProps(mark);
    out_.append(end);
    out_.append('\n');
}

// Gathers the paragraphs of a cell into one flat list in reading order, descending into nested
// frames. writeTable() needs the whole list up front to know which paragraph is the last.
void Writer::collectBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& blocks) {
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            // A table inside a cell is written as the paragraphs of its cells.
            if (QTextTable* t = qobject_cast<QTextTable*>(f)) {
                for (int r = 0; r < t->rows(); ++r)
                    for (int c = 0; c < t->columns(); ++c) {
                        const QTextTableCell cell = t->cellAt(r, c);
                        // A merged cell is returned for every grid position it covers; taking it
                        // only at its top left position keeps its text from being repeated.
                        if (cell.row() == r && cell.column() == c)
                            collectBlocks(cell.begin(), blocks);
                    }
            } else {
                collectBlocks(f->begin(), blocks);
            }
        } else if (it.currentBlock().isValid()) {
            blocks.push_back(it.currentBlock());
        }
    }
}

// Writes each row as a full definition, with one \cellx per cell, followed by the contents, with
// one \cell per cell. The two counts must agree, so the cells met in the first loop are kept for
// the second.
void Writer::writeTable(QTextTable* t) {
    const QTextTableFormat tf = t->format();
    const int cols = t->columns();
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    const double pageWidth = 9638 / kTwipsPerPixel; // A4 less 2 cm margins, for widths given as shares
    // Right edge of each column in twips, measured like \cellx from the same origin as the left
    // margin.
    std::vector<int> edges(cols);
    const int left = twips(tf.leftMargin());
    int x = left;
    for (int c = 0; c < cols; ++c) {
        double w = 1440 / kTwipsPerPixel;
        // Fixed widths are taken as they are, percentages are shares of pageWidth, and variable
        // columns get an equal part. With no widths at all the columns are equal too; a list that
        // is too short leaves the rest at 1440 twips, one inch.
        if (c < widths.size()) {
            const QTextLength& l = widths[c];
            if (l.type() == QTextLength::FixedLength)
                w = l.rawValue();
            else if (l.type() == QTextLength::PercentageLength)
                w = pageWidth * l.rawValue() / 100;
            else
                w = pageWidth / cols;
        } else if (widths.isEmpty()) {
            w = pageWidth / cols;
        }
        // At least one twip per column keeps the edges rising even for a zero width.
        x += qMax(1, twips(w));
        edges[c] = x;
    }
    // A thin border that would round to zero still gets one twip; 0 here means no border words at
    // all.
    const int border = tf.border() > 0 ? qMax(1, twips(tf.border())) : 0;
    const Qt::Alignment align = tf.alignment() & Qt::AlignHorizontal_Mask;
    for (int r = 0; r < t->rows(); ++r) {
        out_.append("\\trowd\\trgaph");
        appendInt(out_, twips(tf.cellPadding()));
        out_.append("\\trleft");
        appendInt(out_, left);
        if (align & Qt::AlignHCenter)
            out_.append("\\trqc");
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            out_.append("\\trqr");
        std::vector<QTextTableCell> cells;
        for (int c = 0; c < cols;) {
            const QTextTableCell cell = t->cellAt(r, c);
            // Columns already passed are taken off the span, and at least 1 remains so that the
            // loop moves on. A cell at column 1 with span 2 uses edges[2] and continues at column
            // 3.
            const int span = qMax(1, cell.columnSpan() - (c - cell.column()));
            // A cell spanning rows is marked as the start of a vertical merge in its first row and
            // as a continuation in the rows below.
            if (cell.rowSpan() > 1 && cell.row() == r)
                out_.append("\\clvmgf");
            else if (cell.row() != r)
                out_.append("\\clvmrg");
            if (border) {
                for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
                    out_.append(side);
                    out_.append("\\brdrs\\brdrw");
                    appendInt(out_, border);
                }
            }
            out_.append("\\cellx");
            const int last = qMin(cols - 1, c + span - 1);
            appendInt(out_, edges[last]);
            cells.push_back(cell);
            c = last + 1;
        }
        out_.append('\n');
        for (const QTextTableCell& cell : cells) {
            // The continuation of a merged cell still needs its own empty \cell; its text was
            // written in the first row.
            if (cell.row() != r) {
                out_.append("\\pard\\intbl\\cell\n");
                continue;
            }
            std::vector<QTextBlock> blocks;
            collectBlocks(cell.begin(), blocks);
            // \cell closes the last paragraph itself; a \par before it would add an empty line to
            // the cell.
            for (size_t i = 0; i < blocks.size(); ++i)
                writeBlock(blocks[i], true, i + 1 == blocks.size() ? "\\cell" : "\\par");
            if (blocks.empty())
                out_.append("\\pard\\intbl\\cell\n");
        }
        out_.append("\\row\n");
    }
}

// Walks a frame's children in document order. Frames other than tables have no RTF form here:
// their contents are written in place.
void Writer::writeFrame(QTextFrame* frame) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            if (QTextTable* t = qobject_cast<QTextTable*>(f))
                writeTable(t);
            else
                writeFrame(f);
        } else if (it.currentBlock().isValid()) {
            writeBlock(it.currentBlock(), false, "\\par");
        }
    }
}

QByteArray Writer::run() {
    // Fonts, colours and lists first: the tables come before the text.
    fonts_.append(doc_.defaultFont().family());
    fontIndex_.insert(fonts_.front(), 0);
    // Walking block by block also reaches the text inside tables and frames. The block's own
    // format is collected along with its fragments, as writeBlock() uses it for the paragraph
    // mark.
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        collect(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            collect(it.fragment().charFormat());
        if (QTextList* l = b.textList(); l && !listIndex_.contains(l)) {
            // Lists are numbered from 1 in order of first appearance, as the size is read after
            // the append.
            lists_.append(l);
            listIndex_.insert(l, int(lists_.size()));
        }
    }
    // The Symbol font takes the number after the last collected font and stays out of fonts_,
    // because its table entry needs another character set.
    symbolFont_ = int(fonts_.size());

    out_.reserve(doc_.characterCount() * 2 + 1024);
    out_.append("{\\rtf1\\ansi\\ansicpg1254\\deff0\\deflang1055\\uc1{\\fonttbl");
    for (int i = 0; i < fonts_.size(); ++i) {
        out_.append("{\\f");
        appendInt(out_, i);
        out_.append("\\fnil\\fcharset162 ");
        // A semicolon would end the font's entry early.
        appendText(out_, QString(fonts_[i]).replace(u';', u' '));
        out_.append(";}");
    }
    out_.append("{\\f");
    appendInt(out_, symbolFont_);
    out_.append("\\fnil\\fcharset2 Symbol;}}\n");
    if (!colors_.isEmpty()) {
        // The semicolon right after \colortbl is an empty entry 0, the reader's automatic colour,
        // so that colours count from 1 as colorIndex() numbers them.
        out_.append("{\\colortbl ;");
        for (const QColor& c : colors_) {
            out_.append("\\red");
            appendInt(out_, c.red());
            out_.append("\\green");
            appendInt(out_, c.green());
            out_.append("\\blue");
            appendInt(out_, c.blue());
            out_.append(';');
        }
        out_.append("}\n");
    }
    if (!lists_.isEmpty()) {
        out_.append("{\\*\\listtable");
        for (int i = 0; i < lists_.size(); ++i) {
            const QTextListFormat::Style style = lists_[i]->format().style();
            // Number format codes of \levelnfc: 0 is decimal, 1 and 2 upper and lower Roman, 3 and
            // 4 upper and lower letters, 23 a bullet, which also takes any other style.
            const int nfc = style == QTextListFormat::ListUpperRoman   ? 1
                            : style == QTextListFormat::ListLowerRoman ? 2
                            : style == QTextListFormat::ListUpperAlpha ? 3
                            : style == QTextListFormat::ListLowerAlpha ? 4
                            : style == QTextListFormat::ListDecimal    ? 0
                                                                       : 23;
            out_.append("{\\list\\listtemplateid");
            appendInt(out_, i + 1);
            out_.append("\\listsimple0");
            // The nine levels share the list's one style, so whichever \ilvl a paragraph carries
            // finds a matching entry.
            for (int level = 0; level < 9; ++level) {
                out_.append("{\\listlevel\\levelnfc");
                appendInt(out_, nfc);
                out_.append("\\levelnfcn");
                appendInt(out_, nfc);
                out_.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1");
                if (nfc == 23) {
                    const char* bullet = style == QTextListFormat::ListCircle   ? "o"
                                         : style == QTextListFormat::ListSquare ? "\\u9642 ?"
                                                                                : "\\u8226 ?";
                    // Level text starts with its length: one character here, the bullet. No number
                    // stands in it, so \levelnumbers stays empty.
                    out_.append("{\\leveltext\\'01");
                    out_.append(bullet);
                    out_.append(";}{\\levelnumbers;}");
                } else {
                    // Two characters: a placeholder holding the level's own index, then a dot.
                    // \levelnumbers names position 1 as the placeholder's place. Level 3 gives
                    // "\'02\'03.;".
                    out_.append("{\\leveltext\\'02\\'0");
                    out_.append(char('0' + level));
                    out_.append(".;}{\\levelnumbers\\'01;}");
                }
                out_.append("\\fi-360\\li");
                // Each level sits 720 twips further in, with the marker hanging 360 to the left:
                // level 2 gets \li2160.
                appendInt(out_, 720 * (level + 1));
                out_.append('}');
            }
            out_.append("\\listid");
            appendInt(out_, i + 1);
            out_.append('}');
        }
        out_.append("}\n{\\*\\listoverridetable");
        // Paragraphs refer to an override through \ls, not to the list itself. List id, override
        // and \ls share one number, so the \ls from listIndex_ leads back to the right list.
        for (int i = 0; i < lists_.size(); ++i) {
            out_.append("{\\listoverride\\listid");
            appendInt(out_, i + 1);
            out_.append("\\listoverridecount0\\ls");
            appendInt(out_, i + 1);
            out_.append('}');
        }
        out_.append("}\n");
    }
    out_.append("\\viewkind4\n");
    writeFrame(doc_.rootFrame());
    out_.append("}\n");
    return out_;
}

} // namespace

// A fresh Writer for each call keeps item counts and font numbers from carrying over between
// documents.
QByteArray writeRtf(const QTextDocument& doc) {
    return Writer(doc).run();
}

} // namespace richtext
