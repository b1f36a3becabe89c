/*
 * Checks what readRtf and loadDocument make of RTF: most tests build a small input with rtf(),
 * read it into a QTextDocument through read() and look at text, formats, lists, tables or
 * pictures. The data-driven tests keep their inputs and expected values in the _data method of the
 * same name. Stored files from other programs are taken from the directory in ZORLANT_FIXTURES,
 * and several tests also send the result through writeRtf and read it again. The later tests turn
 * to damaged input, the reader's limits and the choice between RTF and plain text.
 */
#include "docdump.h"
#include "rtf.h"
#include "rtflimits.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <QtMath>

using namespace richtext;

namespace {

// Wraps a body in a complete document with code page 1254 and font 0 as the default. The newline
// after the header is not text to the reader. A test that needs other fonts, colours or list
// tables passes its own header, which replaces the font table here.
QByteArray rtf(const QByteArray& body,
               const QByteArray& header = R"({\fonttbl{\f0\fnil\fcharset162 Arial;}})") {
    return R"({\rtf1\ansi\ansicpg1254\deff0)" + header + "\n" + body + "}";
}

// The caller owns the document and gets one even when the input is refused. The refusal is only
// logged, and the caller's own comparison then fails on the content.
QTextDocument* read(const QByteArray& bytes) {
    auto* d = new QTextDocument;
    QString error;
    if (!readRtf(bytes, *d, &error))
        qWarning() << "refused:" << error;
    return d;
}

// next() goes through the whole document, so paragraphs inside table cells are listed too, in
// document order.
QList<QTextBlock> blocks(const QTextDocument& d) {
    QList<QTextBlock> l;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        l << b;
    return l;
}

// Gives the format of the first occurrence of word, or an empty format if it is missing. The
// search offset can serve as a cursor position because the plain text has one character for each
// position.
QTextCharFormat formatAt(const QTextDocument& d, const QString& word) {
    const int pos = d.toPlainText().indexOf(word);
    if (pos < 0)
        return {};
    QTextCursor c(const_cast<QTextDocument*>(&d));
    // A cursor reports the format of the character before it, so it must stand one past the word's
    // start. At pos itself it could report the run before.
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Looks only at the direct children of the root frame and returns null if there is no table there.
// At a plain paragraph currentFrame is null, which qobject_cast passes on.
QTextTable* firstTable(const QTextDocument& d) {
    for (auto it = d.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            return t;
    return nullptr;
}

// Selects from the first to the last position of the cell. Qt separates paragraphs in a selection
// with U+2029, which becomes a newline here, so a cell of two paragraphs reads "a\nb" and an empty
// cell gives an empty string.
QString cellText(QTextTable* t, int r, int c) {
    const QTextTableCell cell = t->cellAt(r, c);
    QTextCursor cur = cell.firstCursorPosition();
    cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText().replace(QChar::ParagraphSeparator, '\n');
}

QString fixture(const QString& name) {
    return qEnvironmentVariable("ZORLANT_FIXTURES") + "/rtf/" + name;
}

QByteArray pngBytes(int w, int h) {
    return testdump::pngBytes(w, h, Qt::red);
}

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void characterFormats();
    void everyRunHasFamilyAndSize();
    void tablesAfterTextApplyFromThere();
    void paragraphFormats_data();
    void paragraphFormats();
    void lists_data();
    void lists();
    void listFallbackKeptWhenListUnknown();
    void longListNumbersItemsInDocumentOrder();
    void manyFontsEachKeepTheirFamily();
    void listMarkersShowInTheHangingIndent_data();
    void listMarkersShowInTheHangingIndent();
    void tables();
    void tableMerges();
    void tableEdgesOfRowsAlmostEqual();
    void tableRowsWithoutRowDefinition();
    void nestedTablesFlattened();
    void pictures();
    void fixtures_data();
    void fixtures();
    void fixturesWithMergedCells_data();
    void fixturesWithMergedCells();
    void malformedInputEndsCleanly_data();
    void malformedInputEndsCleanly();
    void limits();
    void loadDocument_data();
    void loadDocument();
};

void TestRtfReader::text_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    const QByteArray cp1252Font = R"({\fonttbl{\f0\fnil\fcharset0 Arial;}})";
    // Makes a font table whose font 0 has the given charset and name. The text must start with a
    // space or a backslash, because it follows directly on \fnil.
    auto font = [](const char* decl) {
        return QByteArray(R"({\fonttbl{\f0\fnil)") + decl + ";}}";
    };
    QTest::newRow("ansicpg 1254 without font charset")
        << rtf(R"(\'fd\'f0\'fe\'dd)", font(" Arial")) << "ığşİ";
    QTest::newRow("fcharset 162 over ansicpg 1252")
        << QByteArray(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset162 Arial;}}\f0 \'fd})") << "ı";
    QTest::newRow("fcharset 0 is 1252 even under ansicpg 1254") << rtf(R"(\'fd)", cp1252Font) << "ý";
    QTest::newRow("fcharset 163 is 1258, not 1254") << rtf(R"(\'fd)", font("\\fcharset163 Arial")) << "ư";
    QTest::newRow("fcharset 204 Cyrillic") << rtf(R"(\'e0)", font("\\fcharset204 Arial")) << "а";
    QTest::newRow("fcharset 238 Central European") << rtf(R"(\'b9)", font("\\fcharset238 Arial")) << "ą";
    QTest::newRow("fcharset 161 Greek") << rtf(R"(\'e1)", font("\\fcharset161 Arial")) << "α";
    QTest::newRow("fcharset 177 Hebrew") << rtf(R"(\'e0)", font("\\fcharset177 Arial")) << "א";
    // Two bytes form one character here, so the reader has to collect both \' escapes before it
    // decodes.
    QTest::newRow("fcharset 128 double-byte") << rtf(R"(\'82\'a0)", font("\\fcharset128 MS Mincho")) << "あ";
    QTest::newRow("font name suffix Tur implies 1254")
        << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 Arial Tur;}}\f0 \'fd})") << "ı";
    // The \cpg ends with its group: E0 inside is Cyrillic, and FD after the brace is ı again.
    QTest::newRow("cpg of the group wins") << rtf(R"({\cpg1251 \'e0}\'fd)") << "аı";
    QTest::newRow("no ansicpg means 1252") << QByteArray(R"({\rtf1\ansi \'fd})") << "ý";
    QTest::newRow("symbol font bullet")
        << rtf(R"(\f1\'b7)", R"({\fonttbl{\f0\fcharset162 Arial;}{\f1\fcharset2 Symbol;}})") << "•";
    QTest::newRow("u with question mark fallback") << rtf(R"(\u351?ey)") << "şey";
    QTest::newRow("u with hex fallback") << rtf(R"(\u351\'feey)") << "şey";
    QTest::newRow("space after u is its delimiter only") << rtf(R"(\uc0 a\u351  b)") << "aş b";
    QTest::newRow("second space after u is the fallback") << rtf(R"(a\u351  b)") << "aşb";
    QTest::newRow("uc2 skips two") << rtf(R"(\uc2\u351??x)") << "şx";
    QTest::newRow("uc0 skips nothing") << rtf(R"(\uc0\u351 x)") << "şx";
    QTest::newRow("uc belongs to the group") << rtf(R"({\uc2 a}\u351?b)") << "aşb";
    QTest::newRow("control word counts as one skipped") << rtf(R"(\u351\lquote x)") << "şx";
    // Three characters should be skipped, but the group ends first. The rest of the count is
    // dropped, so the question mark is kept.
    QTest::newRow("closing brace ends the skipping") << rtf(R"({\uc3\u351}?)") << "ş?";
    QTest::newRow("negative u") << rtf(R"(\u-3913?)") << QString(QChar(0xF0B7));
    // The halves are D83D (-10179 + 65536) and DE0A (-8694 + 65536). The first has to be kept
    // across the skipped question mark until the second arrives.
    QTest::newRow("surrogate halves joined") << rtf(R"(\u-10179?\u-8694?)") << QString::fromUtf8("😊");
    QTest::newRow("special symbols") << rtf(R"(a\~b\-c\_d)") << QString::fromUtf8("a\u00a0b\u00adc\u2011d");
    QTest::newRow("special words") << rtf(R"(\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote)")
                                   << QString::fromUtf8("—–•‘’“”");
    QTest::newRow("escaped braces and backslash") << rtf(R"(\{a\}\\)") << "{a}\\";
    QTest::newRow("tab and line") << rtf(R"(a\tab b\line c)") << QString("a\tb") + QChar::LineSeparator + "c";
    QTest::newRow("line ends are not text") << rtf("a\r\nb\nc") << "abc";
    // A bare line end is ignored, but one escaped by a backslash means \par.
    QTest::newRow("backslash before a line end is a paragraph") << rtf("a\\\nb") << "a\nb";
    QTest::newRow("star destination skipped") << rtf(R"(a{\*\unknown x{y}z}b)") << "ab";
    QTest::newRow("known destinations skipped")
        << rtf(R"({\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}a)") << "a";
    QTest::newRow("field shows its result")
        << rtf(R"({\field{\*\fldinst HYPERLINK "x"}{\fldrslt ba\'f0}})") << "bağ";
    QTest::newRow("field instruction without star") << rtf(R"({\field{\fldinst PAGE}{\fldrslt 3}})") << "3";
    // Of the four braces after \bin3 the first three are data and only the fourth closes the
    // group. A reader that counted braces without regard to \bin would end the document early and
    // lose the a.
    QTest::newRow("bin bytes skipped inside skipped groups") << rtf(R"({\*\x \bin3 }}}}a)") << "a";
    QTest::newRow("bin bytes are no text") << rtf(R"(a\bin2 {}b)") << "ab";
    QTest::newRow("metafile picture skipped") << rtf(R"(a{\pict\wmetafile8\picw10 0102ff}b)") << "ab";
    QTest::newRow("nonshppict skipped") << rtf(R"(a{\nonshppict{\pict\wmetafile8 01}}b)") << "ab";
    QTest::newRow("text after the last brace ignored") << QByteArray(R"({\rtf1 a}b)") << "a";
    QTest::newRow("unknown control words ignored") << rtf(R"(\foo12 a\bar b)") << "ab";
}

void TestRtfReader::text() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QScopedPointer<QTextDocument> d(read(input));
    // Uses the raw text because toPlainText turns a no-break space into a space and a line
    // separator into a newline, which would hide what two of the rows check.
    QCOMPARE(d->toRawText().replace(QChar::ParagraphSeparator, '\n'), expected);
}

void TestRtfReader::characterFormats() {
    // Font 1 at 10 points (\fs20 is in half points) is set outside the groups, so each closing
    // brace returns to it. \fs31 gives 15.5 points. \plain goes back to the default font and 12
    // points, hence "Arial 12" for sade. The colour table starts with an empty entry 0, so \cf1 is
    // red and \cb2 blue.
    const QByteArray in =
        rtf(R"(\f1\fs20 plain {\b kalin} {\i egik} {\ul alti}{\ul0 x}{\ul y\ulnone z} {\strike ciz} )"
            R"({\cf1 kirmizi} {\cb2 zemin} {\highlight1 vurgu} {\super ust} {\sub asagi} )"
            R"({\b\i\fs31\f0 karma\plain sade} {\b\b0 iptal})",
            R"({\fonttbl{\f0\fcharset162 Arial;}{\f1\fcharset162 Times New Roman Tur;}})"
            R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})");
    QScopedPointer<QTextDocument> d(read(in));
    const struct {
        const char* word;
        const char* dump;
    } cases[] = {
        {"plain", "Times New Roman Tur 10"},
        {"kalin", "Times New Roman Tur 10 b"},
        {"egik", "Times New Roman Tur 10 i"},
        {"alti", "Times New Roman Tur 10 u"},
        {"x", "Times New Roman Tur 10"},
        {"y", "Times New Roman Tur 10 u"},
        {"z", "Times New Roman Tur 10"},
        {"ciz", "Times New Roman Tur 10 s"},
        {"kirmizi", "Times New Roman Tur 10 fg#ff0000"},
        {"zemin", "Times New Roman Tur 10 bg#0000ff"},
        {"vurgu", "Times New Roman Tur 10 bg#ff0000"},
        {"ust", "Times New Roman Tur 10 sup"},
        {"asagi", "Times New Roman Tur 10 sub"},
        {"karma", "Arial 15.5 b i"},
        {"sade", "Arial 12"},
        {"iptal", "Times New Roman Tur 10"},
    };
    // formatAt takes the first occurrence, so a word as short as x, y or z must not appear earlier
    // in the text than in its own run.
    for (const auto& c : cases)
        QCOMPARE(testdump::charDump(formatAt(*d, c.word)), QString(c.dump));
}

// The first document has no font table and the second has one but never uses \f. In both the
// family must be set on the run itself, not left to the document.
void TestRtfReader::everyRunHasFamilyAndSize() {
    // Text without any font word still carries the default font and 12 points, so that changing the
    // document's default font changes only plain text.
    QScopedPointer<QTextDocument> d(read(QByteArray(R"({\rtf1\ansi a\par {\b b}\par})")));
    for (const QTextBlock& b : blocks(*d))
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QVERIFY(f.hasProperty(QTextFormat::FontFamilies));
            QCOMPARE(f.fontPointSize(), 12.0);
        }
    QScopedPointer<QTextDocument> e(read(rtf(R"(a)")));
    QCOMPARE(formatAt(*e, "a").fontFamilies().toStringList(), QStringList{"Arial"});
}

void TestRtfReader::tablesAfterTextApplyFromThere() {
    // Font and colour tables seldom come late, but when they do, text before them keeps its format.
    QScopedPointer<QTextDocument> d(
        read(QByteArray(R"({\rtf1\cf1 a{\fonttbl{\f0 Courier New;}}b{\colortbl;\red255\green0\blue0;}c})")));
    // Colour 1 is asked for before any colour table exists, so a and b have no colour. The request
    // stays in force, and c turns red once the table has been read. The font changes in the same
    // way at b, when font 0 gets its name.
    QCOMPARE(testdump::charDump(formatAt(*d, "a")), QString("Times New Roman 12"));
    QCOMPARE(testdump::charDump(formatAt(*d, "b")), QString("Courier New 12"));
    QCOMPARE(testdump::charDump(formatAt(*d, "c")), QString("Courier New 12 fg#ff0000"));
}

// Lengths in RTF are twips, 15 to a pixel at 96 dpi: \li720 gives 48 and \sa240 gives 16. The dump
// writes line spacing as type/value, with Qt's numbers 1 for proportional, 2 for fixed and 3 for
// minimum.
void TestRtfReader::paragraphFormats_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // the block part of the dump of the first paragraph
    QTest::newRow("left") << QByteArray(R"(\ql a)") << "align=1";
    QTest::newRow("right") << QByteArray(R"(\qr a)") << "align=2";
    QTest::newRow("centre") << QByteArray(R"(\qc a)") << "align=4";
    QTest::newRow("justify") << QByteArray(R"(\qj a)") << "align=8";
    QTest::newRow("indents in pixels")
        << QByteArray(R"(\li720\ri360\fi-360 a)") << "align=1 li=48 ri=24 fi=-24";
    QTest::newRow("space before and after") << QByteArray(R"(\sb120\sa240 a)") << "align=1 sb=8 sa=16";
    // With \slmult1 the value counts in 240ths of a line: 360 / 240 = 1.5, so 150 percent.
    QTest::newRow("line spacing multiple") << QByteArray(R"(\sl360\slmult1 a)") << "align=1 lh=1/150";
    QTest::newRow("line spacing at least") << QByteArray(R"(\sl300\slmult0 a)") << "align=1 lh=3/20";
    // A negative \sl means an exact height and a positive one a minimum; 300 twips are 20 pixels
    // in both rows.
    QTest::newRow("line spacing exact") << QByteArray(R"(\sl-300\slmult0 a)") << "align=1 lh=2/20";
    // \tqr and \tqc apply to the next \tx only. The first stop therefore keeps type 0, left, and
    // the others get 1, right, and 2, centre.
    QTest::newRow("tab stops") << QByteArray(R"(\tx1440\tqr\tx2880\tqc\tx4320 a)")
                               << "align=1 tab=96/0 tab=192/1 tab=288/2";
    QTest::newRow("page break before") << QByteArray(R"(x\par\page a)") << "align=1 page";
    QTest::newRow("pard resets") << QByteArray(R"(\qc\li720 x\par\pard a)") << "align=1";
    QTest::newRow("properties persist without pard") << QByteArray(R"(\qr\li720 x\par a)") << "align=2 li=48";
    // Paragraph properties belong to the group as well: \qc is undone by the brace, although \par
    // came inside it.
    QTest::newRow("group restores paragraph state") << QByteArray(R"({\qc x\par}a)") << "align=1";
}

void TestRtfReader::paragraphFormats() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QScopedPointer<QTextDocument> d(read(rtf(body + R"(\par)")));
    const QList<QTextBlock> bl = blocks(*d);
    // Rows with a leading x paragraph have the a last, so the last block is tried first.
    const QTextBlock b = bl.last().text() == "a" ? bl.last() : bl.first();
    QCOMPARE(b.text(), QString("a"));
    // Only the part before " |" is compared, which leaves out the runs and their fonts.
    QCOMPARE(testdump::blockDump(b).section(" |", 0, 0), expected);
}

// The style numbers are Qt's: -1 disc, -2 circle, -4 decimal, -5 and -6 lower and upper letters,
// -7 and -8 lower and upper Roman. A 0 in either number column marks a paragraph outside any list.
void TestRtfReader::lists_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("styles");  // QTextListFormat::Style per paragraph, 0 = no list
    QTest::addColumn<QList<int>>("listIds"); // paragraphs with equal numbers share one list
    const QByteArray fonts = R"({\fonttbl{\f0\fcharset162 Arial;}{\f1\fcharset2 Symbol;}})";
    // The second paragraph has no \pn of its own, only the marker text. It still belongs to the
    // list, because the numbering lasts until \pard.
    QTest::newRow("WordPad bullets repeat only pntext")
        << rtf(R"(\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-720\li720 bir\par)"
               R"({\pntext\f1\'B7\tab}iki\par\pard son\par)",
               fonts)
        << QStringList{"bir", "iki", "son"} << QList<int>{-1, -1, 0} << QList<int>{1, 1, 0};
    // The kinds differ from one paragraph to the next, so none may join the list before it, and
    // there are five lists of one item.
    QTest::newRow("pn numbering kinds")
        << rtf(R"(\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec{\pntxta.}}a\par)"
               R"(\pard{\pntext a)\tab}{\*\pn\pnlvlbody\pnlcltr{\pntxta)}}b\par)"
               R"(\pard{\pntext A.\tab}{\*\pn\pnlvlbody\pnucltr}c\par)"
               R"(\pard{\pntext i.\tab}{\*\pn\pnlvlbody\pnlcrm}d\par)"
               R"(\pard{\pntext I.\tab}{\*\pn\pnlvlbody\pnucrm}e\par)",
               fonts)
        << QStringList{"a", "b", "c", "d", "e"} << QList<int>{-4, -5, -6, -7, -8}
        << QList<int>{1, 2, 3, 4, 5};
    // The plain paragraph between them ends the first list. Although both items are decimal, b
    // starts a second one.
    QTest::newRow("pn list ends at an unnumbered paragraph")
        << rtf(R"({\*\pn\pnlvlbody\pndec}a\par\pard x\par{\*\pn\pnlvlbody\pndec}b\par)", fonts)
        << QStringList{"a", "x", "b"} << QList<int>{-4, 0, -4} << QList<int>{1, 0, 2};
    QTest::newRow("pn continuation paragraph has no number")
        << rtf(R"({\*\pn\pnlvlbody\pndec}a\par{\*\pn\pnlvlcont}b\par)", fonts) << QStringList{"a", "b"}
        << QList<int>{-4, 0} << QList<int>{1, 0};
    // Lists 7, 8 and 9 are bullets with two levels, decimal numbers and lower-case letters.
    // Paragraphs reach them through the override table, as \ls1, \ls2 and \ls3.
    const QByteArray tables =
        R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}{\levelnumbers;}})"
        R"({\listlevel\levelnfc23{\leveltext\'01o;}{\levelnumbers;}}\listid7})"
        R"({\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid8})"
        R"({\list{\listlevel\levelnfc4{\leveltext\'02\'00);}{\levelnumbers\'01;}}\listid9}})"
        R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1})"
        R"({\listoverride\listid8\listoverridecount0\ls2}{\listoverride\listid9\listoverridecount0\ls3}})";
    // The two levels of \ls1 become two Qt lists, 1 and 2. Both \ls2 paragraphs share list 3 even
    // with x between them, unlike the \pn lists above, because the list number ties them together.
    QTest::newRow("listtable bullets, levels, decimal and letters")
        << rtf(R"({\listtext\f1\'b7\tab}\ls1\ilvl0 a\par{\listtext o\tab}\ls1\ilvl1 b\par)"
               R"(\pard{\listtext 1.\tab}\ls2 c\par\pard x\par{\listtext 2.\tab}\ls2 d\par)"
               R"(\pard{\listtext a)\tab}\ls3 e\par)",
               fonts + tables)
        << QStringList{"a", "b", "c", "x", "d", "e"} << QList<int>{-1, -2, -4, 0, -4, -5}
        << QList<int>{1, 2, 3, 0, 3, 4};
}

void TestRtfReader::lists() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, styles);
    QFETCH(QList<int>, listIds);
    QScopedPointer<QTextDocument> d(read(input));
    const QList<QTextBlock> bl = blocks(*d);
    QCOMPARE(bl.size(), texts.size());
    // Remembers the list first seen for each expected number, so that later paragraphs with that
    // number can be compared with it by pointer.
    QHash<int, QTextList*> byId;
    for (int i = 0; i < bl.size(); ++i) {
        // The fallback marker text is dropped where the list itself is understood.
        QCOMPARE(bl[i].text(), texts[i]);
        QTextList* l = bl[i].textList();
        QCOMPARE(l ? int(l->format().style()) : 0, styles[i]);
        if (!l)
            continue;
        if (!byId.contains(listIds[i]))
            byId.insert(listIds[i], l);
        QCOMPARE(l, byId.value(listIds[i]));
    }
    // The loop proves that equal numbers share a list. This proves the reverse, that different
    // numbers have different lists: a list used under two numbers would make the set smaller than
    // the map.
    QCOMPARE(QSet<QTextList*>(byId.begin(), byId.end()).size(), byId.size());
}

// The expected positions are twips divided by 15. With \fi-360\li1080 the text starts at 1080 / 15
// = 72 and the marker at (1080 - 360) / 15 = 48.
void TestRtfReader::listMarkersShowInTheHangingIndent_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("markerAt"); // px: where RTF puts the marker (\li plus \fi)
    QTest::addColumn<double>("textAt");   // px: where the text after it starts (\li)
    const QByteArray fonts = R"({\fonttbl{\f0\fcharset162 Arial;}{\f1\fcharset2 Symbol;}})";
    QTest::newRow("pn bullets at the margin")
        << rtf(R"(\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-360\li360 bir\par)",
               fonts)
        << "bir" << 0.0 << 24.0;
    QTest::newRow("pn numbers at the margin")
        << rtf(R"(\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}\fi-360\li360 bir\par)",
               fonts)
        << "bir" << 0.0 << 24.0;
    QTest::newRow("pn numbers indented")
        << rtf(R"(\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}\fi-360\li1080 bir\par)",
               fonts)
        << "bir" << 48.0 << 72.0;
    QFile f(fixture("libreoffice.rtf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray libreOffice = f.readAll();
    // The 426 and 709 are twips as well, giving about 28.4 and 47.27 pixels.
    QTest::newRow("listtable bullets (LibreOffice)")
        << libreOffice << "Birinci madde" << 426 / 15.0 << 709 / 15.0;
    QTest::newRow("listtable numbers (LibreOffice)") << libreOffice << "Sayım" << 426 / 15.0 << 709 / 15.0;
}

void TestRtfReader::listMarkersShowInTheHangingIndent() {
    // The marker stands in the hanging indent, the first line's text at the left indent, as WordPad
    // and LibreOffice show them; a marker drawn left of the page is lost on screen and paper.
    QFETCH(QByteArray, input);
    QFETCH(QString, item);
    QFETCH(double, markerAt);
    QFETCH(double, textAt);
    QTextDocument d;
    QVERIFY(readRtf(input, d));
    // Without the document margin, positions in the layout are pixels from the left edge of the
    // image and can be compared with markerAt and textAt directly.
    d.setDocumentMargin(0);
    // Sets the same width as the image and lays the document out, which the size and the lines
    // read below depend on.
    d.setTextWidth(400);
    QTextBlock b;
    for (const QTextBlock& x : blocks(d))
        if (x.text() == item)
            b = x;
    QVERIFY(b.isValid());
    QVERIFY(b.textList());
    QImage img(400, qCeil(d.size().height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        d.drawContents(&p);
    }
    const QTextLayout* layout = b.layout();
    const QTextLine line = layout->lineAt(0);
    // Only the rows of the item's first line are searched, so that text of other paragraphs cannot
    // be taken for the marker. Rounding outward keeps rows the line covers partly.
    const int top = qFloor(layout->position().y() + line.y());
    const int bottom = qMin(img.height(), qCeil(layout->position().y() + line.y() + line.height()));
    // Dark pixels left of the text's first glyph (a pixel of room for its antialiasing) are the marker.
    int leftmost = -1, rightmost = -1;
    // For text at 24 the columns 0 to 22 are searched. Grey below 128 counts as dark, which leaves
    // out faint antialiasing.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < qFloor(textAt) - 1; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                leftmost = leftmost < 0 ? x : qMin(leftmost, x);
                rightmost = qMax(rightmost, x);
            }
    // A marker drawn left of the page leaves no pixel in the image, so this is the check that
    // catches it. For a marker expected at 0 the next check cannot fail.
    QVERIFY2(rightmost >= 0, "no marker drawn left of the text");
    // One pixel of tolerance for antialiasing: an expected 28.4 allows the marker to start at 27.
    QVERIFY2(leftmost >= qFloor(markerAt) - 1, qPrintable(QString("marker starts at %1").arg(leftmost)));
    QCOMPARE(qRound(layout->position().x() + line.x()), qRound(textAt));
}

// No list table defines \ls5, so the paragraph cannot join a list. The marker text written for
// such readers is then kept as ordinary text, or the number would be lost.
void TestRtfReader::listFallbackKeptWhenListUnknown() {
    QScopedPointer<QTextDocument> d(read(rtf(R"({\listtext 1.\tab}\ls5 a\par)")));
    QCOMPARE(d->toPlainText(), QString("1.\ta"));
    QVERIFY(!d->begin().textList());
}

void TestRtfReader::longListNumbersItemsInDocumentOrder() {
    // One list through the whole document, as Word writes it, with items of a merged-away cell that
    // land in the cell above, before items read earlier: numbers follow where the items stand.
    const QByteArray tables = R"({\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}}\listid8}})"
                              R"({\*\listoverridetable{\listoverride\listid8\ls2}})";
    // Cell c is merged into the cell above, where it becomes a second paragraph after a. The
    // reader meets a, b, c, d, but the document holds a, c, b, d.
    QByteArray body = R"(\trowd\cellx1000\cellx2000\pard\intbl\ls2 a\cell\ls2 b\cell\row)"
                      R"(\trowd\clvmrg\cellx1000\cellx2000\pard\intbl\ls2 c\cell\ls2 d\cell\row)";
    // Long enough that work growing with the square of the number of items would be felt in the
    // run time.
    constexpr int kItems = 3000;
    for (int i = 0; i < kItems; ++i)
        body += "\\pard\\ls2 madde " + QByteArray::number(i) + "\\par\n";
    QScopedPointer<QTextDocument> d(read(rtf(body, R"({\fonttbl{\f0\fcharset162 Arial;}})" + tables)));
    QTextList* list = nullptr;
    // The first paragraph that has a list gives the list that the rest is measured against.
    for (QTextBlock b = d->begin(); b.isValid() && !list; b = b.next())
        list = b.textList();
    QVERIFY(list);
    QStringList order;
    int n = 0;
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
        if (b.textList() != list)
            continue;
        // itemNumber counts from 0 in the list's own order. It has to rise by one from block to
        // block, also over the items moved into the merged cell.
        QCOMPARE(list->itemNumber(b), n++);
        if (order.size() < 4)
            order << b.text();
    }
    QCOMPARE(order, (QStringList{"a", "c", "b", "d"}));
    QCOMPARE(list->count(), kItems + 4);
    QCOMPARE(n, kItems + 4);
    // There are 3004 items and the last block is the last of them, so the one before it shows
    // 3003.
    QCOMPARE(list->itemText(d->lastBlock().previous()), QString("%1.").arg(kItems + 3));
}

void TestRtfReader::manyFontsEachKeepTheirFamily() {
    // Runs switch back and forth among many fonts; each keeps its own family and size.
    constexpr int kFonts = 400;
    QByteArray table = R"({\fonttbl)";
    for (int i = 0; i < kFonts; ++i)
        table += "{\\f" + QByteArray::number(i) + "\\fcharset162 Yazi " + QByteArray::number(i) + ";}";
    table += "}";
    QByteArray body;
    // 7 and 400 have no common factor, so i * 7 % 400 reaches all 400 fonts, four times each in
    // 1600 runs, and never gives the same font twice in a row. The size goes through 20, 22 and 24
    // half points, that is 10, 11 and 12 points.
    for (int i = 0; i < 4 * kFonts; ++i) {
        const int f = (i * 7) % kFonts;
        body += "\\f" + QByteArray::number(f) + "\\fs" + QByteArray::number(20 + i % 3 * 2) + " k" +
                QByteArray::number(i) + " ";
    }
    QScopedPointer<QTextDocument> d(read(rtf(body, table)));
    int runs = 0;
    for (auto it = d->begin().begin(); !it.atEnd(); ++it, ++runs) {
        const QTextFragment frag = it.fragment();
        // The run's text, such as "k12 ", carries its own index, from which the expected font and
        // size are worked out again.
        const int i = frag.text().mid(1).trimmed().toInt();
        QCOMPARE(frag.charFormat().fontFamilies().toStringList(),
                 QStringList{QString("Yazi %1").arg((i * 7) % kFonts)});
        QCOMPARE(frag.charFormat().fontPointSize(), 10.0 + i % 3);
    }
    // Neighbouring runs differ in font, so none may be joined or lost. The count also fails if the
    // loop found no runs at all.
    QCOMPARE(runs, 4 * kFonts);
}

// Two rows with the same cell edges must make one table of two columns. Widths come from the
// differences between edges: 1500 / 15 = 100 and (4500 - 1500) / 15 = 200. The border is 15 twips,
// 1 pixel, and \trgaph108 gives a padding of 7.2.
void TestRtfReader::tables() {
    QScopedPointer<QTextDocument> d(read(rtf(
        R"(\pard once\par)"
        R"(\trowd\trgaph108\clbrdrt\brdrs\brdrw15\cellx1500\cellx4500 \pard\intbl Hesap\cell \'c7\'fdk\'fd\'fe\par ikinci\cell\row)"
        R"(\trowd\trgaph108\clbrdrt\brdrs\brdrw15\cellx1500\cellx4500 \pard\intbl\qr 100\cell\intbl\cell\row)"
        R"(\pard sonra\par)")));
    QTextTable* t = firstTable(*d);
    QVERIFY(t);
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 2);
    QCOMPARE(cellText(t, 0, 0), QString("Hesap"));
    QCOMPARE(cellText(t, 0, 1), QString("Çıkış\nikinci"));
    QCOMPARE(cellText(t, 1, 0), QString("100"));
    // The last cell has no text but still needs its \cell, and it reads as an empty string.
    QCOMPARE(cellText(t, 1, 1), QString());
    QCOMPARE(t->cellAt(1, 0).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);
    const QList<QTextLength> w = t->format().columnWidthConstraints();
    QCOMPARE(w.size(), 2);
    QCOMPARE(w[0].rawValue(), 100.0);
    QCOMPARE(w[1].rawValue(), 200.0);
    QCOMPARE(t->format().border(), 1.0);
    QCOMPARE(t->format().cellPadding(), 7.2);
    QCOMPARE(d->toPlainText().section('\n', 0, 0), QString("once"));
    QCOMPARE(d->toPlainText().section('\n', -1), QString("sonra"));
    // Exactly one table for consecutive rows.
    int tables = 0;
    for (auto it = d->rootFrame()->begin(); !it.atEnd(); ++it)
        tables += qobject_cast<QTextTable*>(it.currentFrame()) != nullptr;
    QCOMPARE(tables, 1);
    // Without border words a table has no border.
    QScopedPointer<QTextDocument> e(read(rtf(R"(\trowd\cellx1000\intbl a\cell\row)")));
    QCOMPARE(firstTable(*e)->format().border(), 0.0);
}

void TestRtfReader::tableMerges() {
    // Horizontal merges two ways (clmgf/clmrg and one wide cell), and a vertical merge.
    QScopedPointer<QTextDocument> d(
        read(rtf(R"(\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000\pard\intbl genis\cell\cell c\cell\row)"
                 R"(\trowd\cellx2000\clvmgf\cellx3000\pard\intbl iki\cell dikey\cell\row)"
                 R"(\trowd\cellx1000\cellx2000\clvmrg\cellx3000\pard\intbl x\cell y\cell\cell\row)")));
    // The edges 1000, 2000 and 3000 make three columns. In the second row one cell reaches to 2000
    // and so spans two of them without any merge word. A cell covered by a merge still has its own
    // \cell in the text, which keeps the cells after it in their columns.
    QTextTable* t = firstTable(*d);
    QVERIFY(t);
    QCOMPARE(t->rows(), 3);
    QCOMPARE(t->columns(), 3);
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(cellText(t, 0, 0), QString("genis"));
    QCOMPARE(cellText(t, 0, 2), QString("c"));
    QCOMPARE(t->cellAt(1, 0).columnSpan(), 2);
    QCOMPARE(cellText(t, 1, 0), QString("iki"));
    QCOMPARE(t->cellAt(1, 2).rowSpan(), 2);
    QCOMPARE(cellText(t, 1, 2), QString("dikey"));
    QCOMPARE(cellText(t, 2, 0), QString("x"));
    QCOMPARE(cellText(t, 2, 1), QString("y"));
}

void TestRtfReader::tableEdgesOfRowsAlmostEqual() {
    // Rows whose edges differ by rounding share their columns; a really different edge splits one.
    QScopedPointer<QTextDocument> d(read(rtf(R"(\trowd\cellx1500\cellx3000\intbl a\cell b\cell\row)"
                                             R"(\trowd\cellx1510\cellx2995\intbl c\cell d\cell\row)"
                                             R"(\trowd\cellx1000\cellx3000\intbl e\cell f\cell\row)")));
    // 1500 and 1510 count as one edge, as do 3000 and 2995, while 1000 is new. That leaves three
    // columns: a covers the first two, d is in the third, and f covers the last two.
    QTextTable* t = firstTable(*d);
    QVERIFY(t);
    QCOMPARE(t->columns(), 3);
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(cellText(t, 1, 2), QString("d"));
    QCOMPARE(t->cellAt(2, 1).columnSpan(), 2);
    QCOMPARE(cellText(t, 2, 1), QString("f"));
}

void TestRtfReader::tableRowsWithoutRowDefinition() {
    // Later rows may repeat the last row definition without \trowd; a truncated table still shows.
    QScopedPointer<QTextDocument> d(read(rtf(R"(\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row)"
                                             R"(\intbl c\cell d\cell\row\intbl e\cell)")));
    // The third row ends after its first \cell, without \row. It still counts as a row, with e in
    // its first column.
    QTextTable* t = firstTable(*d);
    QVERIFY(t);
    QCOMPARE(t->rows(), 3);
    QCOMPARE(cellText(t, 1, 1), QString("d"));
    QCOMPARE(cellText(t, 2, 0), QString("e"));
}

// The cells of the inner table become paragraphs of the outer cell, in reading order. The
// \nonesttables group adds no line of its own. The last newline comes from the empty paragraph
// that the outer \cell closes.
void TestRtfReader::nestedTablesFlattened() {
    QScopedPointer<QTextDocument> d(read(rtf(
        R"(\trowd\cellx3000\pard\intbl dis\par)"
        R"(\pard\intbl\itap2 ic1\nestcell ic2\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}\pard\intbl\cell\row)")));
    QTextTable* t = firstTable(*d);
    QVERIFY(t);
    QCOMPARE(t->rows(), 1);
    QCOMPARE(t->columns(), 1);
    QCOMPARE(cellText(t, 0, 0), QString("dis\nic1\nic2\n"));
}

void TestRtfReader::pictures() {
    const QByteArray png = pngBytes(4, 3);
    // The size shown comes from the goal words, in twips: 900 / 15 = 60 and 450 / 15 = 30, not
    // from the 4 by 3 pixels. The metafile in \nonshppict is the same picture for older readers
    // and must not appear as a second one.
    QScopedPointer<QTextDocument> d(
        read(rtf(R"(a{\*\shppict{\pict\pngblip\picw4\pich3\picwgoal900\pichgoal450 )" + png.toHex() +
                 R"(}}{\nonshppict{\pict\wmetafile8 0102}}b)")));
    QCOMPARE(d->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b");
    const QTextCharFormat f = formatAt(*d, QString(QChar::ObjectReplacementCharacter));
    QTextCursor c(d.data());
    // The picture is the second character, so the cursor stands behind it, at position 2, to
    // report its format.
    c.setPosition(2);
    const QTextImageFormat img = c.charFormat().toImageFormat();
    QVERIFY(img.isValid());
    QCOMPARE(img.width(), 60.0);
    QCOMPARE(img.height(), 30.0);
    // The resource holds the bytes exactly as they came, not a picture encoded again.
    QCOMPARE(d->resource(QTextDocument::ImageResource, QUrl(img.name())).toByteArray(), png);
    Q_UNUSED(f);
    // Binary picture data and JPEG.
    QScopedPointer<QTextDocument> e(
        read(rtf(R"({\pict\jpegblip\picw2\pich2\bin4 )" + QByteArray("\xFF\xD8\xFF\xE0", 4) + "}")));
    QCOMPARE(e->toPlainText(), QString(QChar::ObjectReplacementCharacter));
    // A picture over the size bound is dropped, the text around it stays.
    QByteArray big(kMaxPictureBytes / 1024 + 1, 'a');
    QByteArray body = "x{\\pict\\pngblip ";
    // Two hex digits make a byte, so 2049 pieces of kMaxPictureBytes / 1024 + 1 digits decode to
    // slightly more than kMaxPictureBytes.
    for (int i = 0; i < 2048 + 1; ++i)
        body += big;
    body += "}y";
    QScopedPointer<QTextDocument> f2(read(rtf(body)));
    QCOMPARE(f2->toPlainText(), QString("xy"));
}

// The heading column is the charDump of the first line, so it fixes family, size and weight
// together as each program wrote them.
void TestRtfReader::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("numberedAsList"); // pandoc writes list markers as plain text
    QTest::addColumn<QString>("headingFont");
    QTest::newRow("LibreOffice Writer") << "libreoffice.rtf" << true << "Liberation Sans Unicode MS 24 b";
    QTest::newRow("pandoc") << "pandoc.rtf" << false << "Helvetica 18 b";
    QTest::newRow("AbiWord") << "abiword.rtf" << true << "Liberation Sans 17 b";
    QTest::newRow("WordPad") << "wordpad.rtf" << true << "Calibri 16 b";
}

void TestRtfReader::fixtures() {
    QFETCH(QString, file);
    QFETCH(bool, numberedAsList);
    QFETCH(QString, headingFont);
    QFile f(fixture(file));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QTextDocument d;
    QString error;
    QVERIFY2(readRtf(f.readAll(), d, &error), qPrintable(error));
    const QString text = d.toPlainText();
    QCOMPARE(text.section('\n', 0, 0), QString("Dönem Sonu İşlemleri"));
    QCOMPARE(testdump::charDump(formatAt(d, "Dönem")), headingFont);
    QVERIFY(text.contains("Kalın"));
    // One word is bold and the other italic without being bold, which shows that neither format
    // runs over into the other.
    QVERIFY(formatAt(d, "Kalın").fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(d, "ğik").fontItalic());
    QVERIFY(formatAt(d, "ğik").fontWeight() < QFont::Bold);
    QVERIFY(text.contains("Son paragraf."));

    // Finds paragraphs by their whole text. If two have the same text, the later one replaces the
    // earlier.
    QHash<QString, QTextBlock> byText;
    for (const QTextBlock& b : blocks(d))
        byText.insert(b.text(), b);
    if (numberedAsList) {
        for (const char* item : {"Birinci madde", "İkinci madde"}) {
            QTextBlock b = byText.value(item);
            QVERIFY2(b.textList(), item);
            QCOMPARE(b.textList()->format().style(), QTextListFormat::ListDisc);
        }
        QCOMPARE(byText.value("Birinci madde").textList(), byText.value("İkinci madde").textList());
        for (const char* item : {"Sayım", "Değerleme"}) {
            QTextBlock b = byText.value(item);
            QVERIFY2(b.textList(), item);
            QCOMPARE(b.textList()->format().style(), QTextListFormat::ListDecimal);
        }
        // Item numbers count from 0, so 1 is the second item. It also proves that both paragraphs
        // are in the same list.
        QCOMPARE(byText.value("Sayım").textList()->itemNumber(byText.value("Değerleme")), 1);
        QVERIFY(byText.value("Birinci madde").blockFormat().leftMargin() > 0);
    } else {
        // Without list words in the file the marker and its tab stay part of the paragraph's text.
        QVERIFY(byText.contains(QString::fromUtf8("•\tBirinci madde")));
        QVERIFY(byText.contains("2.\tDeğerleme"));
    }
    QTextTable* t = firstTable(d);
    QVERIFY(t);
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 2);
    const QStringList cells{"Hesap", "Tutar", "100 Kasa", "1.250,00"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(cellText(t, i / 2, i % 2).trimmed(), cells[i]);

    // What other programs wrote survives being stored again by the writer.
    QTextDocument again;
    QVERIFY(readRtf(writeRtf(d), again));
    // Comparing dumps covers text, run and paragraph formats, list styles, and table sizes and
    // spans at once, and a failure shows both texts.
    QCOMPARE(testdump::dump(again), testdump::dump(d));
}

void TestRtfReader::fixturesWithMergedCells_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("LibreOffice Writer") << "libreoffice-merged.rtf";
    QTest::newRow("AbiWord") << "abiword-merged.rtf";
}

// Both files hold the same 3 by 3 table: a heading over two columns and a first column that joins
// the last two rows. Cells beside the joined one keep their own column, so "102 Bankalar" is found
// at 2,1.
void TestRtfReader::fixturesWithMergedCells() {
    QFETCH(QString, file);
    QFile f(fixture(file));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QTextDocument d;
    QVERIFY(readRtf(f.readAll(), d));
    QTextTable* t = firstTable(d);
    QVERIFY(t);
    QCOMPARE(t->rows(), 3);
    QCOMPARE(t->columns(), 3);
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(cellText(t, 0, 0), QString("Dönen Varlıklar"));
    QCOMPARE(cellText(t, 0, 2), QString("Tutar"));
    QCOMPARE(t->cellAt(1, 0).rowSpan(), 2);
    QCOMPARE(cellText(t, 1, 0), QString("Hazır Değerler"));
    QCOMPARE(cellText(t, 1, 1), QString("100 Kasa"));
    QCOMPARE(cellText(t, 2, 1), QString("102 Bankalar"));
    QCOMPARE(cellText(t, 2, 2), QString("8.400,00"));
    QTextDocument again;
    QVERIFY(readRtf(writeRtf(d), again));
    QCOMPARE(testdump::dump(again), testdump::dump(d));
}

// The inputs here are damaged but must still be accepted, with whatever text can be saved from
// them.
void TestRtfReader::malformedInputEndsCleanly_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("only the magic") << QByteArray("{\\rtf") << "";
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 a\\'") << "a";
    // The single digit counts as the whole value, so \'f becomes the character 0F.
    QTest::newRow("truncated hex digit") << QByteArray("{\\rtf1 a\\'f") << "a\u000f";
    QTest::newRow("truncated control word") << QByteArray("{\\rtf1 a\\u") << "a";
    QTest::newRow("truncated u skip") << QByteArray("{\\rtf1 a\\u351") << "aş";
    // The length runs past the end, so the rest of the input is taken as data and no text follows
    // the a.
    QTest::newRow("bin longer than the input") << QByteArray("{\\rtf1 a\\bin999999 xyz") << "a";
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    // Numbers too large for an int must neither overflow nor stop the read; the text on both sides
    // of them stays.
    QTest::newRow("huge parameter") << QByteArray("{\\rtf1\\fs99999999999999 a\\li-99999999999 b}") << "ab";
    QTest::newRow("too many closing braces") << QByteArray("{\\rtf1 a}}}}}b") << "a";
    QTest::newRow("truncated in groups") << QByteArray("{\\rtf1 a{\\b b{\\i c") << "abc";
    QTest::newRow("truncated font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << "";
    // A \cell outside any table still makes one. The empty first and last lines are the paragraphs
    // before and after the table.
    QTest::newRow("cell without table") << QByteArray("{\\rtf1 a\\cell b\\row}") << "\na\nb\n";
    QTest::newRow("row without cells") << QByteArray("{\\rtf1\\trowd\\cellx100\\row\\row x}") << "\n\n\nx";
    // Edges that go backwards leave cells without a sensible width, but the text of the three
    // cells is kept in order.
    QTest::newRow("cellx decreasing")
        << QByteArray("{\\rtf1\\trowd\\cellx900\\cellx100\\cellx50\\intbl a\\cell b\\cell c\\cell\\row}")
        << "\na\nb\nc\n";
    QTest::newRow("list words without tables") << QByteArray("{\\rtf1\\ls99\\ilvl50 a\\par}") << "a";
    QTest::newRow("uc huge") << QByteArray("{\\rtf1\\uc2147483647\\u351 abc}") << "ş";
    QTest::newRow("colour index out of range") << QByteArray("{\\rtf1\\cf55\\cb-3 a}") << "a";
    // Found by the fuzzer: Qt deletes a list whose only item a cell merge removes.
    QTest::newRow("list item in a merged cell")
        << QByteArray("{\\rtf1 5{\\pn}{\\pard\\par}\\cell\\cellx200\\cellx}") << "5\n\n";
    // The length is given because a C string would end at the NUL inside it.
    QTest::newRow("NUL bytes in text") << QByteArray("{\\rtf1 a\0b}", 11) << "ab";
}

void TestRtfReader::malformedInputEndsCleanly() {
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QTextDocument d;
    QString error;
    QVERIFY2(readRtf(input, d, &error), qPrintable(error));
    QCOMPARE(d.toPlainText(), text);
    // Whatever was read, the writer's form of it reads again.
    QTextDocument again;
    // Only that it is accepted is checked here, not that the content is equal.
    QVERIFY2(readRtf(writeRtf(d), again, &error), qPrintable(error));
}

void TestRtfReader::limits() {
    QTextDocument d;
    QString error;
    // Nesting deeper than the bound is refused with a reason; no stack overflow either way.
    QByteArray deep = "{\\rtf1 a";
    // None of these groups is closed: the depth alone has to cause the refusal, before the end of
    // the input is reached.
    deep += QByteArray(kMaxGroupDepth + 10, '{');
    QVERIFY(!readRtf(deep, d, &error));
    QVERIFY(error.contains("nests groups"));
    // A refused read leaves no half-read text behind, not even the a that came before the groups.
    QVERIFY(d.isEmpty());
    // Ten levels under the bound are accepted, again with the groups left open, which shows that
    // the refusal above is about depth and not about missing braces.
    QByteArray deepButFine = "{\\rtf1 a" + QByteArray(kMaxGroupDepth - 10, '{') + "b";
    QVERIFY(readRtf(deepButFine, d, &error));
    QCOMPARE(d.toPlainText(), QString("ab"));
    // Rows repeating a wide row definition could make millions of cells from a few bytes.
    QByteArray cells = "{\\rtf1\\trowd";
    for (int i = 1; i <= kMaxTableColumns; ++i)
        cells += "\\cellx" + QByteArray::number(i * 100);
    cells += "\\intbl";
    // The division rounds down, so one row more is enough to pass kMaxTableCells, and the second
    // makes it certain. The columns stay at their own maximum, so only the cell count can be what
    // is refused.
    const int rows = int(kMaxTableCells / kMaxTableColumns) + 2;
    for (int i = 0; i < rows; ++i)
        cells += "\\row";
    QVERIFY(!readRtf(cells, d, &error));
    QVERIFY(error.contains("cells"));
    // Not RTF at all.
    QVERIFY(!readRtf("hello", d, &error));
}

// The kind tells what the bytes were taken for. Input without the RTF magic is read as text, in
// UTF-8 if it starts with a byte order mark and here otherwise in code page 1254.
void TestRtfReader::loadDocument_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("rich text") << QByteArray("{\\rtf1\\ansicpg1254 a\\'fd}") << int(LoadKind::RichText)
                               << "aı";
    QTest::newRow("plain text in 1254")
        << QByteArray("Ba\xf0l\xfdk\r\nsat\xfdr") << int(LoadKind::PlainText) << "Bağlık\nsatır";
    // The literal is split because B and a are hex digits and would be read as part of the escape
    // before them.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                  "Ba\xC4\x9F"
                                                  "l\xC4\xB1k")
                                    << int(LoadKind::PlainText) << "Bağlık";
    QTest::newRow("empty") << QByteArray() << int(LoadKind::PlainText) << "";
    // NULs at the end are dropped as padding. NULs with more bytes after them make the input
    // binary, as in the "PK" row.
    QTest::newRow("trailing NUL pad is text")
        << QByteArray("abc\0\0", 5) << int(LoadKind::PlainText) << "abc";
    QTest::newRow("RTF in other case is text")
        << QByteArray("{\\RTF1 a}") << int(LoadKind::PlainText) << "{\\RTF1 a}";
    QTest::newRow("binary is neither") << QByteArray("PK\3\4\0\0abc", 9) << int(LoadKind::Failed) << "";
    // Input with the RTF magic that the reader refuses must not fall back to plain text, which
    // would show its control words to the user.
    QTest::newRow("refused RTF is neither")
        << QByteArray("{\\rtf1 " + QByteArray(kMaxGroupDepth + 1, '{')) << int(LoadKind::Failed) << "";
    QTest::newRow("truncated RTF shows what it has")
        << QByteArray("{\\rtf1\\ansicpg1254 ba\\'f0\\par ik") << int(LoadKind::RichText) << "bağ\nik";
}

void TestRtfReader::loadDocument() {
    QFETCH(QByteArray, input);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QTextDocument d;
    // The document starts with other content, so that the comparison below shows it replaced, and
    // emptied when loading fails.
    d.setPlainText("old content");
    const LoadResult r = richtext::loadDocument(input, d);
    QCOMPARE(int(r.kind), kind);
    // An error message is there exactly when the load failed.
    QCOMPARE(r.error.isEmpty(), r.kind != LoadKind::Failed);
    QCOMPARE(d.toPlainText(), text);
    // Loading must not be a step the user can undo, or undo would bring back the old content.
    QVERIFY(!d.isUndoAvailable());
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
