#include "form3.h"
#include "rtf.h"
#include "rulerarithmetic.h"
#include "rulerpanel.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

using namespace zorlant;

namespace {

ParagraphIndents indentsAt(QTextEdit* editor, int block) {
    return indentsOf(editor->document()->findBlockByNumber(block));
}

} // namespace

class TestRuler : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm3> form;

    // The editor's text with the given paragraphs, the caret in the first.
    void setParagraphs(const QList<ParagraphIndents>& paragraphs) {
        QTextEdit* editor = form->RichEdit1;
        editor->clear();
        QTextCursor c(editor->document());
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                c.insertBlock();
            c.insertText(QStringLiteral("Paragraf %1").arg(i));
            setLeftIndent(c.block(), paragraphs[i].left);
            setFirstIndent(c.block(), paragraphs[i].first);
            setRightIndent(c.block(), paragraphs[i].right);
        }
        c.movePosition(QTextCursor::Start);
        editor->setTextCursor(c);
    }

private slots:
    void init() { form = std::make_unique<TForm3>(TForm3::Options{false}); }
    void cleanup() { form.reset(); }

    void placement_data() {
        QTest::addColumn<int>("F");
        QTest::addColumn<int>("L");
        QTest::addColumn<int>("R");
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("no indents") << 0 << 0 << 0 << 998 << 2 << 2 << 984;
        QTest::newRow("no indents, narrow ruler") << 0 << 0 << 0 << 300 << 2 << 2 << 286;
        QTest::newRow("first line 10 pt") << 10 << 0 << 0 << 998 << 15 << 15 << 984;
        QTest::newRow("left indent counted from the first line") << 0 << 10 << 0 << 998 << 2 << 15 << 984;
        QTest::newRow("after the drag example") << 21 << -11 << 0 << 998 << 30 << 15 << 984;
        QTest::newRow("right 1 pt truncates") << 0 << 0 << 1 << 998 << 2 << 2 << 983;
        QTest::newRow("right 3 pt") << 0 << 0 << 3 << 998 << 2 << 2 << 980;
        QTest::newRow("negative truncates toward zero") << -1 << 0 << -7 << 998 << 1 << 1 << 993;
    }
    void placement() {
        QFETCH(int, F);
        QFETCH(int, L);
        QFETCH(int, R);
        QFETCH(int, W);
        QFETCH(int, first);
        QFETCH(int, left);
        QFETCH(int, right);
        QCOMPARE(RulerArithmetic::firstIndLeft(F), first);
        QCOMPARE(RulerArithmetic::leftIndLeft(F, L), left);
        QCOMPARE(RulerArithmetic::rightIndLeft(R, W), right);
    }

    void reading_data() {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("D");
        QTest::addColumn<int>("F"); // first-line indent read with the left marker
        QTest::addColumn<int>("indent");
        QTest::newRow("first at 2 keeps 0") << "first" << 2 << 5 << 0 << 0;
        QTest::newRow("first at 15 keeps 10") << "first" << 15 << 5 << 0 << 10;
        QTest::newRow("first dragged to 30") << "first" << 30 << 5 << 0 << 21;
        QTest::newRow("first past the left end, toward zero") << "first" << -10 << 5 << 0 << -8;
        QTest::newRow("left at 15 turns 10 into 11") << "left" << 15 << 6 << 0 << 11;
        QTest::newRow("left at 2 turns 0 into 1") << "left" << 2 << 6 << 0 << 1;
        QTest::newRow("left against the new first line, the first marker's D")
            << "left" << 15 << 5 << 21 << -11;
        QTest::newRow("right at W - 14 keeps 0") << "right" << 998 - 14 << 4 << 0 << 0;
        QTest::newRow("right 1 reads back 0") << "right" << 998 - 15 << 4 << 0 << 0;
        QTest::newRow("right 2 reads back 1") << "right" << 998 - 16 << 4 << 0 << 1;
        QTest::newRow("right 3 keeps 3") << "right" << 998 - 18 << 4 << 0 << 3;
    }
    void reading() {
        QFETCH(QString, marker);
        QFETCH(int, position);
        QFETCH(int, D);
        QFETCH(int, F);
        QFETCH(int, indent);
        if (marker == QLatin1String("first"))
            QCOMPARE(RulerArithmetic::readFirst(position, D), indent);
        else if (marker == QLatin1String("left"))
            QCOMPARE(RulerArithmetic::readLeft(position, D, F), indent);
        else
            QCOMPARE(RulerArithmetic::readRight(998, position, D), indent);
    }

    void ticksAndBaseLine() {
        const QString caption = RulerArithmetic::tickCaption();
        QCOMPARE(caption.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(caption[i], i % 2 ? QLatin1Char('|') : QLatin1Char('\t'));
        form->FillRulerTicks();
        QCOMPARE(form->Ruler->caption(), caption);

        // The hidden ruler keeps the window's width; the base line is W - 8.
        QCOMPARE(form->Ruler->width(), 998);
        form->RulerResize();
        QCOMPARE(form->RulerLine->width(), 990);
        form->Ruler->resize(640, 26);
        form->RulerResize();
        QCOMPARE(form->RulerLine->width(), 632);
        // bound to the ruler's size changes
        form->show();
        form->Ruler->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->resize(800, 600);
        QTRY_COMPARE(form->Ruler->width(), form->centralWidget()->width());
        QTRY_COMPARE(form->RulerLine->width(), form->Ruler->width() - 8);
    }

    void indentsOfTheEditorsParagraphs() {
        // leftMargin is where the other lines start, textIndent how far the first line is from them.
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("bir"));
        const QTextBlock block = doc.firstBlock();
        QTextBlockFormat hanging;
        hanging.setLeftMargin(10 * richtext::kPixelsPerPoint);
        hanging.setTextIndent(-10 * richtext::kPixelsPerPoint);
        hanging.setRightMargin(3 * richtext::kPixelsPerPoint);
        QTextCursor(block).setBlockFormat(hanging);
        QCOMPARE(indentsOf(block), (ParagraphIndents{0, 10, 3}));
        // A new first-line indent moves the other lines with it; a new left indent leaves the
        // first line in place.
        setFirstIndent(block, 21);
        QCOMPARE(indentsOf(block), (ParagraphIndents{21, 10, 3}));
        QCOMPARE(block.blockFormat().leftMargin(), 31 * richtext::kPixelsPerPoint);
        setLeftIndent(block, -11);
        QCOMPARE(indentsOf(block), (ParagraphIndents{21, -11, 3}));
        QCOMPARE(block.blockFormat().leftMargin() + block.blockFormat().textIndent(),
                 21 * richtext::kPixelsPerPoint);
        setRightIndent(block, 0);
        QCOMPARE(indentsOf(block).right, 0);
        // a fraction of a point is cut off
        QTextBlockFormat odd;
        odd.setLeftMargin(14.0); // 10.5 pt
        QTextCursor(block).setBlockFormat(odd);
        QCOMPARE(indentsOf(block).first, 10);
        // indent levels count in the first-line indent and stay when it is set
        QTextBlockFormat levelled;
        levelled.setIndent(1);
        QTextCursor(block).setBlockFormat(levelled);
        const int levelPoints = indentsOf(block).first;
        QVERIFY(levelPoints > 0);
        setFirstIndent(block, levelPoints + 5);
        QCOMPARE(block.blockFormat().indent(), 1);
        QCOMPARE(indentsOf(block), (ParagraphIndents{levelPoints + 5, 0, 0}));
    }

    void indentsOfListItems() {
        // A list item's first-line indent is its marker's place; the text after the marker follows
        // the left indent as the other lines do.
        QTextDocument doc;
        QVERIFY(richtext::readRtf(R"({\rtf1{\*\pn\pnlvlblt{\pntxtb\'B7}}\fi-360\li360 bir\par})", doc));
        const QTextBlock block = doc.firstBlock();
        QVERIFY(block.textList());
        const auto firstLineText = [&] {
            doc.documentLayout()->blockBoundingRect(block);
            return block.layout()->position().x() + block.layout()->lineAt(0).x() - doc.documentMargin();
        };
        QCOMPARE(indentsOf(block), (ParagraphIndents{0, 18, 0}));
        QCOMPARE(firstLineText(), 24.0);
        setFirstIndent(block, 12);
        QCOMPARE(indentsOf(block), (ParagraphIndents{12, 18, 0}));
        QCOMPARE(firstLineText(), 30 * richtext::kPixelsPerPoint);
        setLeftIndent(block, 9);
        QCOMPARE(indentsOf(block), (ParagraphIndents{12, 9, 0}));
        QCOMPARE(firstLineText(), 21 * richtext::kPixelsPerPoint);
        QVERIFY(block.textList());
    }

    void markersFollowTheSelection() {
        setParagraphs({{0, 10, 0}, {10, 0, 3}});
        form->PlaceRulerMarkers();
        const int W = form->Ruler->contentsRect().width();
        QCOMPARE(form->FirstInd->x(), 2);
        QCOMPARE(form->LeftInd->x(), 15);
        QCOMPARE(form->RightInd->x(), W - 14);
        QCOMPARE(form->FirstInd->y(), 2); // markers move sideways only
        QTextCursor c = form->RichEdit1->textCursor();
        c.setPosition(form->RichEdit1->document()->findBlockByNumber(1).position() + 2);
        form->RichEdit1->setTextCursor(c);
        form->PlaceRulerMarkers();
        QCOMPARE(form->FirstInd->x(), 15);
        QCOMPARE(form->LeftInd->x(), 15);
        QCOMPARE(form->RightInd->x(), W - 18);
    }

    void draggingTheFirstLineMarker() {
        // F = 0, L = 10; the first-line marker dragged from 2 to 30 and let go.
        setParagraphs({{0, 10, 0}});
        form->PlaceRulerMarkers();
        QLabel* first = form->FirstInd;
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 4)); // at its middle: no jump
        QCOMPARE(form->RulerDragOffset, 5);
        QVERIFY(form->RulerDragging);
        QCOMPARE(first->x(), 2);
        QTest::mouseMove(first, QPoint(5 + 28, 4));
        QCOMPARE(first->x(), 30);
        QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(5, 4));
        QVERIFY(!form->RulerDragging);
        // the other lines stay at 10 points
        QCOMPARE(indentsAt(form->RichEdit1, 0), (ParagraphIndents{21, -11, 0}));
        form->PlaceRulerMarkers();
        QCOMPARE(first->x(), 30);
        QCOMPARE(form->LeftInd->x(), 15);

        // A move with no marker pressed changes nothing.
        form->RulerItemMouseMove(first, 40);
        QCOMPARE(first->x(), 30);
    }

    void releasingInPlace() {
        // Pressed at its middle and let go: each marker stores what its place reads back as, and the
        // refresh that follows puts the markers where the stored indents say.
        setParagraphs({{0, 10, 2}, {4, 6, 2}});
        QTextCursor all(form->RichEdit1->document());
        all.select(QTextCursor::Document);
        form->RichEdit1->setTextCursor(all);
        form->PlaceRulerMarkers();
        QCOMPARE(form->RightInd->width(), 9);

        form->RulerItemMouseDown(form->LeftInd, 6);
        form->LeftIndMouseUp(form->LeftInd);
        form->PlaceRulerMarkers();
        QCOMPARE(form->LeftInd->x(), 16);
        // L + F was 10 in the first paragraph: now 11; the left indent goes to every paragraph
        QCOMPARE(indentsAt(form->RichEdit1, 0), (ParagraphIndents{0, 11, 2}));
        QCOMPARE(indentsAt(form->RichEdit1, 1), (ParagraphIndents{4, 11, 2}));

        form->RulerItemMouseDown(form->RightInd, 4);
        form->RightIndMouseUp(form->RightInd);
        form->PlaceRulerMarkers();
        QCOMPARE(indentsAt(form->RichEdit1, 0).right, 1);
        QCOMPARE(indentsAt(form->RichEdit1, 1).right, 1);

        form->RulerItemMouseDown(form->FirstInd, 5);
        form->FirstIndMouseUp(form->FirstInd);
        // the first-line indent 0 written to both; the left indent then read again against it
        // with the first marker's D: T((16 + 5 - 6) * 3/4) - 0 = 11
        QCOMPARE(indentsAt(form->RichEdit1, 0), (ParagraphIndents{0, 11, 1}));
        QCOMPARE(indentsAt(form->RichEdit1, 1), (ParagraphIndents{0, 11, 1}));
    }
};

QTEST_MAIN(TestRuler)
#include "tst_ruler.moc"
