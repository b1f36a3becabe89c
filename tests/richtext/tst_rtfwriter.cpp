/*
 * Checks an RTF writer mainly by round trip: small documents are built through text cursors,
 * written with writeRtf, read back with readRtf, and the dumps of both documents are compared. The
 * builders are stored as functions in a data table, so one test body runs every case on a fresh
 * document. Separate tests look at the raw bytes, which a round trip can't judge, because a writer
 * and reader that share a mistake would still agree. Two more cover text and lists that rely on
 * document defaults instead of explicit formats.
 */
#include "docdump.h"
#include "rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextCursor>

#include <functional>

using namespace richtext;

namespace {

// Gives test text an explicit family and size, so it doesn't depend on the default font of the
// document it lands in.
QTextCharFormat cf(const QString& family = "Arial", double size = 12) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    return f;
}

// Starts a paragraph: the document's first block is used, later ones are inserted.
void para(QTextCursor& c, const QTextBlockFormat& bf = QTextBlockFormat(),
          const QTextCharFormat& mark = cf()) {
    // An empty block has length 1 and an empty document has characterCount 1, both from the
    // closing separator. Only in that state is the existing block formatted in place; inserting
    // there would leave a blank paragraph ahead of the content.
    if (c.block().length() > 1 || c.block().previous().isValid() || c.currentTable() ||
        c.document()->characterCount() > 1)
        c.insertBlock(bf, mark);
    else {
        c.setBlockFormat(bf);
        // The mark's format belongs to the block itself, so it holds a font size even when the
        // paragraph has no text.
        c.setBlockCharFormat(mark);
    }
}

using Builder = std::function<void(QTextDocument&)>;

// Called once to build the picture row and again to check the result, so it must return identical
// bytes on each call.
QByteArray pngBytes() {
    return testdump::pngBytes(5, 4, Qt::blue);
}

} // namespace

// QTest keeps column values in QVariant, which needs the type declared. The macro specializes a
// template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Builder)

class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs private slots as tests and pairs the _data slot with its test by name; renaming
    // one alone breaks the link.
    void roundTrip_data();
    void roundTrip();
    void encoding();
    void textWithoutFormatTakesDefaultFont();
    void editorListsKeepTheirPlace();
};

void TestRtfWriter::roundTrip_data() {
    QTest::addColumn<Builder>("build");
    QTest::newRow("Turkish and other text") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        para(c);
        c.insertText("Çağdaş muhasebe: ığüşöç İĞÜŞÖÇ € „“ — …", cf());
        para(c);
        // None of these letters is in code page 1254, and the emoji takes two UTF-16 units. Braces
        // and backslash are RTF syntax, so unescaped they would damage the file's structure.
        c.insertText(QString::fromUtf8("Yunan α, Kiril ж, emoji 😊, {parantez} \\ ters"), cf());
        para(c);
        c.insertText(QString("sekme\tsonra") + QChar::LineSeparator + "satır" + QChar(0xA0) + "boşluk" +
                         QChar(0xAD) + "tire" + QChar(0x2011) + "bölünmez",
                     cf());
    });
    QTest::newRow("character formats") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        para(c);
        // RTF counts font sizes in half-points, so 10.5 is stored as 21 without rounding.
        QTextCharFormat f = cf("Times New Roman Tur", 10.5);
        c.insertText("düz ", f);
        f.setFontWeight(QFont::Bold);
        c.insertText("kalın ", f);
        f.setFontItalic(true);
        c.insertText("kalın eğik ", f);
        QTextCharFormat g = cf("Courier New", 8);
        g.setFontUnderline(true);
        c.insertText("altı çizili ", g);
        // Starting again from cf drops the underline, so strikeout is tested alone; f above
        // instead accumulates bold and then italic.
        g = cf("Courier New", 8);
        g.setFontStrikeOut(true);
        c.insertText("üstü çizili ", g);
        g = cf("Arial", 72);
        g.setForeground(QColor(200, 10, 20));
        c.insertText("renkli ", g);
        g.setBackground(QColor(255, 255, 0));
        c.insertText("zeminli ", g);
        g = cf();
        g.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        c.insertText("üst", g);
        g.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        c.insertText("alt", g);
    });
    QTest::newRow("paragraph formats") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify}) {
            QTextBlockFormat bf;
            bf.setAlignment(a);
            para(c, bf);
            c.insertText("hizalı", cf());
        }
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignLeft);
        bf.setLeftMargin(48);
        bf.setRightMargin(24);
        // A negative indent makes a hanging first line: it starts at 48 - 24 = 24, while the
        // following lines start at 48.
        bf.setTextIndent(-24);
        bf.setTopMargin(8);
        bf.setBottomMargin(16);
        para(c, bf);
        c.insertText("girintili", cf());
        // The type decides what the number means: 150 is a percentage of the normal line height,
        // while 20 and 18 are absolute heights.
        for (auto [type, h] : {std::pair{QTextBlockFormat::ProportionalHeight, 150.0},
                               {QTextBlockFormat::MinimumHeight, 20.0},
                               {QTextBlockFormat::FixedHeight, 18.0}}) {
            QTextBlockFormat l;
            l.setAlignment(Qt::AlignLeft);
            l.setLineHeight(h, type);
            para(c, l);
            c.insertText("satır aralığı", cf());
        }
        QTextBlockFormat t;
        t.setAlignment(Qt::AlignLeft);
        t.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                           QTextOption::Tab(192, QTextOption::RightTab),
                           QTextOption::Tab(288, QTextOption::CenterTab)});
        para(c, t);
        c.insertText("a\tb\tc", cf());
        QTextBlockFormat p;
        p.setAlignment(Qt::AlignLeft);
        p.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        para(c, p);
        c.insertText("yeni sayfa", cf());
    });
    QTest::newRow("empty paragraphs keep their size") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignLeft);
        para(c, bf, cf("Arial", 20));
        para(c, bf, cf("Arial", 8));
        c.insertText("metin", cf());
        // With no text in this last paragraph, its size of 14 exists only in the block's character
        // format.
        para(c, bf, cf("Arial", 14));
    });
    QTest::newRow("lists") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignLeft);
        bf.setLeftMargin(48);
        bf.setTextIndent(-24);
        const QTextListFormat::Style styles[] = {
            QTextListFormat::ListDisc,       QTextListFormat::ListCircle,     QTextListFormat::ListSquare,
            QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
            QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman};
        for (QTextListFormat::Style s : styles) {
            // A plain paragraph stands between the lists, so neighbouring ones can't run together.
            QTextBlockFormat plain;
            plain.setAlignment(Qt::AlignLeft);
            para(c, plain);
            c.insertText("ara", cf());
            para(c, bf);
            c.insertText("birinci öğe", cf());
            QTextListFormat lf;
            lf.setStyle(s);
            // With no list indent, the block's own margin and first-line indent alone place the
            // item.
            lf.setIndent(0);
            QTextList* l = c.createList(lf);
            para(c, bf);
            c.insertText("ikinci öğe", cf());
            // createList changed the first item's block, not the local bf, so the block made from
            // bf joins the list only here.
            l->add(c.block());
        }
    });
    QTest::newRow("table with merges") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        para(c);
        c.insertText("önce", cf());
        c.insertBlock();
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 150),
                                      QTextLength(QTextLength::FixedLength, 80)});
        QTextTable* t = c.insertTable(3, 3, tf);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
                QTextBlockFormat bf;
                bf.setAlignment(col == 2 ? Qt::AlignRight : Qt::AlignLeft);
                cc.setBlockFormat(bf);
                cc.setBlockCharFormat(cf());
                cc.insertText(QString("hücre %1,%2").arg(r).arg(col), cf());
            }
        // Gives one cell two paragraphs, so the end of a paragraph and the end of a cell have to
        // be told apart.
        QTextCursor extra = t->cellAt(2, 0).lastCursorPosition();
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignLeft);
        extra.insertBlock(bf, cf());
        extra.insertText("ikinci paragraf", cf());
        // Joins (0,0) with (0,1) across; the next call joins (1,2) with (2,2) downwards. Merging
        // comes after filling because cellAt returns the merged cell for every position it covers,
        // so the loop would write into it twice.
        t->mergeCells(0, 0, 1, 2);
        t->mergeCells(1, 2, 2, 1);
        QTextCursor after(&d);
        // A document always has a block after a table, and moving to the end reaches it.
        after.movePosition(QTextCursor::End);
        QTextBlockFormat abf;
        abf.setAlignment(Qt::AlignLeft);
        after.setBlockFormat(abf);
        after.setBlockCharFormat(cf());
        after.insertText("sonra", cf());
    });
    QTest::newRow("table first") << Builder([](QTextDocument& d) {
        QTextCursor c(&d);
        // Nothing is inserted ahead of the table here, so para isn't used and the initial block is
        // formatted directly.
        c.setBlockCharFormat(cf());
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignLeft);
        c.setBlockFormat(bf);
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 96)});
        QTextTable* t = c.insertTable(1, 1, tf);
        QTextCursor cc = t->cellAt(0, 0).firstCursorPosition();
        cc.setBlockFormat(bf);
        cc.setBlockCharFormat(cf());
        cc.insertText("tek", cf());
    });
    QTest::newRow("picture") << Builder([](QTextDocument& d) {
        // The image format below finds the bytes through this same name.
        d.addResource(QTextDocument::ImageResource, QUrl("rtfimage:1"), pngBytes());
        QTextCursor c(&d);
        para(c);
        c.insertText("resim: ", cf());
        QTextImageFormat img;
        img.setName("rtfimage:1");
        // The 5 by 4 pixel image is shown at 50 by 40, so the display size can't be recovered from
        // the pixels and has to be stored.
        img.setWidth(50);
        img.setHeight(40);
        c.insertImage(img);
    });
}

void TestRtfWriter::roundTrip() {
    QFETCH(Builder, build);
    QTextDocument original;
    build(original);
    const QByteArray bytes = writeRtf(original);
    QTextDocument back;
    QString error;
    QVERIFY2(readRtf(bytes, back, &error), qPrintable(error));
    QCOMPARE(testdump::dump(back), testdump::dump(original));
    // The picture's bytes come back unchanged.
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The name is taken from the document that was read, so the reader may choose its
                // own, but it must register the raw bytes under it.
                const QString name = it.fragment().charFormat().toImageFormat().name();
                QCOMPARE(back.resource(QTextDocument::ImageResource, QUrl(name)).toByteArray(), pngBytes());
            }
}

void TestRtfWriter::encoding() {
    QTextDocument d;
    QTextCursor c(&d);
    // The sample has three groups: letters in code page 1254, a Greek letter with no base letter
    // there, and accented Latin letters whose base letter is there.
    c.insertText(QString::fromUtf8("ığş αāž"), cf("Arial"));
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    c.createList(lf);
    const QByteArray out = writeRtf(d);
    QVERIFY(out.startsWith("{\\rtf1\\ansi\\ansicpg1254"));
    // The cast matters where char is signed: 0xfd would otherwise be -3 and pass the test.
    for (char ch : out)
        QVERIFY2(uchar(ch) < 0x80, "the writer writes 7-bit text only");
    // Turkish letters as 1254 bytes, others as \uN with a one-character fallback.
    QVERIFY(out.contains("\\'fd\\'f0\\'fe \\u945?"));
    QVERIFY(out.contains("\\uc1"));
    // A reader without Unicode sees the base letter where code page 1254 has it.
    QVERIFY(out.contains("\\u257a\\u382z"));
    QVERIFY(out.contains("\\fcharset162 Arial;"));
    // Lists for old and new readers.
    QVERIFY(out.contains("{\\pntext"));
    // The \* mark lets a reader that doesn't know the group skip it whole.
    QVERIFY(out.contains("{\\*\\pn\\pnlvlblt"));
    QVERIFY(out.contains("{\\*\\listtable"));
    QVERIFY(out.contains("\\ls1\\ilvl0"));
    // Readers without list support see each item's own number.
    QTextDocument n;
    QTextCursor nc(&n);
    nc.insertText("bir");
    QTextListFormat roman;
    roman.setStyle(QTextListFormat::ListLowerRoman);
    // The current block "bir" becomes item one, so the three blocks added below are items two to
    // four: "üç" gets iii. and "dört" gets iv.
    QTextList* list = nc.createList(roman);
    for (const char* t : {"iki", "üç", "dört"}) {
        nc.insertBlock();
        nc.insertText(t);
        list->add(nc.block());
    }
    const QByteArray numbered = writeRtf(n);
    QVERIFY(numbered.contains("{\\pntext\\f0 iii.\\tab}"));
    QVERIFY(numbered.contains("{\\pntext\\f0 iv.\\tab}"));
}

void TestRtfWriter::textWithoutFormatTakesDefaultFont() {
    // What the editor shows in its default attributes is stored explicitly.
    QTextDocument d;
    d.setDefaultFont(QFont("DejaVu Sans", 9));
    // Plain text carries no font properties of its own, so the writer has to take family and size
    // from the document's default font.
    d.setPlainText("düz metin");
    QTextDocument back;
    QVERIFY(readRtf(writeRtf(d), back));
    QTextCursor c(&back);
    // charFormat describes the character before the cursor, so position 2 reads the format of a
    // letter inside the first word. The new document has no default font set, and the values below
    // must come from the file.
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    QCOMPARE(c.charFormat().fontPointSize(), 9.0);
}

void TestRtfWriter::editorListsKeepTheirPlace() {
    // A list made in the editor (default list indent) keeps its visual left edge when stored.
    QTextDocument d;
    QTextCursor c(&d);
    c.insertText("öğe", cf());
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    c.createList(lf);
    QTextDocument back;
    QVERIFY(readRtf(writeRtf(d), back));
    const QTextBlock b = back.begin();
    // Checked first because the next statement dereferences the list.
    QVERIFY(b.textList());
    // The edge is the block margin plus list indent times indent width, and the reader may split
    // it between them. With Qt's defaults of indent 1 and width 40 the sum must be 40, for example
    // margin 40 with indent 0. The original block has no margin, so the expected side leaves it
    // out.
    QCOMPARE(b.blockFormat().leftMargin() + b.textList()->format().indent() * back.indentWidth(),
             lf.indent() * d.indentWidth());
}

// Supplies main and the application object, which must exist before fonts and documents are used.
QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
