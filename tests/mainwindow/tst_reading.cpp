// Reading a document: entry clicks, keys and the start document, driven through the window.
#include "flatbutton.h"
#include "form3.h"
#include "zipfolder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace zorlant;
using namespace testsupport;

namespace {

// Opens TForm3 over archives written by the test and picks list entries by mouse, by key or by
// calling the click handler. A pick extracts the entry from the section's archive into RichEdit1
// and puts its name into Edit3; opening a section shows the start document from the help archive
// instead. Tests therefore write the help archive before they create the form, and can tell from
// ZipMaster1's file name which archive was used last. DialogLog records the message and password
// boxes, so an empty log means that nothing was reported.
const QByteArray StartText = "Program Haklari";

// Writes a help archive whose single entry is the start document. Its name has a Turkish letter
// while its text is plain ASCII, so tests can compare the text through fromLatin1().
bool makeHelp(ZipFolder& fx) {
    return fx.makeZip(HelpArchive, {{QStringLiteral("00-Program Hakları"), rtf(StartText)}});
}

// The personal section over "Alfa", "beta", "Gama" (and whatever extra holds), window shown so the
// list lays out its items for the mouse.
struct Reader {
    // Members are destroyed in reverse order, so the form goes first, while the log and the
    // archive folder still exist.
    ZipFolder fx;
    DialogLog log;
    std::unique_ptr<TForm3> form;
    // Returns false on failure instead of using QVERIFY, which would only leave this function and
    // let the test run on. Callers wrap the call in QVERIFY.
    bool open(const QList<Entry>& extra = {}) {
        if (!makeHelp(fx))
            return false;
        // Written out of order on purpose: the list sorts without regard to case, so the rows are
        // 0 "Alfa", 1 "beta", 2 "Gama". A case-sensitive sort would put "beta" last.
        QList<Entry> entries{
            {"beta", rtf("ikinci belge")}, {"Alfa", rtf("birinci belge")}, {"Gama", rtf("ucuncu")}};
        // Extra entries shift the rows by their sorted place: "duz" becomes row 2 and moves "Gama"
        // to 3, while "ikili" comes last as row 3.
        entries += extra;
        if (!fx.makeZip(PersonalArchive, entries))
            return false;
        form = std::make_unique<TForm3>(TForm3::Options{false});
        form->resize(998, 650);
        form->show();
        form->SpeedButton6Click();
        // Lets pending show and layout events run, so that visualItemRect() gives usable positions
        // for the mouse.
        QCoreApplication::processEvents();
        // Drops whatever opening the window and the section recorded; each test then sees only the
        // dialogs of its own steps.
        log.clear();
        return true;
    }
    QListWidget* list() const { return form->ListBox1; }
    QString text() const { return form->RichEdit1->toPlainText(); }
    // Clicks the middle of the row's rectangle. The event goes to the viewport because item
    // rectangles are in viewport coordinates. The row must exist in the list.
    void press(int row, Qt::KeyboardModifiers modifiers = {}) {
        QListWidgetItem* item = list()->item(row);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers,
                          list()->visualItemRect(item).center());
    }
    // Walks the rows from top to bottom, so the result is in ascending order and can be compared
    // with a fixed list, whatever order the rows were selected in.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->isSelected())
                rows << i;
        return rows;
    }
};

} // namespace

class TestReading : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Zorlant")); }

    void clickShowsEntryAndTakesArchiveFromEdit2() {
        Reader r;
        QVERIFY(r.open());
        // Opening a section shows the start document, not the first entry, so the text after the
        // click must come from the click.
        QCOMPARE(r.text(), QString::fromLatin1(StartText));
        r.press(1); // "beta"
        QCOMPARE(r.text(), QStringLiteral("ikinci belge"));
        QCOMPARE(r.form->Edit3->text(), QStringLiteral("beta"));
        // The start document left the help archive open; the click has to switch to the section's
        // archive before extracting.
        QCOMPARE(r.form->ZipMaster1->zipFileName(), PersonalArchive);
        QCOMPARE(r.selectedRows(), QList<int>{1});
        QCOMPARE(r.log.texts(), QStringList{});
    }

    // Which entry is shown follows the focus, not the selection.
    void modifiersAndKeysShowTheFocusedEntry() {
        Reader r;
        QVERIFY(r.open());
        r.press(0);
        // Shift extends the selection from row 0 to row 2 and moves the focus to row 2, so three
        // entries are selected but "Gama" is shown.
        r.press(2, Qt::ShiftModifier);
        QCOMPARE(r.selectedRows(), (QList<int>{0, 1, 2}));
        QCOMPARE(r.text(), QStringLiteral("ucuncu"));
        // Ctrl+click on a selected entry deselects it and still shows it.
        r.press(1, Qt::ControlModifier);
        QCOMPARE(r.selectedRows(), (QList<int>{0, 2}));
        QCOMPARE(r.list()->currentRow(), 1);
        QCOMPARE(r.text(), QStringLiteral("ikinci belge"));
        QCOMPARE(r.form->Edit3->text(), QStringLiteral("beta"));
        // A key that moves the focus shows the entry it lands on.
        r.press(0);
        QTest::keyClick(r.list(), Qt::Key_Down);
        QCOMPARE(r.list()->currentRow(), 1);
        QCOMPARE(r.text(), QStringLiteral("ikinci belge"));
        // From row 1 to the last row, 2, which holds "Gama".
        QTest::keyClick(r.list(), Qt::Key_End);
        QCOMPARE(r.text(), QStringLiteral("ucuncu"));
    }

    // Only the left button clicks an entry: another button must not throw away the editor's text.
    void otherButtonsAreNoEntryClick_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("right button") << int(Qt::RightButton);
        QTest::newRow("middle button") << int(Qt::MiddleButton);
    }
    void otherButtonsAreNoEntryClick() {
        QFETCH(int, button);
        Reader r;
        QVERIFY(r.open());
        r.press(0); // "Alfa"
        // Typed text serves as a marker: an entry click would replace it with the entry's
        // document.
        r.form->RichEdit1->setPlainText(QStringLiteral("yazilan metin"));
        // Row 2 is neither current nor selected, so a press wrongly taken as a click would show in
        // the text, Edit3, the selection and the current row.
        const QPoint at = r.list()->visualItemRect(r.list()->item(2)).center();
        QTest::mousePress(r.list()->viewport(), Qt::MouseButton(button), {}, at);
        QTest::mouseRelease(r.list()->viewport(), Qt::MouseButton(button), {}, at);
        QCOMPARE(r.text(), QStringLiteral("yazilan metin"));
        QCOMPARE(r.form->Edit3->text(), QStringLiteral("Alfa"));
        QCOMPARE(r.selectedRows(), QList<int>{0});
        QCOMPARE(r.list()->currentRow(), 0);
        // The context request that the right button makes still opens the window's context menu.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, r.list()->viewport()->mapToGlobal(at));
        // Sent explicitly, so the test does not depend on the platform making a context request
        // from the simulated press.
        QApplication::sendEvent(r.list()->viewport(), &request);
        // The menu is already visible when sendEvent() returns, so it is opened without waiting
        // for a choice. A blocking menu would hang the test here.
        QVERIFY(r.form->PopupMenu1->isVisible());
        r.form->PopupMenu1->hide();
        QCOMPARE(r.text(), QStringLiteral("yazilan metin"));
    }

    void typeAheadSelectsMatchAndBackspaceLeavesFirstUnselected() {
        Reader r;
        QVERIFY(r.open());
        r.list()->setFocus();
        // A lower-case letter finds "Gama", so the match ignores case.
        QTest::keyClick(r.list(), 'g');
        QCOMPARE(r.list()->currentRow(), 2);
        QCOMPARE(r.selectedRows(), QList<int>{2});
        QCOMPARE(r.text(), QStringLiteral("ucuncu"));
        // Backspace with no letter left: the first entry is current, shown, and not selected.
        QTest::keyClick(r.list(), Qt::Key_Backspace);
        QCOMPARE(r.list()->currentRow(), 0);
        QVERIFY(!r.list()->item(0)->isSelected());
        QCOMPARE(r.text(), QStringLiteral("birinci belge"));
        // No match: the selection stays, and the current entry is shown again.
        r.press(1);
        r.form->RichEdit1->setPlainText(QStringLiteral("yazılan"));
        // No entry starts with z. Unlike a navigation key that moves nothing, a letter without a
        // match still runs the click for the current entry, so the typed text is replaced.
        QTest::keyClick(r.list(), 'z');
        QCOMPARE(r.list()->currentRow(), 1);
        QCOMPARE(r.text(), QStringLiteral("ikinci belge"));
    }

    // The type-ahead prefix matches by the Turkish case rule: I with ı, İ with i.
    void typeAheadPairsTurkishCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the entry current after the last letter
        QTest::newRow("i finds İzmir") << u"i"_qs << u"İzmir"_qs;
        QTest::newRow("ı finds Işık") << u"ı"_qs << u"Işık"_qs;
        QTest::newRow("I finds Işık") << u"I"_qs << u"Işık"_qs;
        QTest::newRow("İ finds İzmir") << u"İ"_qs << u"İzmir"_qs;
        QTest::newRow("ış finds Işık") << u"ış"_qs << u"Işık"_qs;
        QTest::newRow("İZ finds İzmir") << u"İZ"_qs << u"İzmir"_qs;
        // After "i" found İzmir, "is" finds nothing (Işık is no match) and İzmir stays current.
        QTest::newRow("is does not reach Işık") << u"is"_qs << u"İzmir"_qs;
        // ı first finds Işık; z then makes the prefix "ız", which matches nothing, so Işık stays
        // current. This mirrors the row above with the two entries swapped.
        QTest::newRow("ız does not reach İzmir") << u"ız"_qs << u"Işık"_qs;
        QTest::newRow("ZEY finds Zeytin") << u"ZEY"_qs << u"Zeytin"_qs;
    }
    void typeAheadPairsTurkishCase() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QVERIFY(fx.makeZip(
            ChartArchive,
            {{u"Zeytin"_qs, rtf("zeytin")}, {u"İzmir"_qs, rtf("izmir")}, {u"Işık"_qs, rtf("isik")}}));
        TForm3 form(TForm3::Options{false});
        form.Kooperatifler1Click();
        QCOMPARE(form.ListBox1->count(), 3);
        form.ListBox1->setFocus();
        // Each letter goes in as the event's text with an unknown key code, since letters such as
        // ş and İ have no key of their own on many layouts. The list has to read the text, not the
        // key.
        for (const QChar letter : typed) // well under half a second apart: one prefix
            QTest::sendKeyEvent(QTest::Click, form.ListBox1, Qt::Key_unknown, QString(letter), {});
        const QListWidgetItem* current = form.ListBox1->currentItem();
        // With no current item an empty string is compared, so a failed search is reported as a
        // mismatch instead of crashing on a null pointer.
        QCOMPARE(current ? current->text() : QString(), shown);
        // The contents are keyed by entry name, so the check also proves that the entry found was
        // loaded and not merely made current.
        const QHash<QString, QString> contents{
            {u"Zeytin"_qs, u"zeytin"_qs}, {u"İzmir"_qs, u"izmir"_qs}, {u"Işık"_qs, u"isik"_qs}};
        QCOMPARE(form.RichEdit1->toPlainText(), contents.value(shown));
        QCOMPARE(log.texts(), QStringList{});
    }

    // A navigation key runs the entry click only when it moved the current entry; one that leaves
    // it in place keeps what the user typed into the editor.
    void onlyKeysThatMoveTheCurrentEntryClick_data() {
        QTest::addColumn<int>("start"); // the entry clicked first; -1: an empty list
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after"); // the current entry after the key
        QTest::newRow("Up on the first entry") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("Home on the first entry") << 0 << int(Qt::Key_Home) << 0;
        QTest::newRow("PageUp on the first entry") << 0 << int(Qt::Key_PageUp) << 0;
        QTest::newRow("Left in the one-column list") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("Right in the one-column list") << 1 << int(Qt::Key_Right) << 1;
        QTest::newRow("Down on the last entry") << 2 << int(Qt::Key_Down) << 2;
        QTest::newRow("End on the last entry") << 2 << int(Qt::Key_End) << 2;
        QTest::newRow("PageDown on the last entry") << 2 << int(Qt::Key_PageDown) << 2;
        // An empty list has current row -1 before and after the key, so this counts as not moved.
        QTest::newRow("Down in an empty list") << -1 << int(Qt::Key_Down) << -1;
        QTest::newRow("End in an empty list") << -1 << int(Qt::Key_End) << -1;
        QTest::newRow("Down from the first entry moves") << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("Up from the last entry moves") << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("End from the first entry moves") << 0 << int(Qt::Key_End) << 2;
        QTest::newRow("Home from the last entry moves") << 2 << int(Qt::Key_Home) << 0;
    }
    void onlyKeysThatMoveTheCurrentEntryClick() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, after);
        Reader r;
        QVERIFY(r.open());
        if (start < 0) {
            // Removing the archive and reopening the section gives an empty list without a second
            // kind of setup.
            QVERIFY(QFile::remove(PersonalArchive));
            r.form->SpeedButton6Click();
            QCOMPARE(r.list()->count(), 0);
        } else {
            r.press(start);
        }
        // Read before the key is sent, as the value to compare with when the key moves nothing.
        const QString edit3 = r.form->Edit3->text();
        r.form->RichEdit1->setPlainText(QStringLiteral("yazılan metin"));
        r.list()->setFocus();
        QTest::keyClick(r.list(), Qt::Key(key));
        QCOMPARE(r.list()->currentRow(), after);
        // In list order, so the current row is also the index. End from row 0 gives after = 2,
        // hence the text "ucuncu" and "Gama" in Edit3.
        const QStringList contents{"birinci belge", "ikinci belge", "ucuncu"};
        // Equal rows mean that no click ran: both the typed text and Edit3 must be as they were.
        // This branch also covers the empty list, where both are -1.
        if (after == start) {
            QCOMPARE(r.text(), QStringLiteral("yazılan metin"));
            QCOMPARE(r.form->Edit3->text(), edit3);
        } else {
            QCOMPARE(r.text(), contents.at(after));
            QCOMPARE(r.form->Edit3->text(), r.list()->item(after)->text());
        }
        QCOMPARE(r.log.texts(), QStringList{});
    }

    void backspaceInEmptyListOnlyEmptiesEditor() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        TForm3 form(TForm3::Options{false});
        form.SpeedButton6Click(); // no personal archive: empty list
        QCOMPARE(form.ListBox1->count(), 0);
        const QString edit3 = form.Edit3->text();
        // The start document is in the editor at this point, so an empty text afterwards shows
        // that the key cleared it.
        QTest::keyClick(form.ListBox1, Qt::Key_Backspace);
        QCOMPARE(form.RichEdit1->toPlainText(), QString());
        QCOMPARE(form.Edit3->text(), edit3);
        // Still the help archive: with no entry to show, the personal archive is not opened for
        // extraction.
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(log.texts(), QStringList{});
    }

    void caseTwinsShowTheFirstInTheArchive() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        // The two names differ only in case. Entries are looked up by name without regard to case
        // and the first one in the archive wins, so the second document is not reached from either
        // row.
        QVERIFY(fx.makeZip(ChartArchive, {{"kasa", rtf("ilk kasa")}, {"Kasa", rtf("ikinci kasa")}}));
        TForm3 form(TForm3::Options{false});
        form.Kooperatifler1Click();
        QCOMPARE(form.ListBox1->count(), 2);
        for (int row : {0, 1}) {
            // setCurrentRow() only moves the selection; the handler below has to be called to load
            // the entry.
            form.ListBox1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            form.ListBox1Click(form.ListBox1);
            QCOMPARE(form.RichEdit1->toPlainText(), QStringLiteral("ilk kasa"));
        }
    }

    void plainTextEntryIsShownAsPlainText() {
        Reader r;
        QVERIFY(r.open({{"duz", "Duz metin, RTF degil.\nIkinci satir."}}));
        r.form->ListBox1->setCurrentRow(2, QItemSelectionModel::ClearAndSelect); // "duz"
        r.form->ListBox1Click();
        // Text without an RTF header is taken literally, and its line break must survive loading.
        QCOMPARE(r.text(), QStringLiteral("Duz metin, RTF degil.\nIkinci satir."));
    }

    // Bytes that are neither rich nor plain text end the click in the error box, before Edit3.
    void unreadableEntryFailsToLoad() {
        Reader r;
        // The length is passed because the data contains zero bytes, at which the array would
        // otherwise end. It is 4 bytes, two zeros and the 10 characters of "ikili veri", 16 in
        // all.
        QVERIFY(r.open({{"ikili", QByteArray("PK\x03\x04\0\0ikili veri", 16)}}));
        const QString edit3 = r.form->Edit3->text();
        r.press(3); // "ikili"
        QCOMPARE(r.log.requests.size(), 1);
        QCOMPARE(r.log.requests.first().kind, DialogRequest::Kind::Error);
        QCOMPARE(r.log.texts(), QStringList{"Failed to Load Stream."});
        QCOMPARE(r.text(), QString());
        // The failed load ends the click before the name is written, so Edit3 keeps its earlier
        // value although another row is current.
        QCOMPARE(r.form->Edit3->text(), edit3);
        // A failed load must not block the next one.
        r.press(0);
        QCOMPARE(r.text(), QStringLiteral("birinci belge"));
    }

    // The loaded document keeps the editor's default attributes (the start document applies no
    // font boxes afterwards), and it starts with no edits.
    void loadKeepsEditorDefaultFontUnmodified() {
        Reader r;
        QVERIFY(r.open());
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(13);
        r.form->RichEdit1->document()->setDefaultFont(font);
        // Marked as modified first, so that the cleared flag at the end is proof of the load and
        // not just the initial state.
        r.form->RichEdit1->document()->setModified(true);
        r.form->ShowStartDocument();
        QCOMPARE(r.text(), QString::fromLatin1(StartText));
        QCOMPARE(r.form->RichEdit1->document()->defaultFont().family(), font.family());
        QCOMPARE(r.form->RichEdit1->document()->defaultFont().pointSize(), 13);
        QVERIFY(!r.form->RichEdit1->document()->isModified());
    }

    void entryRemovedAfterListingLeavesEditorEmpty() {
        Reader r;
        QVERIFY(r.open());
        // The zip program deletes the entry behind the form's back, so row 1 still lists a name
        // that the archive no longer has.
        QVERIFY(r.fx.run("zip", {"-q", "-d", PersonalArchive, "beta"}));
        r.press(1);
        QCOMPARE(r.text(), QString());
        // A missing entry is no error: the editor is emptied and no box appears, unlike a missing
        // archive.
        QCOMPARE(r.log.texts(), QStringList{});
        r.press(0);
        QCOMPARE(r.text(), QStringLiteral("birinci belge"));
    }

    void archiveRemovedAfterListingThenLaterCommandsWork() {
        Reader r;
        QVERIFY(r.open());
        // Kept to show that a failed open leaves the existing stream object in place instead of
        // replacing or clearing it.
        archive::ZipStream* before = r.form->ExtractedStream;
        QVERIFY(QFile::remove(PersonalArchive));
        r.press(0);
        QCOMPARE(r.log.texts(), QStringList{"Zip file could not be opened"});
        QCOMPARE(r.text(), QString());
        QCOMPARE(r.form->ExtractedStream, before);
        // The archive back: a section change and a click work again.
        QVERIFY(r.fx.makeZip(PersonalArchive, {{"Yeni", rtf("yeni belge")}}));
        // The list still holds the old names until the section is opened again; this reads the new
        // archive, where "Yeni" is row 0.
        r.form->SpeedButton6Click();
        QCOMPARE(r.text(), QString::fromLatin1(StartText));
        r.press(0);
        QCOMPARE(r.text(), QStringLiteral("yeni belge"));
    }

    void helpArchiveWithoutStartDocument() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(fx.makeZip(HelpArchive, {{"Başka belge", rtf("baska")}}));
        TForm3 form(TForm3::Options{false});
        // Old text that must disappear: without a start document the editor is emptied, not left
        // as it was.
        form.RichEdit1->setPlainText(QStringLiteral("eski"));
        form.Limitedzorlant1Click();
        QCOMPARE(form.RichEdit1->toPlainText(), QString());
        // The section change still runs to its end, status panel included, when there is no start
        // document.
        QCOMPARE(form.statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ MALİ TABLOLARI"));
        QCOMPARE(log.texts(), QStringList{});
    }

    void wrongPasswordAsksThroughThePasswordBox() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        // Encrypted with a password that the form does not try by itself, so the extraction has to
        // ask. The ş also tests that the typed password is encoded in the same way as the
        // archive's.
        QVERIFY(fx.makeZip(ConceptsArchive, {{"Gizli", rtf("baska parola")}}, QStringLiteral("başka")));
        TForm3 form(TForm3::Options{false});
        form.Anonimzorlant1Click();
        log.clear();
        // The answer that the log gives when the password box asks.
        log.password = QStringLiteral("başka");
        form.ListBox1->setCurrentRow(0);
        form.ListBox1Click();
        // Guards first() below. Only the first request is checked, so the test does not fix how
        // many times the box may be asked for.
        QVERIFY(!log.requests.isEmpty());
        QCOMPARE(log.requests.first().kind, DialogRequest::Kind::Password);
        QCOMPARE(log.requests.first().title, QStringLiteral("Password"));
        QCOMPARE(log.requests.first().text, QStringLiteral("Enter Password "));
        // The text proves that the answer from the box was used to decrypt the entry.
        QCOMPARE(form.RichEdit1->toPlainText(), QStringLiteral("baska parola"));
    }

    // A second click while an extraction runs empties the editor and extracts nothing; the running
    // extraction's document is what the editor shows at the end.
    void clickDuringRunningExtraction() {
        Reader r;
        QVERIFY(r.open());
        HookPrompter prompter;
        r.form->ZipMaster1->setPrompter(&prompter);
        archive::ZipMaster* zip = r.form->ZipMaster1;
        QString editorDuringSecondClick;
        // True only while an extraction is running, which places the nested click inside the outer
        // one.
        prompter.when = [zip] {
            return zip->unzipBusy();
        };
        prompter.then = [&r, &editorDuringSecondClick] {
            // A marker in the editor, so that an empty text after the second click shows that this
            // click cleared it.
            r.form->RichEdit1->setPlainText(QStringLiteral("arada"));
            r.list()->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
            r.form->ListBox1Click(r.list());
            // Saved here because the outer extraction fills the editor again before the test can
            // look at it.
            editorDuringSecondClick = r.text();
        };
        r.list()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        r.form->ListBox1Click(r.list());
        QCOMPARE(prompter.fired, 1);
        QCOMPARE(editorDuringSecondClick, QString());
        QCOMPARE(r.text(), QStringLiteral("birinci belge"));
        // The nested click left row 2 current, so Edit3 names "Gama" while the editor shows the
        // document of row 0, whose extraction was already running.
        QCOMPARE(r.form->Edit3->text(), QStringLiteral("Gama"));
    }

    // A section change asked for during an entry's extraction opens that section afterwards.
    void sectionChangeDuringExtraction() {
        Reader r;
        QVERIFY(r.open());
        QVERIFY(r.fx.makeZip(ConceptsArchive, {{"Kavram", rtf("k")}}));
        HookPrompter prompter;
        r.form->ZipMaster1->setPrompter(&prompter);
        archive::ZipMaster* zip = r.form->ZipMaster1;
        prompter.when = [zip] {
            return zip->unzipBusy();
        };
        prompter.then = [&r] {
            r.form->JvXPButton7->click();
        };
        // The request arrives in the middle of this extraction. The checks follow with no event
        // processing in between, so the section must have been opened by the time the click
        // returns.
        r.press(0);
        QCOMPARE(prompter.fired, 1);
        QCOMPARE(r.list()->count(), 1);
        QCOMPARE(r.list()->item(0)->text(), QStringLiteral("Kavram"));
        QCOMPARE(r.form->Edit2->text(), ConceptsArchive);
        QCOMPARE(r.form->StaticText1->text(), QStringLiteral(" KAVRAMLARI "));
        QCOMPARE(r.form->statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        // The start document, not "birinci belge": the section change comes after the extraction
        // and has the last word on the editor.
        QCOMPARE(r.text(), QString::fromLatin1(StartText));
        // The start document is the last thing loaded, so the help archive is the one left open,
        // while Edit2 already names the new section's archive.
        QCOMPARE(r.form->ZipMaster1->zipFileName(), HelpArchive);
    }
};

QTEST_MAIN(TestReading)
#include "tst_reading.moc"
