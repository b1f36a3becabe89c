/*
 * Turns RTF bytes into a text document in one pass over the tokenizer's tokens. A stack of groups
 * holds the formatting and the destination in force: an opening brace copies the top entry and a
 * closing one drops it, so changes end with their group. Text bytes wait in a buffer, are decoded
 * together and then go to the current destination, such as document text, a font name or a list
 * level's marker. Finished paragraphs go straight to the builder or into the cell, row and table
 * being gathered; a table is built when text outside it follows or the input ends. Waiting bytes
 * must be flushed before the formatting or destination changes, and formats must be dropped when
 * the font or colour table changes.
 */
#include "codepages.h"
#include "docbuilder.h"
#include "listindent.h"
#include "rtf.h"
#include "rtflimits.h"
#include "rtftokenizer.h"

#include <QColor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace richtext {

namespace {

// Says where a group's text goes. A group inherits this from its parent until a destination word
// replaces it, so the inner group of each font in a font table reads as FontTable without a word
// of its own.
enum class Dest {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    Fallback, // \pntext, \listtext: shown only when the list itself is not understood
    Pict,
    Pn,
    ListTable,
    ListOverrideTable,
    LevelText,
};

// The control words the reader acts on, looked up once per word: comparing each word against every
// name in turn costs a quarter of the reading time.
// clang-format off
#define RTF_WORDS(X) X(ansicpg) X(b) X(blue) X(brdrnone) X(brdrw) X(bullet) X(cb) X(cell) X(cellx) X(cf) \
    X(chcbpat) X(clbrdrb) X(clbrdrl) X(clbrdrr) X(clbrdrt) X(clmgf) X(clmrg) X(clvmgf) X(clvmrg) X(cpg) \
    X(deff) X(dibitmap) X(emdash) X(emfblip) X(emspace) X(endash) X(enspace) X(f) X(fcharset) X(fi) \
    X(fs) X(green) X(highlight) X(i) X(ilvl) X(intbl) X(jpegblip) X(ldblquote) X(levelnfc) X(levelnfcn) \
    X(leveltext) X(li) X(line) X(list) X(listid) X(listlevel) X(lquote) X(ls) X(ltrmark) X(mac) \
    X(macpict) X(nestcell) X(nosupersub) X(page) X(pagebb) X(par) X(pard) X(pc) X(pca) X(pich) \
    X(pichgoal) X(picscalex) X(picscaley) X(picw) X(picwgoal) X(plain) X(pndec) X(pngblip) X(pnlcltr) \
    X(pnlcrm) X(pnlvl) X(pnlvlblt) X(pnlvlbody) X(pnlvlcont) X(pnucltr) X(pnucrm) X(qc) X(qd) X(qj) \
    X(ql) X(qmspace) X(qr) X(rdblquote) X(red) X(ri) X(row) X(rquote) X(rtlmark) X(sa) X(sb) X(sect) \
    X(sl) X(slmult) X(strike) X(striked) X(sub) X(super) X(tab) X(tb) X(tqc) X(tqdec) X(tqr) X(trgaph) \
    X(trleft) X(trowd) X(trqc) X(trql) X(trqr) X(tx) X(u) X(uc) X(ul) X(uld) X(uldash) X(uldashd) \
    X(uldashdd) X(uldb) X(ulhwave) X(ulldash) X(ulnone) X(ulth) X(ulthd) X(ulthdash) X(ululdbwave) \
    X(ulw) X(ulwave) X(wbitmap) X(wmetafile) X(zwj) X(zwnj)
// clang-format on

enum class W : unsigned char {
    // Unknown is zero and also the id of a fresh WordInfo, so a word listed just as a destination
    // matches no test by id. One byte leaves room for 255 names after it.
    Unknown,
#define RTF_ENUM(n) n,
    RTF_WORDS(RTF_ENUM)
#undef RTF_ENUM
};

// A word can have an id, a destination or both. \leveltext has both, because word() also asks for
// it by id inside a list table.
struct WordInfo {
    W id = W::Unknown;
    bool isDest = false;
    Dest dest = Dest::Normal;
};

// Character formatting as the words set it. Fonts and colours stay table numbers here and are
// resolved in charFormat(), when a run or paragraph mark needs a format.
struct CharState {
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, bg = 0; // colour table indexes, 0 = automatic
    int valign = 0;     // 1 superscript, 2 subscript
    int cpg = 0;        // \cpg of the group, 0 = none: it changes how bytes read, not how text looks
    // Decides whether text can join the run before it and whether a cached format fits. A new
    // field that changes the look must be added here, in LookHash and in charFormat(), or text
    // would take a format made for another look.
    bool sameLook(const CharState& o) const {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
               underline == o.underline && strike == o.strike && fg == o.fg && bg == o.bg &&
               valign == o.valign;
    }
};

// Must hash no field that sameLook() ignores: two states that differ in cpg alone are equal keys
// and so need equal hashes.
struct LookHash {
    size_t operator()(const CharState& c) const {
        return qHashMulti(0, c.font, c.halfPoints, c.bold, c.italic, c.underline, c.strike, c.fg, c.bg,
                          c.valign);
    }
};
struct SameLook {
    bool operator()(const CharState& a, const CharState& b) const { return a.sameLook(b); }
};

// Qt tells formats apart by a hash that gives every list of font families the same value, so a
// document of many fonts costs time that grows with the square of their number. Formats the reader
// makes carry their family again as text, which Qt's hash does tell apart.
inline constexpr int kFamilyKeyProperty = QTextFormat::UserProperty + 0x5258;

// Paragraph formatting in RTF units: the indents and spacing are twips, and blockFormatOf() turns
// them into pixels. The defaulted comparison covers new fields by itself, which blockFormat()
// relies on to notice a change.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    bool intbl = false;
    bool pageBreakBefore = false;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType tabType = QTextOption::LeftTab;
    int pnStyle = 0; // QTextListFormat::Style of a \pn list, 0 = none
    int pnLevel = 0;
    int ls = 0, ilvl = 0;
    bool operator==(const ParaState&) const = default;
};

// What a brace saves and restores. Reader state outside this struct, such as the row definition or
// the default font, outlives the group that set it.
struct Group {
    CharState ch;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Normal;
};

struct Font {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// One level of a list definition. The text still has its leading length character, which
// styleOfNfc() steps over.
struct ListLevel {
    int nfc = 0;
    QString text;
};

// The picture being read. Goal sizes are twips, picW and picH are used as pixels, and the scales
// are percentages. tooBig also marks kinds that are not shown, so that their data is dropped as it
// comes.
struct PictState {
    enum Kind { Unknown, Png, Jpeg };
    Kind kind = Unknown;
    QByteArray data;
    int hexHalf = -1; // first nibble of a pending hex pair
    int goalW = 0, goalH = 0, picW = 0, picH = 0, scaleX = 100, scaleY = 100;
    bool tooBig = false;
};

// Maps an RTF number format to the nearest Qt list style; for bullets the marker character decides
// between disc, circle and square.
QTextListFormat::Style styleOfNfc(int nfc, const QString& text) {
    switch (nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case 23: {
        // \leveltext starts with its length; the bullet is the first character after it.
        QChar c(0x2022);
        // Starts at 1 to pass the length character. For a text of the length 1, U+25AA and a
        // semicolon, the loop stops at U+25AA and the style is a square; a text with nothing
        // usable keeps U+2022 and gives a disc.
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text.at(i) >= u' ' && text.at(i) != u';') {
                c = text.at(i);
                break;
            }
        if (c == u'o' || c == QChar(0x25E6) || c == QChar(0x25CB))
            return QTextListFormat::ListCircle;
        if (c == QChar(0x25AA) || c == QChar(0x25A0) || c == QChar(0xA7) || c == QChar(0xF0A7))
            return QTextListFormat::ListSquare;
        return QTextListFormat::ListDisc;
    }
    // Formats without a case here, 0 among them, are numbered in decimal so that the item still
    // counts.
    default:
        return QTextListFormat::ListDecimal;
    }
}

// Declared ahead because Reader's initializer for blockFormat_ calls it.
QTextBlockFormat blockFormatOf(const ParaState& p);

// Reads one document and is then used up: tables, counters and flags are not reset, so each read
// needs a new Reader. It writes pictures into the document itself and leaves paragraphs and tables
// to the builder.
class Reader {
public:
    // The cell budget grows with the input: 80,000 bytes allow 65,536 + 10,000 = 75,536 cells, and
    // from about 7.5 million bytes on the fixed limit of 1,000,000 applies.
    Reader(QTextDocument& doc, qsizetype inputBytes)
        : doc_(doc), builder_(doc, tableCellBudget(inputBytes)) {}
    bool run(QByteArrayView input, QString* error);

private:
    // Needs at least one group on the stack. The reference is good until the stack is next pushed
    // or popped.
    Group& g() { return stack_.back(); }
    void word(const RtfToken& t);
    void symbol(char c);
    void text(QByteArrayView bytes);
    void pictText(QByteArrayView bytes);
    void flushBytes();
    void sink(const QString& s);
    void appendText(const QString& s);
    void closeGroup();
    void endParagraph(bool cellEnd);
    void endCell();
    void addCell();
    void endRow();
    void addRow();
    RowDef& editRowDef();
    void flushTable();
    void finishPict();
    int codePage();
    QTextCharFormat charFormat();
    // The font or colour table changed: formats built so far may name other fonts and colours.
    void invalidateFormats() {
        formats_.clear();
        // -2 is neither a usual font number nor the -1 of the default font, so the next text
        // differs from the last look and starts a run with a newly made format.
        runState_.font = fallbackState_.font = -2;
    }
    QTextBlockFormat blockFormat(const ParaState& p);
    ListRef listOf(const ParaState& p) const;
    void commitFont();
    bool fail(QString* error, const QString& why);

    QTextDocument& doc_;
    DocBuilder builder_;
    CodePageDecoder decoder_;
    std::vector<Group> stack_;
    // Used for bytes when neither the group nor its font names a code page.
    int ansiCp_ = 1252;
    int defaultFont_ = 0;
    std::unordered_map<int, Font> fonts_;
    std::vector<QColor> colors_;
    bool colorTouched_ = false;
    QColor pendingColor_{0, 0, 0};
    // font table entry being read
    int entryFont_ = -1, entryCharset_ = -1;
    QString entryName_;
    // list tables
    struct List {
        int id = 0;
        std::vector<ListLevel> levels;
    };
    std::vector<List> lists_;
    std::unordered_map<int, int> overrides_;   // \ls -> \listid
    std::unordered_map<int, size_t> listById_; // \listid -> index into lists_
    // The \listid last seen in the override table, kept until the \ls that belongs to it arrives.
    int overrideListId_ = 0;
    QString levelText_;
    // \pn group being read
    int pnStyle_ = 0, pnLevel_ = 0;
    PictState pict_;
    int pictCount_ = 0;
    // decoding
    QByteArray pending_;
    int pendingCp_ = 0;
    int skip_ = 0; // characters still to skip after \uN
    // Set by \* and used up by the token after it, whatever its kind.
    bool star_ = false;
    // output
    Paragraph para_;
    // Marker text the file spells out for readers without list support. It is held apart from the
    // paragraph's runs until endParagraph() knows whether Qt will draw a marker.
    std::vector<TextRun> fallback_;
    CharState runState_;
    CharState fallbackState_;
    bool done_ = false; // the document's closing brace was read
    // One format for each look: Qt finds a format it holds at once when it is the very same object.
    std::unordered_map<CharState, QTextCharFormat, LookHash, SameLook> formats_;
    // The state blockFormat_ was made from. The two must change together; both start from a
    // default ParaState, so the first plain paragraph already matches.
    ParaState blockState_;
    QTextBlockFormat blockFormat_ = blockFormatOf(ParaState());
    // Pictures of equal bytes share one resource.
    QHash<QByteArray, QString> pictureNames_;
    QTextImageFormat lastPicture_;
    bool pageBreakPending_ = false;
    std::vector<TableRow> tableRows_;
    TableRow row_;
    TableCell cell_;
    RowDef rowDef_;
    std::shared_ptr<const RowDef> sharedRowDef_; // rowDef_ as the rows read since it last changed have it
    qsizetype rowDefCells_ = 0;                  // cell definitions copied into rows
    CellDef cellDef_;
    // Once set it stays set. Table methods deep in a call raise it and run() turns it into the
    // error after the current token.
    bool tableTooBig_ = false;
};

bool Reader::fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// Picks the code page for bytes arriving now, nearest source first: the charset of the font entry
// being read, the group's \cpg, the font's own code page, then the document's. A zero from one
// source passes the choice on to the next.
int Reader::codePage() {
    const Group& gr = stack_.back();
    if (gr.dest == Dest::FontTable) {
        const int cp = codePageOfCharset(entryCharset_);
        return cp ? cp : ansiCp_;
    }
    if (gr.ch.cpg)
        return gr.ch.cpg;
    auto it = fonts_.find(gr.ch.font < 0 ? defaultFont_ : gr.ch.font);
    if (it != fonts_.end() && it->second.codePage)
        return it->second.codePage;
    return ansiCp_;
}

// Decodes the waiting bytes with the code page noted when they were added, but sends the text to
// the destination and formatting in force now. That is why callers flush before they change
// either.
void Reader::flushBytes() {
    if (pending_.isEmpty())
        return;
    QString s;
    decoder_.append(pendingCp_, pending_, s);
    pending_.clear();
    sink(s);
}

void Reader::text(QByteArrayView bytes) {
    if (skip_ > 0) {
        const qsizetype n = qMin<qsizetype>(skip_, bytes.size());
        skip_ -= int(n);
        bytes = bytes.sliced(n);
        if (bytes.isEmpty())
            return;
    }
    const int cp = codePage();
    // One buffer holds bytes of one code page. While that stays the same, bytes gather over
    // several tokens, so a multi-byte character split between them is decoded whole.
    if (cp != pendingCp_)
        flushBytes();
    pendingCp_ = cp;
    pending_.append(bytes.data(), bytes.size());
}

// Turns hex digits into picture bytes: 8 and then 9 give 8 * 16 + 9 = 137. Other characters, such
// as spaces, are passed over, and an odd digit waits in hexHalf for the next token.
void Reader::pictText(QByteArrayView bytes) {
    if (pict_.tooBig)
        return;
    for (char c : bytes) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (pict_.hexHalf < 0) {
            pict_.hexHalf = v;
        } else {
            pict_.data.append(char(pict_.hexHalf * 16 + v));
            pict_.hexHalf = -1;
        }
    }
    // Checked once per token, so the data can pass the limit by that token's bytes before it is
    // given up. Later data then returns at the top.
    if (pict_.data.size() > kMaxPictureBytes) {
        pict_.tooBig = true;
        pict_.data.clear();
    }
}

// Returns the format for the current look, building it on first use. Copies share Qt's data with
// the cached one, which is what makes equal looks cheap to store.
QTextCharFormat Reader::charFormat() {
    const CharState& c = g().ch;
    auto [cached, added] = formats_.try_emplace(c);
    if (!added)
        return cached->second;
    QTextCharFormat& f = cached->second;
    auto it = fonts_.find(c.font < 0 ? defaultFont_ : c.font);
    // A font number missing from the table falls back to the default font, and a missing or
    // unnamed default to Times New Roman, so a format has a family in each case.
    if (it == fonts_.end())
        it = fonts_.find(defaultFont_);
    const QString family = it != fonts_.end() && !it->second.name.isEmpty()
                               ? it->second.name
                               : QStringLiteral("Times New Roman");
    f.setFontFamilies(QStringList{family});
    f.setProperty(kFamilyKeyProperty, family);
    // RTF counts half points: 24 is 12 pt and 21 is 10.5 pt.
    f.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    // Index 0, an index past the table and an entry left automatic set no colour, so the text
    // keeps the view's default instead of turning black.
    if (c.fg > 0 && size_t(c.fg) < colors_.size() && colors_[c.fg].isValid())
        f.setForeground(colors_[c.fg]);
    if (c.bg > 0 && size_t(c.bg) < colors_.size() && colors_[c.bg].isValid())
        f.setBackground(colors_[c.bg]);
    if (c.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
}

// Adds text to the paragraph or to the spelled-out marker, extending the last run while the look
// is the same.
void Reader::appendText(const QString& s) {
    const bool fb = g().dest == Dest::Fallback;
    std::vector<TextRun>& runs = fb ? fallback_ : para_.runs;
    CharState& last = fb ? fallbackState_ : runState_;
    const CharState& c = g().ch;
    // A picture's run holds one object character under an image format, so text after it needs a
    // run of its own even if the look has not changed.
    if (runs.empty() || !c.sameLook(last) || runs.back().format.isImageFormat()) {
        runs.push_back({QString(), charFormat()});
        last = c;
    }
    runs.back().text += s;
}

// Stores the font entry being read, if there is one, and readies the fields for the next. It is
// called at a semicolon, at the next \f and at the table's end, so an entry without its semicolon
// is kept too.
void Reader::commitFont() {
    if (entryFont_ < 0)
        return;
    Font f;
    f.name = entryName_.trimmed();
    // Taken from the whole name, before it is cut to 31 characters. A code page told by the name
    // wins over the one from \fcharset.
    f.codePage = codePageOfFontName(f.name);
    if (!f.codePage && entryCharset_ >= 0)
        f.codePage = codePageOfCharset(entryCharset_);
    if (f.name.size() > 31)
        f.name.truncate(31); // the editor keeps at most 31 characters of a face name
    // A number defined twice keeps its later definition.
    fonts_[entryFont_] = f;
    invalidateFormats();
    entryFont_ = -1;
    entryCharset_ = -1;
    entryName_.clear();
}

void Reader::sink(const QString& s) {
    switch (g().dest) {
    case Dest::Normal:
    case Dest::Fallback:
        appendText(s);
        break;
    case Dest::FontTable:
        for (QChar c : s) {
            if (c == u';')
                commitFont();
            else
                entryName_ += c;
        }
        break;
    case Dest::ColorTable:
        for (QChar c : s) {
            if (c == u';') {
                // An entry without components is the automatic colour, stored as an invalid QColor
                // so that later indexes still line up. In a table that reads
                // ;\red255\green0\blue0; index 0 is automatic and index 1 is red.
                colors_.push_back(colorTouched_ ? pendingColor_ : QColor());
                invalidateFormats();
                pendingColor_ = QColor(0, 0, 0);
                colorTouched_ = false;
            }
        }
        break;
    case Dest::LevelText:
        levelText_ += s;
        break;
    default:
        break;
    }
}

QTextBlockFormat Reader::blockFormat(const ParaState& p) {
    // Paragraphs mostly repeat the one before: they share its format.
    if (!(p == blockState_)) {
        blockState_ = p;
        blockFormat_ = blockFormatOf(p);
    }
    // Returned by value, so endParagraph() can add a page break or list indents without changing
    // the format kept for later paragraphs.
    return blockFormat_;
}

// Converts twips to pixels, 720 becoming 48, and leaves zero values unset so that plain paragraphs
// carry few properties.
QTextBlockFormat blockFormatOf(const ParaState& p) {
    QTextBlockFormat b;
    b.setAlignment(p.align);
    if (p.li)
        b.setLeftMargin(p.li / kTwipsPerPixel);
    if (p.ri)
        b.setRightMargin(p.ri / kTwipsPerPixel);
    if (p.fi)
        b.setTextIndent(p.fi / kTwipsPerPixel);
    if (p.sb)
        b.setTopMargin(p.sb / kTwipsPerPixel);
    if (p.sa)
        b.setBottomMargin(p.sa / kTwipsPerPixel);
    // With \slmult1 the value is a multiple of 240: 360 gives 150 percent. Without it the value is
    // a distance, where a positive one is the least line height and a negative one an exact
    // height, so -300 fixes lines at 20 px.
    if (p.sl && p.slmult) {
        if (p.sl != 240) // 240 with \slmult1 is single spacing
            b.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    } else if (p.sl > 0)
        b.setLineHeight(p.sl / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (p.sl < 0)
        b.setLineHeight(-double(p.sl) / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    if (!p.tabs.isEmpty())
        b.setTabPositions(p.tabs);
    return b;
}

// Finds the list a paragraph belongs to. An \ls number leads through the override table to a
// \listid and from there to the list; if a link is missing, the older \pn settings are tried.
ListRef Reader::listOf(const ParaState& p) const {
    ListRef r;
    if (p.ls > 0) {
        auto o = overrides_.find(p.ls);
        auto found = o == overrides_.end() ? listById_.end() : listById_.find(o->second);
        if (found != listById_.end()) {
            const List& l = lists_[found->second];
            const int level = qBound(0, p.ilvl, 8);
            // A level that is not defined, or whose format is 255, leaves the paragraph outside
            // Qt's lists. It returns without looking at \pn, and endParagraph() then shows the
            // marker text the file spelled out.
            if (size_t(level) < l.levels.size() && l.levels[level].nfc != 255) {
                r.kind = ListRef::New;
                r.id = p.ls;
                r.level = level;
                r.style = styleOfNfc(l.levels[level].nfc, l.levels[level].text);
            }
            return r;
        }
    }
    if (p.pnStyle != 0) {
        r.kind = ListRef::Old;
        r.level = p.pnLevel;
        r.style = QTextListFormat::Style(p.pnStyle);
    }
    return r;
}

// Closes the paragraph with the group's current paragraph settings, so words that came after its
// text still count. The group keeps those settings, and the next paragraph repeats them until
// \pard. cellEnd puts the paragraph into the cell even without \intbl.
void Reader::endParagraph(bool cellEnd) {
    flushBytes();
    const ParaState& p = g().para;
    para_.block = blockFormat(p);
    if (pageBreakPending_ || p.pageBreakBefore) {
        para_.block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        pageBreakPending_ = false;
    }
    para_.list = listOf(p);
    // Replaces the plain margin and first-line indent set by blockFormat(), because Qt places a
    // list marker differently from RTF. Both values are passed in pixels.
    if (para_.list.kind != ListRef::None)
        applyIndents(para_.block, {p.li / kTwipsPerPixel, p.fi / kTwipsPerPixel}, 0, true);
    // Qt draws the marker of a real list item, so the spelled-out one would show twice; it goes in
    // front of the text just when there is no list.
    if (para_.list.kind == ListRef::None && !fallback_.empty())
        para_.runs.insert(para_.runs.begin(), fallback_.begin(), fallback_.end());
    fallback_.clear();
    // The paragraph mark has a format of its own, which gives an empty paragraph its font and
    // height.
    para_.mark = charFormat();
    if (p.intbl || cellEnd) {
        cell_.paragraphs.push_back(std::move(para_));
    } else {
        // Rows gathered so far come before this paragraph in the document, so their table has to
        // be built first.
        flushTable();
        builder_.paragraph(para_);
    }
    para_ = Paragraph();
    runState_ = CharState();
    runState_.font = -2; // no run yet
}

void Reader::endCell() {
    endParagraph(true);
    addCell();
}

void Reader::addCell() {
    // Bounds a row at kMaxCellsPerRow, 321 cells. The other branch can rely on a last cell because
    // the row is full.
    if (row_.cells.size() < kMaxCellsPerRow) {
        row_.cells.push_back(std::move(cell_));
    } else {
        // Cells this far into a row lie past the table's last column, where the table keeps only their
        // text, in its last cell: they are folded into the row's last cell at once.
        std::vector<Paragraph>& last = row_.cells.back().paragraphs;
        // Empty paragraphs make way for the folded text, so many empty cells do not pile up blank
        // lines in the last one.
        if (!hasContent(last))
            last.clear();
        if (hasContent(cell_.paragraphs))
            std::move(cell_.paragraphs.begin(), cell_.paragraphs.end(), std::back_inserter(last));
    }
    cell_ = TableCell();
}

RowDef& Reader::editRowDef() {
    // A changed definition must not reach rows already stored, which keep the old copy through
    // their shared pointer. Dropping the reader's pointer makes addRow() take a new copy.
    sharedRowDef_.reset();
    return rowDef_;
}

void Reader::addRow() {
    if (!sharedRowDef_) {
        // Rows under one definition share it; a definition changed between rows is copied, which
        // counts against the cell budget as its cells would.
        sharedRowDef_ = std::make_shared<const RowDef>(rowDef_);
        rowDefCells_ += qsizetype(rowDef_.cells.size());
    }
    // rowDef_ itself is kept, so a row that comes without a \trowd of its own uses the definition
    // of the row before.
    row_.def = sharedRowDef_;
    tableRows_.push_back(std::move(row_));
    row_ = TableRow();
    // Every row takes a column at least: refuse as soon as the rows alone are more than the budget.
    if (builder_.cellsCreated() + qsizetype(tableRows_.size()) > builder_.cellBudget() ||
        rowDefCells_ > builder_.cellBudget())
        tableTooBig_ = true;
}

void Reader::endRow() {
    flushBytes();
    // Text or paragraphs left after the last \cell become a cell of their own instead of being
    // lost or slipping into the next row.
    if (!para_.empty() || !cell_.paragraphs.empty())
        endCell();
    addRow();
}

// Builds the gathered rows as one table. Cells or paragraphs that no \row closed, as in a
// truncated file or before text that leaves the table, first become a last row. With no rows it
// does nothing, so it can be called for each ordinary paragraph.
void Reader::flushTable() {
    if (!row_.cells.empty() || !cell_.paragraphs.empty()) {
        if (!cell_.paragraphs.empty())
            addCell();
        addRow();
    }
    if (tableRows_.empty() || tableTooBig_)
        return;
    if (!builder_.table(tableRows_))
        tableTooBig_ = true;
    tableRows_.clear();
}

// Puts the picture just read into the paragraph as one object character. Kinds that are not shown,
// oversized data and empty data add nothing.
void Reader::finishPict() {
    if (pict_.kind == PictState::Unknown || pict_.tooBig || pict_.data.isEmpty())
        return;
    // The lookup adds an empty name for bytes not met before, and that empty name tells that the
    // resource must still be stored.
    QString& name = pictureNames_[pict_.data];
    if (name.isEmpty()) {
        name = QStringLiteral("rtfimage:%1").arg(++pictCount_);
        // The encoded bytes are kept as they came, so the writer can store them again unchanged.
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), pict_.data);
    }
    QTextImageFormat f;
    f.setName(name);
    // The goal size in twips comes first, then the pixel size: a goal of 1440 is 96 px, and at a
    // scale of 50 it becomes 48. When neither is given the dimension stays unset.
    double w = pict_.goalW > 0 ? pict_.goalW / kTwipsPerPixel : pict_.picW;
    double h = pict_.goalH > 0 ? pict_.goalH / kTwipsPerPixel : pict_.picH;
    if (w > 0)
        f.setWidth(w * pict_.scaleX / 100.0);
    if (h > 0)
        f.setHeight(h * pict_.scaleY / 100.0);
    if (f == lastPicture_)
        f = lastPicture_; // shares the format of the picture before
    else
        lastPicture_ = f;
    // The picture takes the place of its group in the text of the enclosing destination.
    std::vector<TextRun>& runs = para_.runs;
    static const QString object(QChar::ObjectReplacementCharacter);
    runs.push_back({object, f});
}

// Ends a group and hands what it gathered to its parent. Waiting bytes are flushed first, while
// the closing group is still on top, because they belong to its destination and look.
void Reader::closeGroup() {
    flushBytes();
    skip_ = 0;
    if (stack_.size() <= 1) {
        // The outermost group stays on the stack, because run() still needs its settings for a
        // last paragraph without \par.
        done_ = true;
        return;
    }
    Group closed = std::move(stack_.back());
    stack_.pop_back();
    Group& parent = stack_.back();
    // A group inside a destination closes without finishing it; the work below is done once, when
    // the destination itself ends.
    if (closed.dest == parent.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        commitFont();
        break;
    case Dest::Pict:
        if (parent.dest == Dest::Normal)
            finishPict();
        break;
    case Dest::Pn:
        if (parent.dest == Dest::Normal) {
            // \pn describes the paragraph around its group, so the result goes to the parent's
            // settings and lasts until \pard or that group's end.
            parent.para.pnStyle = pnStyle_;
            parent.para.pnLevel = pnLevel_;
        }
        break;
    case Dest::LevelText:
        if (!lists_.empty() && !lists_.back().levels.empty())
            lists_.back().levels.back().text = levelText_;
        break;
    default:
        break;
    }
}

// Destinations: groups whose text is not document text, or is read in a way of its own.
const WordInfo& wordInfo(QByteArrayView w) {
    // Built once on first use. The keys are views of string literals, which live as long as the
    // program, so no text is copied.
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> m;
#define RTF_ENTRY(n) m[#n].id = W::n;
        RTF_WORDS(RTF_ENTRY)
#undef RTF_ENTRY
        const std::pair<std::string_view, Dest> dests[] = {
            {"fonttbl", Dest::FontTable},
            {"colortbl", Dest::ColorTable},
            {"pntext", Dest::Fallback},
            {"listtext", Dest::Fallback},
            {"pict", Dest::Pict},
            {"pn", Dest::Pn},
            {"listtable", Dest::ListTable},
            {"listoverridetable", Dest::ListOverrideTable},
            {"leveltext", Dest::LevelText},
            {"shppict", Dest::Normal},
            {"fldrslt", Dest::Normal},
            {"result", Dest::Normal},
            {"shprslt", Dest::Normal},
            {"stylesheet", Dest::Skip},
            {"info", Dest::Skip},
            {"fldinst", Dest::Skip},
            {"nonshppict", Dest::Skip},
            {"nonesttables", Dest::Skip},
            {"header", Dest::Skip},
            {"headerl", Dest::Skip},
            {"headerr", Dest::Skip},
            {"headerf", Dest::Skip},
            {"footer", Dest::Skip},
            {"footerl", Dest::Skip},
            {"footerr", Dest::Skip},
            {"footerf", Dest::Skip},
            {"footnote", Dest::Skip},
            {"annotation", Dest::Skip},
            {"ftnsep", Dest::Skip},
            {"ftnsepc", Dest::Skip},
            {"ftncn", Dest::Skip},
            {"aftnsep", Dest::Skip},
            {"aftnsepc", Dest::Skip},
            {"aftncn", Dest::Skip},
            {"pntxta", Dest::Skip},
            {"pntxtb", Dest::Skip},
            {"levelnumbers", Dest::Skip},
            {"xe", Dest::Skip},
            {"tc", Dest::Skip},
            {"txe", Dest::Skip},
            {"rxe", Dest::Skip},
            {"objdata", Dest::Skip},
            {"objclass", Dest::Skip},
            {"revtbl", Dest::Skip},
            {"rsidtbl", Dest::Skip},
            {"filetbl", Dest::Skip},
            {"upr", Dest::Skip},
            {"author", Dest::Skip},
            {"operator", Dest::Skip},
            {"title", Dest::Skip},
            {"subject", Dest::Skip},
            {"keywords", Dest::Skip},
            {"comment", Dest::Skip},
            {"doccomm", Dest::Skip},
            {"company", Dest::Skip},
            {"template", Dest::Skip},
            {"listname", Dest::Skip},
            {"liststylename", Dest::Skip},
            {"bkmkstart", Dest::Skip},
            {"bkmkend", Dest::Skip},
            {"themedata", Dest::Skip},
            {"colorschememapping", Dest::Skip},
            {"datastore", Dest::Skip},
            {"latentstyles", Dest::Skip},
            {"generator", Dest::Skip},
            {"pgdsctbl", Dest::Skip},
        };
        for (const auto& [name, d] : dests) {
            // Adds to an entry that may exist already, so a word in both lists keeps its id.
            // Entries given Dest::Normal still count as destinations, which stops a \* before them
            // from skipping their group.
            m[name].isDest = true;
            m[name].dest = d;
        }
        return m;
    }();
    static const WordInfo unknown;
    auto it = table.find(std::string_view(w.data(), size_t(w.size())));
    return it == table.end() ? unknown : it->second;
}

// Acts on one control word, in a fixed order: destination words, then the skip after \*, then
// words with a meaning inside a table or picture, and last the document's own formatting and
// characters.
void Reader::word(const RtfToken& t) {
    const QByteArrayView w = t.name;
    const int p = t.param;
    // A toggle without a number switches on: \b and \b1 set bold, \b0 clears it.
    const bool on = !t.hasParam || p != 0;
    Group& gr = g();
    // Must come before the destination or formatting changes below, since the waiting bytes were
    // read under the old ones.
    flushBytes();

    const WordInfo& info = wordInfo(w);
    const W k = info.id;
    if (info.isDest) {
        const Dest d = info.dest;
        star_ = false;
        // Field results and shape pictures are document text: nothing changes for them.
        if (d == Dest::Normal || gr.dest == Dest::Skip)
            return;
        if (gr.dest == Dest::ListTable && k == W::leveltext) {
            gr.dest = Dest::LevelText;
            levelText_.clear();
            return;
        }
        // A picture bullet is left out of the marker text, as finishPict() writes to the
        // paragraph's own runs.
        if (gr.dest == Dest::Fallback && d == Dest::Pict) {
            gr.dest = Dest::Skip;
            return;
        }
        gr.dest = d;
        switch (d) {
        case Dest::Pict:
            pict_ = PictState();
            break;
        case Dest::Pn:
            // Decimal unless a word in the group says otherwise, so a \pn without a kind still
            // makes a list.
            pnStyle_ = QTextListFormat::ListDecimal;
            pnLevel_ = 0;
            break;
        case Dest::FontTable:
            entryFont_ = -1;
            break;
        default:
            break;
        }
        return;
    }
    // \* lets a reader ignore what it does not know. As destination words were dealt with above, a
    // starred word that arrives here drops the whole group, even if it has an id.
    if (star_) {
        star_ = false;
        gr.dest = Dest::Skip;
        return;
    }
    if (gr.dest == Dest::Skip)
        return;

    switch (gr.dest) {
    case Dest::FontTable:
        if (k == W::f) {
            commitFont();
            entryFont_ = p;
            entryCharset_ = -1;
            entryName_.clear();
        } else if (k == W::fcharset) {
            entryCharset_ = p;
        } else if (k == W::u) {
            flushBytes();
            // RTF writes code units above 32767 as negative numbers, so 65536 is added to get them
            // back.
            entryName_ += QChar(char16_t(p < 0 ? p + 65536 : p));
            skip_ = gr.uc;
        }
        return;
    case Dest::ColorTable:
        if (k == W::red) {
            pendingColor_.setRed(qBound(0, p, 255));
            colorTouched_ = true;
        } else if (k == W::green) {
            pendingColor_.setGreen(qBound(0, p, 255));
            colorTouched_ = true;
        } else if (k == W::blue) {
            pendingColor_.setBlue(qBound(0, p, 255));
            colorTouched_ = true;
        }
        return;
    case Dest::Pict:
        // Sizes are clamped so that later arithmetic stays in range, and a scale is at least 1
        // percent so that it cannot make a picture vanish.
        if (k == W::pngblip)
            pict_.kind = PictState::Png;
        else if (k == W::jpegblip)
            pict_.kind = PictState::Jpeg;
        else if (k == W::wmetafile || k == W::emfblip || k == W::macpict || k == W::dibitmap ||
                 k == W::wbitmap)
            pict_.kind = PictState::Unknown, pict_.tooBig = true; // not shown: skip its data
        else if (k == W::picwgoal)
            pict_.goalW = qBound(0, p, 1 << 20);
        else if (k == W::pichgoal)
            pict_.goalH = qBound(0, p, 1 << 20);
        else if (k == W::picw)
            pict_.picW = qBound(0, p, 1 << 16);
        else if (k == W::pich)
            pict_.picH = qBound(0, p, 1 << 16);
        else if (k == W::picscalex)
            pict_.scaleX = qBound(1, p, 1000);
        else if (k == W::picscaley)
            pict_.scaleY = qBound(1, p, 1000);
        return;
    case Dest::Pn:
        if (k == W::pnlvlblt)
            pnStyle_ = QTextListFormat::ListDisc;
        else if (k == W::pnlvlcont)
            pnStyle_ = 0; // a continuation paragraph of an item: no number of its own
        else if (k == W::pnlvlbody)
            pnLevel_ = 0;
        else if (k == W::pnlvl)
            pnLevel_ = qBound(0, p - 1, 8);
        else if (k == W::pndec)
            pnStyle_ = QTextListFormat::ListDecimal;
        else if (k == W::pnlcltr)
            pnStyle_ = QTextListFormat::ListLowerAlpha;
        else if (k == W::pnucltr)
            pnStyle_ = QTextListFormat::ListUpperAlpha;
        else if (k == W::pnlcrm)
            pnStyle_ = QTextListFormat::ListLowerRoman;
        else if (k == W::pnucrm)
            pnStyle_ = QTextListFormat::ListUpperRoman;
        return;
    case Dest::ListTable:
        // Inner groups inherit the list table's destination, so their words arrive here too and
        // apply to the list or level added last.
        if (k == W::list)
            lists_.push_back(List());
        else if (k == W::listid && !lists_.empty()) {
            lists_.back().id = p;
            // emplace keeps the first list of a repeated id. An index is stored because lists_ may
            // move its elements as it grows.
            listById_.emplace(p, lists_.size() - 1);
        } else if (k == W::listlevel && !lists_.empty() && lists_.back().levels.size() < 9)
            lists_.back().levels.push_back(ListLevel());
        else if ((k == W::levelnfc || k == W::levelnfcn) && !lists_.empty() && !lists_.back().levels.empty())
            lists_.back().levels.back().nfc = p;
        return;
    case Dest::ListOverrideTable:
        if (k == W::listid)
            overrideListId_ = p;
        else if (k == W::ls)
            overrides_[p] = overrideListId_;
        return;
    default:
        break;
    }

    // \uN and the characters it stands for; all others end the pending bytes first.
    if (k == W::u) {
        if (!t.hasParam)
            return;
        const char16_t ch = char16_t(p < 0 ? p + 65536 : p);
        sink(QString(QChar(ch)));
        skip_ = gr.uc;
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    flushBytes();
    CharState& c = gr.ch;
    ParaState& pa = gr.para;
    if (k == W::par) {
        if (gr.dest == Dest::Normal)
            endParagraph(false);
    } else if (k == W::b) {
        c.bold = on;
    } else if (k == W::i) {
        c.italic = on;
    } else if (k == W::ulnone) {
        c.underline = false;
    } else if (k == W::ul || k == W::uld || k == W::uldb || k == W::ulw || k == W::ulwave || k == W::uldash ||
               k == W::uldashd || k == W::uldashdd || k == W::ulth || k == W::ulhwave || k == W::ulldash ||
               k == W::ulthd || k == W::ulthdash || k == W::ululdbwave) {
        c.underline = on;
    } else if (k == W::strike || k == W::striked) {
        c.strike = on;
    } else if (k == W::f) {
        c.font = p;
    } else if (k == W::fs) {
        // A missing, zero or negative size means the RTF default of 24 half points.
        c.halfPoints = t.hasParam && p > 0 ? qBound(2, p, 3276) : 24;
    } else if (k == W::cf) {
        c.fg = qMax(0, p);
    } else if (k == W::cb || k == W::highlight || k == W::chcbpat) {
        c.bg = qMax(0, p);
    } else if (k == W::super) {
        c.valign = 1;
    } else if (k == W::sub) {
        c.valign = 2;
    } else if (k == W::nosupersub) {
        c.valign = 0;
    } else if (k == W::plain) {
        // \plain resets the look, but the code page tells how the following bytes read and has to
        // survive it.
        const int cpg = c.cpg;
        c = CharState();
        c.cpg = cpg;
    } else if (k == W::cpg) {
        c.cpg = p;
    } else if (k == W::uc) {
        gr.uc = qBound(0, p, 16);
    } else if (k == W::tab) {
        sink(QStringLiteral("\t"));
    } else if (k == W::line) {
        sink(QString(QChar::LineSeparator));
    } else if (k == W::page) {
        if (gr.dest == Dest::Normal) {
            // A break in the middle of a paragraph splits it. The part already read ends here, and
            // the break waits for the paragraph that ends next.
            if (!para_.empty())
                endParagraph(false);
            pageBreakPending_ = true;
        }
    } else if (k == W::sect) {
        if (gr.dest == Dest::Normal)
            endParagraph(false);
    } else if (k == W::pard) {
        pa = ParaState();
    } else if (k == W::ql) {
        pa.align = Qt::AlignLeft;
    } else if (k == W::qr) {
        pa.align = Qt::AlignRight;
    } else if (k == W::qc) {
        pa.align = Qt::AlignHCenter;
    } else if (k == W::qj || k == W::qd) {
        pa.align = Qt::AlignJustify;
    } else if (k == W::li) {
        pa.li = p;
    } else if (k == W::ri) {
        pa.ri = p;
    } else if (k == W::fi) {
        pa.fi = p;
    } else if (k == W::sb) {
        pa.sb = qMax(0, p);
    } else if (k == W::sa) {
        pa.sa = qMax(0, p);
    } else if (k == W::sl) {
        pa.sl = qBound(-31680, p, 31680);
    } else if (k == W::slmult) {
        pa.slmult = on;
    } else if (k == W::pagebb) {
        pa.pageBreakBefore = on;
    } else if (k == W::tqr) {
        pa.tabType = QTextOption::RightTab;
    } else if (k == W::tqc) {
        pa.tabType = QTextOption::CenterTab;
    } else if (k == W::tqdec) {
        pa.tabType = QTextOption::DelimiterTab;
    } else if (k == W::tx || k == W::tb) {
        // Bounds the tab stops of a paragraph. The type set by \tqr, \tqc or \tqdec applies to one
        // stop and then returns to left, even when the stop is dropped.
        if (pa.tabs.size() < 64) {
            QTextOption::Tab tab(qMax(0, p) / kTwipsPerPixel, pa.tabType);
            if (pa.tabType == QTextOption::DelimiterTab)
                tab.delimiter = u',';
            pa.tabs.append(tab);
        }
        pa.tabType = QTextOption::LeftTab;
    } else if (k == W::ls) {
        pa.ls = p;
    } else if (k == W::ilvl) {
        pa.ilvl = p;
    } else if (k == W::intbl) {
        pa.intbl = on;
    } else if (k == W::cell) {
        if (gr.dest == Dest::Normal)
            endCell();
    } else if (k == W::nestcell) {
        // Nested tables are flattened: their cells become paragraphs of the enclosing cell.
        if (gr.dest == Dest::Normal)
            endParagraph(true);
    } else if (k == W::row) {
        if (gr.dest == Dest::Normal)
            endRow();
    } else if (k == W::trowd) {
        // Starts the row definition over and drops cell properties that no \cellx has taken up.
        editRowDef() = RowDef();
        cellDef_ = CellDef();
    } else if (k == W::trleft) {
        editRowDef().left = p;
    } else if (k == W::trgaph) {
        editRowDef().gap = qBound(0, p, 1440);
    } else if (k == W::trqc) {
        editRowDef().align = Qt::AlignHCenter;
    } else if (k == W::trqr) {
        editRowDef().align = Qt::AlignRight;
    } else if (k == W::trql) {
        editRowDef().align = Qt::AlignLeft;
    } else if (k == W::clmgf) {
        cellDef_.mergeFirst = true;
    } else if (k == W::clmrg) {
        cellDef_.merged = true;
    } else if (k == W::clvmgf) {
        cellDef_.vMergeFirst = true;
    } else if (k == W::clvmrg) {
        cellDef_.vMerged = true;
    } else if (k == W::clbrdrt || k == W::clbrdrb || k == W::clbrdrl || k == W::clbrdrr) {
        // A cell has one border width for its four sides. Naming a side turns the border on at 15
        // twips, one pixel, and keeps a width already set.
        if (!cellDef_.border)
            cellDef_.border = 15;
    } else if (k == W::brdrw) {
        // Ignored while the cell has no border, so a width meant for something else, such as a
        // paragraph border, does not give it one.
        if (cellDef_.border)
            cellDef_.border = qBound(1, p, 150);
    } else if (k == W::brdrnone) {
        cellDef_.border = 0;
    } else if (k == W::cellx) {
        cellDef_.right = p;
        // \cellx closes a cell's description. Past 256 cells it is dropped, and since the test
        // comes before editRowDef(), a dropped cell does not force a new copy of the definition.
        if (rowDef_.cells.size() < size_t(kMaxTableColumns) * 4)
            editRowDef().cells.push_back(cellDef_);
        cellDef_ = CellDef();
    } else if (k == W::ansicpg) {
        if (p > 0)
            ansiCp_ = p;
    } else if (k == W::pc) {
        ansiCp_ = 437;
    } else if (k == W::pca) {
        ansiCp_ = 850;
    } else if (k == W::mac) {
        ansiCp_ = 10000;
    } else if (k == W::deff) {
        defaultFont_ = p;
        // Formats for text without a font number were made with the former default font.
        invalidateFormats();
    } else if (k == W::emdash) {
        sink(QString(QChar(0x2014)));
    } else if (k == W::endash) {
        sink(QString(QChar(0x2013)));
    } else if (k == W::emspace) {
        sink(QString(QChar(0x2003)));
    } else if (k == W::enspace) {
        sink(QString(QChar(0x2002)));
    } else if (k == W::qmspace) {
        sink(QString(QChar(0x2005)));
    } else if (k == W::bullet) {
        sink(QString(QChar(0x2022)));
    } else if (k == W::lquote) {
        sink(QString(QChar(0x2018)));
    } else if (k == W::rquote) {
        sink(QString(QChar(0x2019)));
    } else if (k == W::ldblquote) {
        sink(QString(QChar(0x201C)));
    } else if (k == W::rdblquote) {
        sink(QString(QChar(0x201D)));
    } else if (k == W::zwj) {
        sink(QString(QChar(0x200D)));
    } else if (k == W::zwnj) {
        sink(QString(QChar(0x200C)));
    } else if (k == W::ltrmark) {
        sink(QString(QChar(0x200E)));
    } else if (k == W::rtlmark) {
        sink(QString(QChar(0x200F)));
    }
}

void Reader::symbol(char s) {
    if (s == '*') {
        star_ = true;
        return;
    }
    star_ = false;
    if (g().dest == Dest::Skip)
        return;
    if (skip_ > 0) {
        --skip_;
        return;
    }
    switch (s) {
    case '\\':
    case '{':
    case '}': {
        const char ch = s;
        // An escaped brace or backslash is an ordinary byte of the text, so it joins the buffer
        // instead of flushing it.
        text(QByteArrayView(&ch, 1));
        return;
    }
    case '~':
        flushBytes();
        sink(QString(QChar(0xA0)));
        return;
    case '-':
        flushBytes();
        sink(QString(QChar(0xAD)));
        return;
    case '_':
        flushBytes();
        sink(QString(QChar(0x2011)));
        return;
    default:
        return; // \: \| and unknown symbols carry nothing the editor keeps
    }
}

// Drives the read token by token and returns false when a limit is passed, with the partly filled
// document left for readRtf() to clear.
bool Reader::run(QByteArrayView input, QString* error) {
    if (input.size() > kMaxDocumentBytes)
        return fail(error, QStringLiteral("The document is larger than %1 MB.").arg(kMaxDocumentBytes >> 20));
    RtfTokenizer tok(input);
    stack_.reserve(64);
    runState_.font = -2;
    bool started = false;
    for (;;) {
        const RtfToken t = tok.next();
        if (t.kind == RtfToken::End)
            break;
        if (!started) {
            // The reader's whole document is the first group; a group state exists from its brace on.
            if (t.kind != RtfToken::GroupOpen)
                continue;
            started = true;
            stack_.push_back(Group());
            continue;
        }
        if (done_)
            break; // what follows the last brace is not part of the document
        switch (t.kind) {
        case RtfToken::GroupOpen:
            flushBytes();
            skip_ = 0;
            // Tested before the push, so the stack holds at most kMaxGroupDepth groups, the
            // outermost included.
            if (int(stack_.size()) >= kMaxGroupDepth)
                return fail(
                    error,
                    QStringLiteral("The document nests groups more than %1 deep.").arg(kMaxGroupDepth));
            // The copy hands down both formatting and destination. What the inner group changes is
            // dropped with it, while the parent's entry stays as it was.
            stack_.push_back(stack_.back());
            star_ = false;
            break;
        case RtfToken::GroupClose:
            star_ = false;
            closeGroup();
            break;
        case RtfToken::Word:
            word(t);
            break;
        case RtfToken::Symbol:
            symbol(t.symbol);
            break;
        case RtfToken::Hex: {
            star_ = false;
            const Dest d = g().dest;
            if (d == Dest::Skip)
                break;
            if (d == Dest::Pict) {
                if (skip_ > 0)
                    --skip_;
                break;
            }
            if (skip_ > 0) {
                --skip_;
                break;
            }
            // Goes into the same buffer as plain text, so a character written as two hex bytes is
            // decoded as one.
            const char b = char(t.hex);
            text(QByteArrayView(&b, 1));
            break;
        }
        case RtfToken::Text: {
            star_ = false;
            const Dest d = g().dest;
            if (d == Dest::Skip)
                break;
            if (d == Dest::Pict)
                pictText(t.data);
            else
                text(t.data);
            break;
        }
        case RtfToken::Binary:
            star_ = false;
            if (g().dest == Dest::Pict && !pict_.tooBig) {
                // Binary data gives its length beforehand, so the limit is tested before anything
                // is copied.
                if (pict_.data.size() + t.data.size() > kMaxPictureBytes) {
                    pict_.tooBig = true;
                    pict_.data.clear();
                } else {
                    pict_.data.append(t.data.data(), t.data.size());
                }
            } else if (skip_ > 0) {
                --skip_;
            }
            break;
        case RtfToken::End:
            break;
        }
        // Tested after each token, so the read stops at the word that passed the budget rather
        // than at the document's end.
        if (tableTooBig_)
            return fail(
                error,
                QStringLiteral("The document's tables have more than %1 cells.").arg(builder_.cellBudget()));
    }
    // A truncated document still shows what it holds: open groups end here.
    if (stack_.empty())
        stack_.push_back(Group());
    // Closing them the usual way keeps what was in progress, such as a font entry or the part of a
    // picture read so far.
    while (stack_.size() > 1)
        closeGroup();
    flushBytes();
    // Text after the last \par becomes a paragraph. With nothing there none is added, so a closing
    // \par does not leave an extra empty one.
    if (!para_.empty() || !fallback_.empty())
        endParagraph(false);
    // A table at the very end has no paragraph after it that would have built it.
    flushTable();
    if (tableTooBig_)
        return fail(
            error,
            QStringLiteral("The document's tables have more than %1 cells.").arg(builder_.cellBudget()));
    return true;
}

} // namespace

// Reads into an emptied document, so a refusal of either kind leaves nothing of the former content
// or of a partial read.
bool readRtf(const QByteArray& bytes, QTextDocument& doc, QString* error) {
    doc.clear();
    if (!bytes.startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("The bytes are not rich text.");
        return false;
    }
    const bool undo = doc.isUndoRedoEnabled();
    // Building the document would otherwise record an undo step for each insertion. The caller's
    // setting is put back on success and on failure.
    doc.setUndoRedoEnabled(false);
    bool ok;
    {
        // The inner block ends the reader and its builder, which refer to the document, before the
        // document may be cleared.
        Reader r(doc, bytes.size());
        ok = r.run(QByteArrayView(bytes), error);
    }
    if (!ok)
        doc.clear();
    doc.setUndoRedoEnabled(undo);
    return ok;
}

} // namespace richtext
