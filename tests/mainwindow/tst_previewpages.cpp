// Preview pages with their footer, and the switch between the editing and the preview view.
#include "previewfixture.h"
#include "settings.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "flatbutton.h"
#include "rulerpanel.h"

#include <QFrame>

using namespace previewtest;
using print::PrintPreview;

// Builds forms through the fixture, fills their editors and clicks JvXPButton3, which enters the
// preview, then reads the recorded pages back as text pieces with positions. The preview tests
// compare page count, shown page, footer and body text, and which widgets are hidden. The zoom
// test works on a fresh form without entering the preview. The one state that outlives a form is
// the environment variable ZORLANT_MAKER_LINE, so a row must set it before it builds its form and
// cleanup() has to remove it.
class TestPreviewPages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row. Without it the percent-sign
    // row would leave its maker line in the process, and later tests would no longer run with the
    // built-in one.
    void cleanup() { qunsetenv("ZORLANT_MAKER_LINE"); }

    void emptyEditorGivesOnePageWithOnlyTheFooter() {
        auto form = makeForm();
        form->JvXPButton3->click();
        PrintPreview& preview = *form->PrintPreview;
        QCOMPARE(preview.PageCount(), 1);
        QCOMPARE(preview.ShownPage(), 1);
        const QList<pagetext::Piece> pieces = pagetext::read(preview.page(1));
        // Exactly one piece: an empty body must add no text of its own, not even an empty piece.
        QCOMPARE(pieces.size(), 1);
        QCOMPARE(pieces.first().text, expectedFooter(zorlant::Settings::makerLine(), 1));
    }

    // Each footer is the first thing on its page: drawn when the page opens, before its text.
    void footers_data() {
        QTest::addColumn<QString>("makerLine"); // empty: the built-in one
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::newRow("three pages, page 1") << QString() << 3 << 1;
        QTest::newRow("three pages, page 3") << QString() << 3 << 3;
        QTest::newRow("page 12") << QString() << 12 << 12;
        // The text would change if it went through printf-style formatting or a later arg() call:
        // %1 would be replaced and %% could shrink to %. The ı also checks the way through UTF-8.
        QTest::newRow("percent signs drawn unchanged") << QStringLiteral("%d %s %1 %% Yayın") << 2 << 2;
    }
    void footers() {
        QFETCH(QString, makerLine);
        QFETCH(int, pages);
        QFETCH(int, page);
        // An empty makerLine leaves the variable unset instead of setting it to an empty value, so
        // those rows run with the built-in line.
        if (!makerLine.isEmpty())
            qputenv("ZORLANT_MAKER_LINE", makerLine.toUtf8());
        auto form = makeForm();
        setPages(*form, pages);
        form->JvXPButton3->click();
        PrintPreview& preview = *form->PrintPreview;
        QCOMPARE(preview.PageCount(), pages);
        const QList<pagetext::Piece> pieces = pagetext::read(preview.page(page));
        // The footer plus at least one piece of body text; this also guards the first() calls
        // below.
        QVERIFY(pieces.size() >= 2);
        QCOMPARE(pieces.first().text, expectedFooter(zorlant::Settings::makerLine(), page));
        // The footer starts at the paper's left edge, not at the left margin of the body text.
        QCOMPARE(pieces.first().at.x(), 0.0);
        // Units are hundredths of a millimetre, so the band leaves out 20 mm at the top and
        // bottom. The footer lies in the bottom strip, which leaves the body alone: page 3 must
        // give exactly "Text of page 3", with nothing from its neighbours.
        QCOMPARE(pagetext::textsBetween(preview.page(page), 2000, preview.paperHeight() - 2000),
                 QStringList{QStringLiteral("Text of page %1").arg(page)});
    }

    void pagesCarryListsTablesAndFormatting() {
        auto form = makeForm();
        form->RichEdit1->setHtml(
            QStringLiteral("<p><b>Kalın</b> ve <i>eğik</i></p><ul><li>Madde bir</li></ul>"
                           "<table border=1><tr><td>Hücre A</td><td>Hücre B</td></tr></table>"));
        form->JvXPButton3->click();
        // 27713 is 29713 - 2000, the paper height at 96 pixels per inch less the bottom 20 mm.
        const QStringList body = pagetext::textsBetween(form->PrintPreview->page(1), 2000, 27713);
        // Formatting can split a line into several pieces, so the pieces are joined and searched;
        // their order and number do not matter here.
        for (const char* text : {"Kalın", "eğik", "Madde bir", "Hücre A", "Hücre B"})
            QVERIFY2(body.join('|').contains(QString::fromUtf8(text)), qPrintable(body.join('|')));
    }

    void enteringAndLeavingSwitchViews() {
        auto form = makeForm();
        const QList<QWidget*> editing{form->RichEdit1, form->ToolBar1, form->ListBox1};
        const QList<QWidget*> previewing{form->ToolBar2, form->PrintPreview, form->PageNavigator};
        form->JvXPButton3->click();
        // isHidden() tells whether the widget itself was hidden, so the checks hold even if the
        // window is not on screen. The ruler is checked on the way in only.
        for (QWidget* w : editing + QList<QWidget*>{form->Ruler})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        for (QWidget* w : previewing)
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        form->Button3->click();
        for (QWidget* w : editing)
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        for (QWidget* w : previewing)
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        QCOMPARE(form->PrintPreview->PageCount(), 1); // the pages stay until the next build
    }

    // A second entry rebuilds the same pages, shows page 1 again and leaves the paper size alone.
    void reenteringRebuildsWithoutConvertingAgain() {
        auto form = makeForm();
        setPages(*form, 3);
        form->JvXPButton3->click();
        PrintPreview& preview = *form->PrintPreview;
        const QSize paper(preview.paperWidth(), preview.paperHeight());
        QList<QStringList> first;
        // The range from 0 to 1e9 spans the whole page, so the footers with their page numbers are
        // compared as well.
        for (int n = 1; n <= 3; ++n)
            first << pagetext::textsBetween(preview.page(n), 0, 1e9);
        // Moves off page 1, so that finding page 1 shown after the second entry proves a reset.
        preview.SetShownPage(3);
        form->Button3->click();
        form->JvXPButton3->click();
        QCOMPARE(QSize(preview.paperWidth(), preview.paperHeight()), paper);
        QCOMPARE(preview.ShownPage(), 1);
        QCOMPARE(preview.PageCount(), 3);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(pagetext::textsBetween(preview.page(n), 0, 1e9), first.at(n - 1));
    }

    void hiddenZoomControls_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("zoom");
        QTest::newRow("page width") << 0 << int(PrintPreview::zsZoomToWidth);
        QTest::newRow("page height") << 1 << int(PrintPreview::zsZoomToHeight);
        QTest::newRow("whole page") << 2 << int(PrintPreview::zsZoomToFit);
        // Index -1 means no item is chosen. The expected value is the state a fresh form already
        // has, so the height and whole-page rows are the ones that prove the handler changes
        // anything.
        QTest::newRow("no item: unchanged") << -1 << int(PrintPreview::zsZoomToWidth);
    }
    void hiddenZoomControls() {
        QFETCH(int, item);
        auto form = makeForm();
        form->ZoomComboBox->setCurrentIndex(item);
        // Called directly, so the result does not depend on which signal of the box leads to the
        // handler.
        form->ZoomComboBoxChange(form->ZoomComboBox);
        QTEST(int(form->PrintPreview->zoomState()), "zoom");
        // The list must end up hidden by this handler alone, since the preview was not entered
        // here.
        form->Button4Click(form->Button4);
        QVERIFY(form->ListBox1->isHidden());
        QVERIFY(!form->Button4->isEnabled());
        QVERIFY(form->Button5->isEnabled());
    }
};

QTEST_MAIN(TestPreviewPages)
#include "tst_previewpages.moc"
