// Opening the sections: the window driven over archives made in the test.
#include "flatbutton.h"
#include "form3.h"
#include "zipfolder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

using namespace zorlant;
using namespace testsupport;

namespace {

// Body of the first help entry, expected in RichEdit1 after a section change. It is plain ASCII,
// so the QString::fromLatin1 used in the comparisons yields the same characters.
const QByteArray StartText = "Program Haklari";

// Reads the rows from top to bottom, so comparing the result checks the order as well as the
// names. An empty box gives an empty list.
QStringList listed(const TForm3& form) {
    QStringList names;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        names << form.ListBox1->item(i)->text();
    return names;
}

// Writes the archive that holds the start document. The result only reports whether the write
// worked, so callers wrap it in QVERIFY; the two names reappear as the expected list of the help
// section.
bool makeHelp(ZipFolder& fx) {
    return fx.makeZip(HelpArchive, {{QStringLiteral("00-Program Hakları"), rtf(StartText)},
                                    {QStringLiteral("Kullanım"), rtf("Kullanim")}});
}

// The section as the window shows it, for comparing whole states.
struct Shown {
    // The editor text and the component's archive name are not part of this state, so tests that
    // care about them compare them separately after sameSection.
    QString banner1, banner2, status, edit2;
    bool deletable;
    QStringList list;
};
// The values are matched to the members by position. Four of them are QStrings, so swapping two
// would still compile and only mislabel a failure or hide a mix-up between them.
Shown shown(const TForm3& form) {
    return {form.StaticText1->text(), form.StaticText2->text(),  form.statusPanelText(1),
            form.Edit2->text(),       form.Button6->isEnabled(), listed(form)};
}

// The window shows exactly what the other window shows after its own section change.
void sameSection(const TForm3& form, const TForm3& expected) {
    // Both states are copied before the first comparison. A failing QCOMPARE returns from this
    // helper only, so a caller that goes on to check more has to ask QTest::currentTestFailed()
    // first.
    const Shown got = shown(form), want = shown(expected);
    QCOMPARE(got.list, want.list);
    QCOMPARE(got.banner1, want.banner1);
    QCOMPARE(got.banner2, want.banner2);
    QCOMPARE(got.status, want.status);
    QCOMPARE(got.edit2, want.edit2);
    QCOMPARE(got.deletable, want.deletable);
}

} // namespace

// Writes small archives, drives a TForm3 through its slots, buttons or menu actions, and then
// compares the widgets, the archive component and the logged dialog texts. A section change uses
// two archives: the section's own fills the list, and the help archive supplies the start
// document. That is why a completed change leaves Edit2 on the section's archive but ZipMaster1 on
// the help archive. The re-entry tests interrupt such a change through a prompter hook and compare
// the window with a second one that was never interrupted.
class TestSections : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. damagedDirectoryEndsAtMessage expects this name as the
    // title of a dialog.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Zorlant")); }

    void listsEntriesSortedFolderEntriesLeftOut() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        // The entries go in unsorted, with one pair that differs only in case and one bare folder
        // entry beside a file inside that folder.
        QVERIFY(fx.makeZip(ConceptsArchive, {{"b", rtf("b")},
                                             {"A", rtf("A")},
                                             {"c", rtf("c")},
                                             {"Klasör/", {}},
                                             {"Klasör/Alt belge", rtf("alt")},
                                             {"kasa", rtf("kucuk")},
                                             {"Kasa", rtf("buyuk")}}));
        TForm3 form(TForm3::Options{false});
        form.Anonimzorlant1Click(form.Anonimzorlant1);

        // The order ignores case: sorting by character code would put "Kasa" before "b". "kasa"
        // and "Kasa" both stay, in the order the archive has them. "Klasör/" disappears, while the
        // file below it keeps its path, with the slash shown as a backslash.
        QCOMPARE(listed(form), (QStringList{"A", "b", "c", "kasa", "Kasa", "Klasör\\Alt belge"}));
        QVERIFY(form.ListBox1->selectedItems().isEmpty());
        QCOMPARE(form.RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QCOMPARE(form.statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        // The start document is taken from the help archive after the section was listed, so the
        // component ends there while Edit2 still names the section.
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(form.Edit2->text(), ConceptsArchive);
        QCOMPARE(log.texts(), QStringList{});
    }

    // Every command of every section over a folder where only the help archive exists: the missing
    // archive gives an empty list and no message, and the rest of the section change runs.
    void eachCommandOpensItsSection_data() {
        // The control column holds an object name, which lets one test body drive buttons and menu
        // actions alike.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("banner1");
        QTest::addColumn<QString>("banner2");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("deletable");
        const QString concepts = "VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI";
        const QString statements = "VELKUR SİSTEMİ MALİ TABLOLARI";
        const QString chart = "TEKDÜZEN HESAP PLANI";
        QTest::newRow("concepts button") << "JvXPButton7" << ConceptsArchive << " KAVRAMLARI "
                                         << " KAVRAMLARI " << concepts << false;
        QTest::newRow("concepts menu") << "Anonimzorlant1" << ConceptsArchive << " KAVRAMLARI "
                                       << " KAVRAMLARI " << concepts << false;
        QTest::newRow("statements button, preview banner without trailing blank")
            << "JvXPButton6" << StatementsArchive << " MALİ TABLOLAR "
            << " MALİ TABLOLAR" << statements << false;
        QTest::newRow("statements menu") << "Limitedzorlant1" << StatementsArchive << " MALİ TABLOLAR "
                                         << " MALİ TABLOLAR" << statements << false;
        QTest::newRow("chart button") << "JvXPButton5" << ChartArchive << " HESAPLAR "
                                      << " HESAPLAR " << chart << false;
        QTest::newRow("chart menu") << "Kooperatifler1" << ChartArchive << " HESAPLAR "
                                    << " HESAPLAR " << chart << false;
        QTest::newRow("personal button, the only one with delete")
            << "JvXPButton4" << PersonalArchive << " BENİM "
            << " BENİM "
            << "BENİM DOSYALARIM" << true;
        QTest::newRow("help button") << "JvXPButton1" << HelpArchive << " YARDIM "
                                     << " YARDIM "
                                     << "YARDIM DOSYALARI" << false;
        QTest::newRow("help menu") << "Yardm1" << HelpArchive << " YARDIM "
                                   << " YARDIM "
                                   << "YARDIM DOSYALARI" << false;
    }
    void eachCommandOpensItsSection() {
        QFETCH(QString, control);
        QFETCH(QString, archive);
        QFETCH(QString, banner1);
        QFETCH(QString, banner2);
        QFETCH(QString, status);
        QFETCH(bool, deletable);
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        TForm3 form(TForm3::Options{false});
        // Start from the opposite delete flag, a disabled save and a read-only editor.
        form.Button6->setEnabled(!deletable);
        form.ToolButton3->setEnabled(false);
        form.RichEdit1->setReadOnly(true);
        // Some other text has to be in the editor beforehand, or the later comparison could not
        // show that the section change replaced it.
        form.RichEdit1->setPlainText(QStringLiteral("önceki metin"));

        // Buttons and menu actions share only QObject as a base, so the lookup asks for that. The
        // check after it stops a row with an unknown name before the pointer is used.
        QObject* sender = form.findChild<QObject*>(control);
        QVERIFY(sender);
        // click() and trigger() go through the control's own signal, so the connection to the slot
        // is tested too, which a direct call of the slot would bypass.
        if (auto* button = qobject_cast<QAbstractButton*>(sender))
            button->click();
        else
            qobject_cast<QAction*>(sender)->trigger();

        QCOMPARE(form.StaticText1->text(), banner1);
        QCOMPARE(form.StaticText2->text(), banner2);
        QCOMPARE(form.statusPanelText(1), status);
        QCOMPARE(form.Button6->isEnabled(), deletable);
        QVERIFY(form.ToolButton3->isEnabled());
        QVERIFY(!form.RichEdit1->isReadOnly());
        QCOMPARE(form.Edit2->text(), archive);
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(form.RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        // The help rows are the ones whose section archive exists, so they alone expect entries.
        if (archive == HelpArchive)
            QCOMPARE(listed(form), (QStringList{"00-Program Hakları", "Kullanım"}));
        else
            QCOMPARE(listed(form), QStringList{});
        QCOMPARE(log.texts(), QStringList{});
    }

    // FormCreate is called by hand and has to end in the same state as the concepts command, with
    // the extracted stream of the start document still held by the form.
    void startUpOpensConceptsWithStartDocument() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QVERIFY(
            fx.makeZip(ConceptsArchive, {{"Dönemsellik", rtf("d")}, {"İşletmenin sürekliliği", rtf("i")}}));
        TForm3 form(TForm3::Options{false});
        form.FormCreate();
        QCOMPARE(listed(form), (QStringList{"Dönemsellik", "İşletmenin sürekliliği"}));
        QCOMPARE(form.RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QCOMPARE(form.statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(form.Edit2->text(), ConceptsArchive);
        QVERIFY(form.ExtractedStream);
    }

    // Unlike a missing archive, a file with the wrong content gives one message. The section
    // change still runs to its end: the list is empty, but the status text and the start document
    // are those of a normal opening.
    void fileThatIsNoZipListsAsEmpty() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QFile junk(ChartArchive);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("Bu bir zip arşivi değil, yalnızca metin.\n");
        // Closing flushes the text to disk before the form reads the file.
        junk.close();
        TForm3 form(TForm3::Options{false});
        form.Kooperatifler1Click();
        QCOMPARE(log.texts(), QStringList{"This archive is not a valid Zip archive"});
        QCOMPARE(listed(form), QStringList{});
        QCOMPARE(form.RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QCOMPARE(form.statusPanelText(1), QStringLiteral("TEKDÜZEN HESAP PLANI"));
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
    }

    // A FIFO named like an archive is no archive, and start-up goes on at once; reading it would
    // wait for a writer for good.
    void fifoNamedLikeAnArchiveNeverHangsStartUp_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the first section's archive")
            << ConceptsArchive << QStringList{"This archive is not a valid Zip archive"};
        // Start-up shows the start document twice; each time the help archive is listed, and the
        // extraction reads the directory once more.
        QTest::newRow("the help archive with the start document")
            << HelpArchive << QStringList(4, QStringLiteral("This archive is not a valid Zip archive"));
    }
    void fifoNamedLikeAnArchiveNeverHangsStartUp() {
        QFETCH(QString, archive);
        QFETCH(QStringList, messages);
        ZipFolder fx;
        DialogLog log;
        // mkfifo fails when the path already exists, so the row that puts the FIFO in place of the
        // help archive must not create that archive first.
        if (archive != HelpArchive)
            QVERIFY(makeHelp(fx));
        QVERIFY(::mkfifo(QFile::encodeName(archive).constData(), 0644) == 0);
        TForm3 form(TForm3::Options{false});
        QElapsedTimer clock;
        clock.start();
        form.FormCreate();
        // Reached only once FormCreate has returned, so this limit catches a slow start-up; a read
        // that blocks for good would be ended by QtTest's own timeout instead.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // In the second row, two showings with two reads each make the four messages. The concepts
        // archive does not exist there, and a missing archive adds none.
        QCOMPARE(log.texts(), messages);
        QCOMPARE(form.statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        QCOMPARE(listed(form), QStringList{});
        // With a FIFO in place of the help archive there is no start document to extract, so the
        // editor stays empty.
        QCOMPARE(form.RichEdit1->toPlainText(),
                 archive == HelpArchive ? QString() : QString::fromLatin1(StartText));
    }

    // A broken central directory, unlike a file that is no zip at all, stops the section change
    // partway. The checks at the end pin down which parts of the window have changed by then and
    // which have not.
    void damagedDirectoryEndsAtMessage() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QVERIFY(fx.makeZip(ConceptsArchive, {{"Kavram", rtf("k")}}));
        QVERIFY(fx.makeZip(StatementsArchive, {{"Bilanço", rtf("b")}, {"Gelir tablosu", rtf("g")}}));
        {
            // Break the first central header's signature; the end record still points at it.
            QFile f(StatementsArchive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The end record sits at the tail of the file, so the search runs backwards; a forward
            // search could stop at the same four bytes inside entry data.
            const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
            QVERIFY(end > 0);
            // The four bytes at offset 16 of the end record give the start of the central
            // directory, stored in little-endian order on every platform. The next check confirms
            // that a central header really begins there before it is altered.
            const quint32 central = qFromLittleEndian<quint32>(bytes.constData() + end + 16);
            QCOMPARE(bytes.mid(central, 4), QByteArray("PK\x01\x02", 4));
            // Only the last signature byte changes, from 02 to 09, so all sizes and offsets in the
            // archive still hold.
            bytes[central + 3] = '\x09';
            // The length is unchanged, so writing from the start replaces the whole content
            // without truncating. The file closes at the end of this block, before the form opens
            // the archive.
            f.seek(0);
            f.write(bytes);
        }
        TForm3 form(TForm3::Options{false});
        // An intact section is opened first, so that there is an earlier status text to be left
        // standing. The empty log after it shows that the later messages come from the damaged
        // archive.
        form.Anonimzorlant1Click();
        QCOMPARE(log.texts(), QStringList{});
        form.JvXPButton6->click();

        // Only the last message is fixed by its text; the ones before it need only exist, so their
        // number and wording may vary.
        QVERIFY2(log.texts().size() >= 2, qPrintable(log.texts().join(" | ")));
        QCOMPARE(log.texts().last(), QStringLiteral("Could not open \"qzmtb.pxo\"!"));
        QCOMPARE(log.requests.last().title, QStringLiteral("Zorlant"));
        QCOMPARE(form.ZipMaster1->zipFileName(), QString());
        QCOMPARE(listed(form), QStringList{});
        QCOMPARE(form.RichEdit1->toPlainText(), QString());
        // Banners and Edit2 already belong to the new section although its list stayed empty, so
        // they are set even when the opening fails.
        QCOMPARE(form.StaticText1->text(), QStringLiteral(" MALİ TABLOLAR "));
        QCOMPARE(form.StaticText2->text(), QStringLiteral(" MALİ TABLOLAR"));
        QCOMPARE(form.Edit2->text(), StatementsArchive);
        QVERIFY(!form.Button6->isEnabled());
        // The status bar still names the section opened before.
        QCOMPARE(form.statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
    }

    void sameSectionTwiceGivesSameListNothingSelected() {
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QVERIFY(fx.makeZip(PersonalArchive, {{"Notlar", rtf("n")}, {"Ajanda", rtf("a")}}));
        TForm3 form(TForm3::Options{false});
        form.SpeedButton6Click();
        const QStringList first = listed(form);
        // Gives the second opening a selection to clear; without it the final check would hold
        // trivially.
        form.ListBox1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        form.SpeedButton6Click();
        QCOMPARE(first, (QStringList{"Ajanda", "Notlar"}));
        // Reopening has to replace the rows: appending would give four entries instead of two.
        QCOMPARE(listed(form), first);
        QVERIFY(form.ListBox1->selectedItems().isEmpty());
    }

    // Re-entry: a section asked for while the component works is opened once it is free, and the
    // window ends on that one section whole.
    void sectionAskedForWhileComponentWorksWins_data() {
        QTest::addColumn<bool>("duringExtraction");
        QTest::newRow("during the directory read") << false;
        QTest::newRow("during the start document's extraction") << true;
    }
    void sectionAskedForWhileComponentWorksWins() {
        QFETCH(bool, duringExtraction);
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QVERIFY(fx.makeZip(ConceptsArchive,
                           {{"Kavram 1", rtf("1")}, {"Kavram 2", rtf("2")}, {"Kavram 3", rtf("3")}}));
        QVERIFY(fx.makeZip(StatementsArchive, {{"Bilanço", rtf("b")}, {"Gelir tablosu", rtf("g")}}));

        // The reference window opens the statements section directly and without interruption, and
        // is finished before the other window starts.
        TForm3 expected(TForm3::Options{false});
        expected.Limitedzorlant1Click();

        TForm3 form(TForm3::Options{false});
        HookPrompter prompter;
        form.ZipMaster1->setPrompter(&prompter);
        archive::ZipMaster* zip = form.ZipMaster1;
        // The row chooses the moment: false matches work without an extraction, true matches the
        // extraction. busy() is asked as well, because unzipBusy() being false does not by itself
        // say that the component is working.
        prompter.when = [zip, duringExtraction] {
            return zip->busy() && zip->unzipBusy() == duringExtraction;
        };
        // This click on the statements button arrives while the concepts change started below is
        // still under way, so the request has to be kept until the component is free.
        prompter.then = [&form] {
            form.JvXPButton6->click();
        };
        form.JvXPButton7->click();

        // Exactly one firing shows that the chosen moment occurred and that the click was not
        // repeated during the section change it asked for.
        QCOMPARE(prompter.fired, 1);
        sameSection(form, expected);
        // Without this return the checks below would run on after a mismatch in sameSection and
        // add failures that only repeat it.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(form.RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QCOMPARE(log.texts(), QStringList{});
    }

    // Re-entry: an entry click, a save or a delete while a section change works leaves the window
    // on one section whole, and the component refuses what it cannot do.
    void commandDuringSectionChangeLeavesOneSection_data() {
        // The command is one of three words told apart in the hook below; endsOn names the archive
        // of the section that must be showing at the end.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("endsOn");
        QTest::newRow("entry click") << "click" << ConceptsArchive;
        QTest::newRow("save, refused") << "save" << ConceptsArchive;
        // The delete button is enabled only once the personal section is opening: press it during
        // that section change's start document.
        QTest::newRow("delete, refused") << "delete" << PersonalArchive;
    }
    void commandDuringSectionChangeLeavesOneSection() {
        QFETCH(QString, command);
        QFETCH(QString, endsOn);
        ZipFolder fx;
        DialogLog log;
        QVERIFY(makeHelp(fx));
        QVERIFY(fx.makeZip(ConceptsArchive, {{"Kavram 1", rtf("1")}, {"Kavram 2", rtf("2")}}));
        QVERIFY(fx.makeZip(PersonalArchive, {{"Ajanda", rtf("a")}, {"Notlar", rtf("n")}}));

        TForm3 expected(TForm3::Options{false});
        if (endsOn == PersonalArchive)
            expected.SpeedButton6Click();
        else
            expected.Anonimzorlant1Click();

        TForm3 form(TForm3::Options{false});
        const bool personal = endsOn == PersonalArchive;
        // The window starts on the other section, so the click under test has something to change:
        // a run that ends on the personal section starts from concepts, the others start from
        // personal.
        if (personal)
            form.Anonimzorlant1Click();
        else
            form.SpeedButton6Click();
        // Row 1 gives the entry click a selected row to begin with, and the typed name is what the
        // refused save has to quote in its message.
        form.ListBox1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        form.Edit1->setText(QStringLiteral("Yeni not"));
        HookPrompter prompter;
        form.ZipMaster1->setPrompter(&prompter);
        archive::ZipMaster* zip = form.ZipMaster1;
        // The conditional binds more loosely than &&, so the second branch is the whole pair:
        // busy, and on the concepts archive. That excludes the later work on the help archive. For
        // the personal section the hook waits for the extraction, because click() on a button that
        // is still disabled does nothing.
        prompter.when = [zip, personal] {
            return personal ? zip->unzipBusy() : zip->busy() && zip->zipFileName() == ConceptsArchive;
        };
        prompter.then = [&form, command] {
            if (command == "click")
                form.ListBox1Click(form.ListBox1);
            else if (command == "save")
                form.ToolButton3->click();
            else {
                // The row selected earlier belonged to the concepts list, so a row is selected
                // again just before the delete. Without a target, an archive left unchanged would
                // not show that the delete was refused.
                form.ListBox1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
                form.Button6->click();
            }
        };
        if (personal)
            form.JvXPButton4->click();
        else
            form.JvXPButton7->click();

        // Essential here: the expected window is the one an undisturbed change gives, so if the
        // hook never fired the comparison would pass without testing anything.
        QCOMPARE(prompter.fired, 1);
        sameSection(form, expected);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(form.ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(form.RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QByteArray names;
        // An outside program reads the names back, so the check does not depend on the component
        // under test. Both entries must still be there, which shows that the refused delete
        // removed nothing.
        QVERIFY(fx.run("unzip", {"-Z1", PersonalArchive}, {}, &names));
        // Output has one name per line; skipping empty parts drops the piece after the last
        // newline.
        QCOMPARE(QString::fromUtf8(names).split('\n', Qt::SkipEmptyParts), (QStringList{"Ajanda", "Notlar"}));
        // The refusals differ: a save tells the user that the text was not stored, while the entry
        // click and the delete are passed over without a dialog.
        if (command == "save")
            QCOMPARE(log.texts(), QStringList{"Error - the archive is busy, \"Yeni not\" was not stored!"});
        else
            QCOMPARE(log.texts(), QStringList{});
        // The window must not report a deletion that did not happen.
        QVERIFY(form.Edit1->text() != QStringLiteral("Dosya silindi"));
    }
};

// Widgets need a QApplication, which this macro creates before the tests run. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSections)
#include "tst_sections.moc"
