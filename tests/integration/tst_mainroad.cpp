// The main road as a user walks it, on the real window with the sample archives the build makes:
// start-up, the sections, reading an entry, formatting, saving and reopening a note, deleting it,
// and the page preview. Any box the program shows on this road fails the test.

#include "dialogs.h"
#include "flatbutton.h"
#include "form3.h"
#include "pagetext.h"
#include "printpreview.h"
#include "settings.h"
#include "zipmaster.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QtTest>

#include <memory>

using zorlant::DialogAnswer;
using zorlant::DialogRequest;
using zorlant::Dialogs;
using zorlant::TForm3;

namespace {

// Looks only at the direct children of the root frame, so a table nested in another table's cell
// is not listed. The pointers belong to the document and last only as long as its content does.
QList<QTextTable*> tablesOf(const QTextDocument& doc) {
    QList<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

// Goes through the grid row by row. A merged cell is returned by cellAt for every position it
// covers, so its text then appears more than once.
QStringList cellTexts(QTextTable* table) {
    QStringList texts;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            // Selects the whole cell, not just its first paragraph. In selectedText paragraph
            // breaks come as separator characters rather than newlines, so one cell stays one
            // string.
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            texts << cursor.selectedText().trimmed();
        }
    return texts;
}

// Whether some bold run of the document holds text.
bool hasBoldRun(const QTextDocument& doc, const QString& text) {
    // Walks every block, those inside table cells included. The text must lie within one run: if a
    // format change splits it, it is not found even when both halves are bold.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold && it.fragment().text().contains(text))
                return true;
    return false;
}

// Types text key by key, Turkish letters included (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget* widget, const QString& text) {
    // Each UTF-16 unit goes as its own key event, which is enough for Turkish letters. The widget
    // takes the character from the event's text, so the key code may stay unknown.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown,
                            QString(ch), Qt::NoModifier);
}

QStringList listItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Reading the text back from a page replays its table borders onto a device that only notes text.
QtMessageHandler defaultHandler = nullptr;
// Drops only the drawPath messages; everything else is passed to the handler that initTestCase
// found in place, so other warnings still reach the test log.
void quietPageReplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("QPaintEngine::drawPath")))
        defaultHandler(type, context, message);
}

} // namespace

// Every test function, and every data row, gets its own temporary folder and window from init. The
// responder set once in initTestCase notes each box it does not expect, and cleanup fails the test
// if any was noted.
class TestMainRoad : public QObject {
    Q_OBJECT

    QDir samples;
    // One subfolder per archive, holding the RTF documents it was built from. Expected list
    // contents are read from here, so adding a sample needs no change to the tests.
    QDir sources;
    // The current directory while a test runs, filled with copies of the archives. Saving and
    // deleting notes therefore never touches the samples themselves.
    std::unique_ptr<QTemporaryDir> folder;
    QString previousDir;
    std::unique_ptr<TForm3> form;
    QStringList unexpected; // boxes shown on the road
    QString printTo;        // when set, the printer set-up dialog is answered OK, printing to this file

    // The documents of one sample archive, by the names of their sources.
    QStringList sampleNames(const QString& archive) const {
        // Only the last suffix is cut, so "a.b.rtf" gives "a.b". A missing folder gives an empty
        // list, not a failure; callers that depend on content check for that.
        QStringList names;
        for (const QFileInfo& f :
             QDir(sources.filePath(archive)).entryInfoList({QStringLiteral("*.rtf")}, QDir::Files))
            names << f.completeBaseName();
        // The result is compared with the list box row by row, so this order is part of what the
        // tests expect of the window.
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    // The name must match exactly one row. A failed check here returns from this helper only: the
    // failure is recorded, but the calling test goes on.
    void clickEntry(const QString& name) {
        const QList<QListWidgetItem*> found = form->ListBox1->findItems(name, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(name));
        // The click position is in viewport coordinates. A row that is scrolled out of sight has
        // its rectangle outside the viewport, and the click would miss it.
        form->ListBox1->scrollToItem(found.first());
        const QPoint at = form->ListBox1->visualItemRect(found.first()).center();
        QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(form->ListBox1->currentItem(), found.first());
    }

    // Opens the financial statements and shows their balance sheet, which runs over several pages.
    void openBalanceSheet() {
        QTest::mouseClick(form->JvXPButton6, Qt::LeftButton);
        clickEntry(QStringLiteral("02-Bilanço Aktif"));
    }

private slots:
    void initTestCase() {
        samples.setPath(qEnvironmentVariable("ZORLANT_SAMPLES"));
        sources.setPath(qEnvironmentVariable("ZORLANT_SAMPLE_SOURCES"));
        // Checked first because a failure in initTestCase makes QTest skip all the test functions,
        // instead of each one failing on missing archives.
        QVERIFY(samples.exists(QStringLiteral("yardim.pxo")));
        QApplication::setApplicationDisplayName(QStringLiteral("Zorlant"));
        previousDir = QDir::currentPath();
        defaultHandler = qInstallMessageHandler(quietPageReplay);
        Dialogs::setResponder([this](const DialogRequest& r) {
            // The printer dialog is accepted only while a test has set printTo; at other times it
            // counts as unexpected like any other box. The output file is set before the answer,
            // so the job goes there.
            if (!printTo.isEmpty() && r.id == QLatin1String("PrinterSetupDialog")) {
                form->PrintPreview->printer()->setOutputFileName(printTo);
                return DialogAnswer{QDialog::Accepted, {}};
            }
            // The box is noted and given a default answer, which lets the test run on to cleanup,
            // where the notes are reported together.
            unexpected << r.title + QStringLiteral(": ") + r.text + r.id;
            return DialogAnswer{};
        });
    }

    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        for (const QString& name : samples.entryList({QStringLiteral("*.pxo")}, QDir::Files))
            QVERIFY(QFile::copy(samples.filePath(name), folder->filePath(name)));
        // The window names its archives without a path, as in "yardim.pxo", so the folder must be
        // current before the form is made.
        QVERIFY(QDir::setCurrent(folder->path()));
        // No configuration file: the built-in password and texts.
        qputenv("ZORLANT_CONFIG", folder->filePath(QStringLiteral("missing.conf")).toUtf8());
        // Temporary files of a save land in the test's folder too, which is what lets
        // saveReopenAndDeleteNote look for leftovers there.
        qputenv("TMPDIR", folder->path().toUtf8());
        // A count that keeps the web panes away.
        QFile counter(QCoreApplication::applicationDirPath() + QStringLiteral("/detaz.pxo"));
        // This file lies beside the test program, not in the temporary folder, so it outlives a
        // test. Truncating it before each one gives every window the same starting count.
        QVERIFY(counter.open(QIODevice::WriteOnly | QIODevice::Truncate));
        counter.write("[RaN]\r\nAdi=1\r\n");
        counter.close();
        // Cleared before the form is built, so that boxes shown during start-up count against the
        // test.
        unexpected.clear();
        printTo.clear();

        form = std::make_unique<TForm3>();
        form->resize(998, 650);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        // The order matters: the window goes while its files still exist, then the directory is
        // left, then it is removed. The check comes last because a failing QVERIFY2 returns at
        // once and would skip the tidying; it also covers boxes shown on closing.
        form.reset();
        QDir::setCurrent(previousDir);
        folder.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }

    void startShowsConceptsAndStartDocument() {
        QCOMPARE(listItems(form->ListBox1), sampleNames(QStringLiteral("qztkp")));
        QVERIFY(form->ListBox1->selectedItems().isEmpty());
        QVERIFY2(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Zorlant - Program Hakları")),
                 qPrintable(form->RichEdit1->toPlainText().left(80)));
        QCOMPARE(form->statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        QCOMPARE(form->StaticText1->text(), QStringLiteral(" KAVRAMLARI "));
        // The list shows the concepts, yet the archive component is left on the help archive: the
        // two need not agree after start-up.
        QCOMPARE(form->ZipMaster1->zipFileName(), QStringLiteral("yardim.pxo"));
        QCOMPARE(form->windowTitle(), QStringLiteral("ab"));
        QVERIFY(form->RichEdit1->isVisible());
        QVERIFY(!form->PrintPreview->isVisible());
        QVERIFY(!form->ToolBar2->isVisible());
        QVERIFY(!form->PageNavigator->isVisible());
    }

    void sectionButtonsListTheirArchives_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("deletable");
        // QTest turns these char literals into QString as UTF-8, so the Turkish letters survive.
        // The button column holds object names, the archive column names both the archive and its
        // source folder.
        QTest::newRow("statements") << "JvXPButton6"
                                    << "qzmtb"
                                    << "VELKUR SİSTEMİ MALİ TABLOLARI" << false;
        QTest::newRow("chart of accounts") << "JvXPButton5"
                                           << "qzhp"
                                           << "TEKDÜZEN HESAP PLANI" << false;
        QTest::newRow("concepts") << "JvXPButton7"
                                  << "qztkp"
                                  << "VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI" << false;
        QTest::newRow("my files") << "JvXPButton4"
                                  << "benim"
                                  << "BENİM DOSYALARIM" << true;
        QTest::newRow("help") << "JvXPButton1"
                              << "yardim"
                              << "YARDIM DOSYALARI" << false;
    }
    void sectionButtonsListTheirArchives() {
        QFETCH(QString, button);
        QFETCH(QString, archive);
        QFETCH(QString, status);
        QFETCH(bool, deletable);
        auto* b = form->findChild<zorlant::FlatButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        const QStringList expected = sampleNames(archive);
        // Without this, a missing source folder would match an empty list and the loop below would
        // check nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(listItems(form->ListBox1), expected);
        QCOMPARE(form->statusPanelText(1), status);
        QCOMPARE(form->Button6->isEnabled(), deletable);
        QVERIFY(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Zorlant - Program Hakları")));

        // Every entry of the section opens, and none of them comes up empty.
        for (const QString& name : expected) {
            clickEntry(name);
            // An empty document already has a character count of 1, for its final paragraph mark,
            // so the limit has to lie above that.
            QVERIFY2(form->RichEdit1->document()->characterCount() > 20, qPrintable(name));
        }
    }

    // The entries of the statements and the chart come as tables, their Turkish letters intact.
    void entriesShowTables_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("balance sheet")
            << "JvXPButton6"
            << "02-Bilanço Aktif" << QStringList{"Kasa", "Alınan Çekler", "Şüpheli Ticari Alacaklar"};
        QTest::newRow("current assets accounts")
            << "JvXPButton5"
            << "01-Dönen Varlıklar" << QStringList{"Kasa", "Alınan Çekler", "Borç"};
    }
    void entriesShowTables() {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(QStringList, cells);
        QTest::mouseClick(form->findChild<zorlant::FlatButton*>(button), Qt::LeftButton);
        clickEntry(entry);
        QStringList all;
        for (QTextTable* t : tablesOf(*form->RichEdit1->document()))
            all += cellTexts(t);
        QVERIFY(!all.isEmpty());
        // Whole cells are compared, so "Kasa" is not satisfied by a longer text that merely
        // contains it.
        for (const QString& cell : cells)
            QVERIFY2(all.contains(cell), qPrintable(cell));
    }

    // After an entry click the size box and the chosen face are the editor's default attributes.
    void clickAppliesSizeAndFaceBoxes() {
        const int face = form->FontName->findText(QFont().defaultFamily());
        QVERIFY(form->FontName->count() > 0);
        // findText gives -1 when the default family is not in the box; the first face is taken
        // then, so the test does not depend on the installed fonts.
        form->FontName->setCurrentIndex(face >= 0 ? face : 0);
        const QString chosen = form->FontName->currentText();
        form->FontSize->setText(QStringLiteral("14"));
        openBalanceSheet();
        QVERIFY(!form->RichEdit1->textCursor().hasSelection());
        const QFont defaults = form->RichEdit1->document()->defaultFont();
        QCOMPARE(defaults.pointSize(), 14);
        QCOMPARE(defaults.family(), chosen);
    }

    // A note made from a reference text: stored under its typed name in "Dosyalarım", reopened with
    // its bold text and its tables, then deleted.
    void saveReopenAndDeleteNote() {
        openBalanceSheet();
        form->RichEdit1->setFocus();
        form->RichEdit1->moveCursor(QTextCursor::Start);
        // The heading is bold: the first Ctrl+B turns bold off, the second on again.
        QTest::keyClick(form->RichEdit1, Qt::Key_B, Qt::ControlModifier);
        typeText(form->RichEdit1, QStringLiteral("düz "));
        QTest::keyClick(form->RichEdit1, Qt::Key_B, Qt::ControlModifier);
        typeText(form->RichEdit1, QStringLiteral("ÖNEMLİ NOT "));
        QTest::keyClick(form->RichEdit1, Qt::Key_I, Qt::ControlModifier);
        typeText(form->RichEdit1, QStringLiteral("eğik"));
        QVERIFY(hasBoldRun(*form->RichEdit1->document(), QStringLiteral("ÖNEMLİ NOT")));

        QTest::mouseClick(form->Edit1, Qt::LeftButton);
        // The click selects the whole prompt, so the typed name replaces it instead of being
        // inserted into it.
        QCOMPARE(form->Edit1->selectedText(), QStringLiteral("Saklanacak dosya adını buraya giriniz"));
        const QString name = QStringLiteral("Bilanço notum Ğş");
        typeText(form->Edit1, name);
        QTest::mouseClick(form->ToolButton3, Qt::LeftButton);

        QCOMPARE(form->windowTitle(), QStringLiteral("VELKUR EĞİTİM PROGRAMI"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("Saklanacak dosya adını buraya giriniz"));
        QCOMPARE(form->statusPanelText(1), QStringLiteral("BENİM DOSYALARIM"));
        QVERIFY(form->Button6->isEnabled());
        QVERIFY2(listItems(form->ListBox1).contains(name), qPrintable(listItems(form->ListBox1).join('|')));
        // Exactly one more than the samples: the note was added, and no existing entry was
        // replaced or lost.
        QCOMPARE(form->ListBox1->count(), sampleNames(QStringLiteral("benim")).size() + 1);
        QVERIFY(
            QDir(folder->path()).entryList({QStringLiteral("zorlant-save-*")}, QDir::AllEntries).isEmpty());

        clickEntry(name);
        QTextDocument* note = form->RichEdit1->document();
        // The typing began at the very start, so "düz ", "ÖNEMLİ NOT " and "eğik" run straight
        // into the heading "Bilanço Aktif" with no space between.
        QVERIFY2(note->toPlainText().startsWith(QStringLiteral("düz ÖNEMLİ NOT eğikBilanço Aktif")),
                 qPrintable(note->toPlainText().left(60)));
        QVERIFY(hasBoldRun(*note, QStringLiteral("ÖNEMLİ NOT")));
        QVERIFY(!hasBoldRun(*note, QStringLiteral("düz")));
        QStringList cells;
        for (QTextTable* t : tablesOf(*note))
            cells += cellTexts(t);
        QVERIFY(cells.contains(QStringLiteral("Alınan Çekler")));
        QVERIFY(cells.contains(QStringLiteral("Şüpheli Ticari Alacaklar")));

        // Deletes the entry that clickEntry selected above; the list must then equal the samples
        // again.
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        QCOMPARE(listItems(form->ListBox1), sampleNames(QStringLiteral("benim")));
        QCOMPARE(form->Edit1->text(), QStringLiteral("Dosya silindi"));
        QVERIFY(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Zorlant - Program Hakları")));
    }

    // The prompt and the face box show their text from the start, where a user reads it: at start-up,
    // and the prompt again after a save.
    void promptAndFaceShowTheirBeginning() {
        QCOMPARE(form->FontName->currentText(), QStringLiteral("Times New Roman Tur"));
        QCOMPARE(form->FontName->lineEdit()->cursorPosition(), 0);
        QCOMPARE(form->Edit1->cursorPosition(), 0);
        // setText leaves the cursor at the end, so the final check passes only if the save itself
        // brings it back to 0.
        form->Edit1->setText(QStringLiteral("Kısa not"));
        form->ToolButton3->click();
        QCOMPARE(form->Edit1->text(), QStringLiteral("Saklanacak dosya adını buraya giriniz"));
        QCOMPARE(form->Edit1->cursorPosition(), 0);
    }

    void previewPagesTabsAndBack() {
        openBalanceSheet();
        QTest::mouseClick(form->JvXPButton3, Qt::LeftButton);
        print::PrintPreview& preview = *form->PrintPreview;
        QVERIFY(preview.isVisible());
        QVERIFY(form->ToolBar2->isVisible());
        QVERIFY(form->PageNavigator->isVisible());
        QVERIFY(!form->RichEdit1->isVisible());
        QVERIFY(!form->ListBox1->isVisible());
        const int pages = preview.PageCount();
        // The steps below click the second tab, so one page would not do.
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
        QCOMPARE(form->PageNavigator->count(), pages);
        QCOMPARE(form->PageNavigator->currentIndex(), 0);
        // Pages count from 1 and tabs from 0: page n belongs to tab n - 1.
        QCOMPARE(preview.ShownPage(), 1);

        QStringList body;
        for (int n = 1; n <= pages; ++n) {
            QCOMPARE(form->PageNavigator->tabText(n - 1), QString::number(n));
            const QList<pagetext::Piece> pieces = pagetext::read(preview.page(n));
            QVERIFY(!pieces.isEmpty());
            QCOMPARE(pieces.first().text, QStringLiteral("     ") + zorlant::Settings::makerLine() +
                                              QStringLiteral("       Sayfa ") + QString::number(n));
            // Only text inside this band is gathered, so the search below cannot be satisfied by
            // words placed nearer the top or bottom edge.
            body += pagetext::textsBetween(preview.page(n), 2000, preview.paperHeight() - 2000);
        }
        // The text reaches the pages with its table, and nothing strays into the margins.
        const QString all = body.join(QLatin1Char('|'));
        for (const char* text : {"Bilanço Aktif", "Alınan Çekler", "Şüpheli Ticari Alacaklar"})
            QVERIFY2(all.contains(QString::fromUtf8(text)), text);

        // Paging through the tab strip.
        QTest::mouseClick(form->PageNavigator, Qt::LeftButton, {},
                          form->PageNavigator->tabRect(pages - 1).center());
        QCOMPARE(preview.ShownPage(), pages);
        QCOMPARE(form->PageNavigator->currentIndex(), pages - 1);
        QTest::mouseClick(form->PageNavigator, Qt::LeftButton, {}, form->PageNavigator->tabRect(1).center());
        QCOMPARE(preview.ShownPage(), 2);

        // Printing sends every page, at the preview's paper size.
        form->PrintPreview->setPrinterSource([] {
            // The list comes from the test, so whether Button1 is enabled does not depend on the
            // printers of the machine.
            return print::PrinterList{{QStringLiteral("Test")}, QStringLiteral("Test")};
        });
        // Must be set before the click, since the responder reads it when the dialog opens. The
        // .pdf ending makes QPrinter write PDF.
        printTo = folder->filePath(QStringLiteral("printed.pdf"));
        QVERIFY(form->Button1->isEnabled());
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QFile printed(printTo);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray pdf = printed.readAll();
        // A plain search for "/Type /Page" would also count the "/Type /Pages" tree nodes.
        // Requiring a delimiter after the word leaves those out, and each page object matches just
        // one of the four forms.
        QCOMPARE(int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
                     pdf.count("/Type /Page>")),
                 pages);
        QCOMPARE(preview.previewState(), print::PrintPreview::State::Idle);
        QVERIFY(form->Button1->isEnabled());

        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QVERIFY(form->RichEdit1->isVisible());
        QVERIFY(form->ListBox1->isVisible());
        QVERIFY(form->ToolBar1->isVisible());
        QVERIFY(!preview.isVisible());
        QVERIFY(!form->PageNavigator->isVisible());
        QVERIFY(!form->ToolBar2->isVisible());
        // Coming back keeps the entry that was open; the start document does not replace it.
        QVERIFY(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Bilanço Aktif")));
    }
};

// Supplies main with a QApplication. The moc file is included after it because the Q_OBJECT class
// is defined in this source file, not in a header.
QTEST_MAIN(TestMainRoad)
#include "tst_mainroad.moc"
