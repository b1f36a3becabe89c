// Saving and deleting the user's documents, driven through the window.
#include "failure.h"
#include "flatbutton.h"
#include "form3.h"
#include "rtf.h"
#include "zipfilesource.h"
#include "zipfolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorlant;
using namespace testsupport;

namespace {

// Drives the main window through saves and deletes on real archives and compares the results with
// what unzip reads from them. A test builds a Saver, calls open() to make the help archive and the
// window, then saves or clicks and looks at the stored entries, the dialogs logged, the caption,
// the prompt and the leftover files. Things that must happen in the middle of an archive operation
// are run from a prompter hook or a timer. The archive names are relative, so the tests share the
// working folder that the fixture provides.
const QByteArray StartText = "Program Haklari";
// The text of the name field before the user types; it comes back there after a save, even when
// the add failed.
const QString Prompt = QStringLiteral("Saklanacak dosya adını buraya giriniz");
// The caption once a save has run through its add, whether or not the entry was stored. A save
// that fails before the add leaves "ab" instead.
const QString Saved = QStringLiteral("VELKUR EĞİTİM PROGRAMI");

QStringList listed(const TForm3& form) {
    QStringList names;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        names << form.ListBox1->item(i)->text();
    return names;
}

// Hidden and System are included so that dot files such as the archive's lock file and dangling
// links count too. A folder that does not exist gives an empty list, the same as an empty one.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

// Members are destroyed in reverse order, so the window goes first, while the dialog log and the
// folder it works in still exist. Keep form last.
struct Saver {
    ZipFolder fx;
    DialogLog log;
    std::unique_ptr<TForm3> form;
    // The help archive has to exist before the window opens its section, and form stays null when
    // it could not be made. Callers therefore check the result before touching form.
    bool open() {
        if (!fx.makeZip(HelpArchive, {{QStringLiteral("00-Program Hakları"), rtf(StartText)}}))
            return false;
        form = std::make_unique<TForm3>(TForm3::Options{false});
        form->Anonimzorlant1Click();
        return true;
    }
    // Goes through the button, so the whole path from click to archive is run. It overwrites both
    // the name and the editor; a test that needs the name already in the field clicks ToolButton3
    // itself.
    void save(const QString& name, const QString& text) {
        form->Edit1->setText(name);
        form->RichEdit1->setPlainText(text);
        form->ToolButton3->click();
    }
    // Entry names of the personal archive as Info-ZIP lists them.
    QStringList stored() const {
        // A failing unzip gives an empty list, so a missing archive looks like one without
        // entries. Tests that care about the difference check for the file as well.
        QByteArray out;
        if (!fx.run("unzip", {"-Z1", PersonalArchive}, {}, &out))
            return {};
        return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    }
    // Saves as save() does; returns what read gave while the add worked, under the caption of the
    // name being stored.
    QString saveReadingDuringAdd(const QString& name, const QString& text,
                                 const std::function<QString()>& read) {
        // The hook runs inside save(), while this function's locals are alive, which is why it can
        // capture them by reference. If the moment never comes, the result is a null string and
        // the caller's comparison fails.
        HookPrompter prompter;
        form->ZipMaster1->setPrompter(&prompter);
        QString during;
        archive::ZipMaster* zip = form->ZipMaster1;
        TForm3* window = form.get();
        // Being busy is not enough, because the caption may not have changed yet. The test against
        // "ab" works for a window's first save; later ones start from the caption in Saved and
        // would match too early.
        prompter.when = [zip, window] {
            return zip->busy() && window->windowTitle() != QLatin1String("ab");
        };
        prompter.then = [&] {
            during = read();
        };
        save(name, text);
        return during;
    }
    // Gives -1 for a name that is not listed. Passed on to setCurrentRow, that leaves no current
    // row.
    int row(const QString& name) const {
        const auto items = form->ListBox1->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? -1 : form->ListBox1->row(items.first());
    }
    // Setting the row from code makes the entry current and the sole selection but sends no click
    // signal, so the handler is called by hand. Both steps are needed: deletion looks at the
    // current and selected entry, the editor is filled by the handler.
    void click(const QString& name) {
        form->ListBox1->setCurrentRow(row(name), QItemSelectionModel::ClearAndSelect);
        form->ListBox1Click(form->ListBox1);
    }
};

} // namespace

// Every test makes its own window, and those about archives make their own folder through Saver,
// so they do not depend on each other's order. What a test changes for the whole process, such as
// the file size limit, needs more care: it outlives the test unless it is put back.
class TestSaving : public QObject {
    Q_OBJECT
private slots:
    // Runs before the other tests, hence before any window exists. The captions expected during an
    // add end in this name.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Zorlant")); }

    void firstSaveCreatesArchiveAndOpensPersonalSection() {
        Saver s;
        QVERIFY(s.open());
        QVERIFY(!QFile::exists(PersonalArchive));
        s.save(QStringLiteral("Notum"), QStringLiteral("Merhaba dünya"));

        // A first save is silent: a missing personal archive is the normal start, not an error to
        // report.
        QCOMPARE(s.log.texts(), QStringList{});
        QVERIFY(QFile::exists(PersonalArchive));
        QCOMPARE(s.stored(), QStringList{"Notum"});
        QCOMPARE(s.form->windowTitle(), Saved);
        QCOMPARE(s.form->Edit1->text(), Prompt);
        QCOMPARE(s.form->CurrentFileName, QStringLiteral("Notum"));
        QCOMPARE(s.form->statusPanelText(1), QStringLiteral("BENİM DOSYALARIM"));
        QVERIFY(s.form->Button6->isEnabled());
        // The field shows the personal archive while the component is already back on the help
        // archive, so the two are compared separately.
        QCOMPARE(s.form->Edit2->text(), PersonalArchive);
        QCOMPARE(s.form->ZipMaster1->zipFileName(), HelpArchive);
        QCOMPARE(listed(*s.form), QStringList{"Notum"});
        // A stored note leaves the editor, which shows the help text again. The click below
        // therefore proves that the note is read from the archive and is not just left over on
        // screen.
        QCOMPARE(s.form->RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QCOMPARE(filesIn(s.fx.tmp()), QStringList{});
        s.click(QStringLiteral("Notum"));
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("Merhaba dünya"));
    }

    // Saving without typing a name stores the note under whatever the name field shows. That is
    // first the prompt and, after a delete, the message the delete wrote there, so both must work
    // as entry names.
    void defaultNamesOfThePrompt() {
        Saver s;
        QVERIFY(s.open());
        s.form->RichEdit1->setPlainText(QStringLiteral("adsız"));
        s.form->ToolButton3->click();
        QCOMPARE(listed(*s.form), QStringList{Prompt});
        // Right after a delete the prompt's text names the next save.
        s.click(Prompt);
        s.form->Button6->click();
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("Dosya silindi"));
        s.form->RichEdit1->setPlainText(QStringLiteral("silindikten sonra"));
        s.form->ToolButton3->click();
        // One entry, because the one named after the prompt was deleted before the second save.
        QCOMPARE(listed(*s.form), QStringList{"Dosya silindi"});
    }

    void nameOfAnExistingFileLeavesItUntouched_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a section archive") << ConceptsArchive;
        QTest::newRow("any other file") << QStringLiteral("notlar.txt");
    }
    // The typed name equals a file in the working folder. It must become an entry of the personal
    // archive without being opened as a path there, so the file's bytes are compared before and
    // after.
    void nameOfAnExistingFileLeavesItUntouched() {
        QFETCH(QString, name);
        Saver s;
        QVERIFY(s.open());
        if (name == ConceptsArchive)
            QVERIFY(s.fx.makeZip(ConceptsArchive, {{"Kavram", rtf("k")}}));
        else
            QVERIFY(s.fx.run("sh", {"-c", "printf 'eski notlar' > notlar.txt"}));
        QFile before(name);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        s.save(name, QStringLiteral("yeni"));
        QFile after(name);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        // The save itself succeeds: the name is used unchanged for the entry.
        QCOMPARE(s.stored(), QStringList{name});
    }

    // Only the final component names the entry and the caption; nothing is made where the
    // directory part points.
    void directoryPartCreatesNothingThere_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("backslash directories") << QStringLiteral("alt\\iç\\Ad");
        QTest::newRow("drive") << QStringLiteral("C:Ad");
        QTest::newRow("slash into an existing folder") << QStringLiteral("alt/Ad");
        QTest::newRow("slash out of the folder") << QStringLiteral("../Ad");
        // The prompt has no length limit of its own: a long directory part is not cut off.
        QTest::newRow("directory part longer than 32767 characters")
            << QStringLiteral("alt\\") + QString(33000, QLatin1Char('d')) + QStringLiteral("\\Ad");
    }
    // In every row the last component is "Ad", whichever of backslash, colon or slash ends the
    // directory part. One set of expected values therefore serves all rows.
    void directoryPartCreatesNothingThere() {
        QFETCH(QString, name);
        Saver s;
        QVERIFY(s.open());
        QVERIFY(QDir().mkdir(QStringLiteral("alt")));
        // Taken after "alt" is made and before the save, so any difference later comes from the
        // save, as a file written by "../Ad" would.
        const QStringList parentBefore = filesIn(s.fx.parent());
        const QString captionDuringAdd =
            s.saveReadingDuringAdd(name, QStringLiteral("metin"), [&s] { return s.form->windowTitle(); });

        QCOMPARE(captionDuringAdd, QStringLiteral("Ad - Zorlant"));
        QCOMPARE(s.form->windowTitle(), Saved);
        // The window remembers the name as typed, directory part included, although the entry and
        // the caption are cut to "Ad".
        QCOMPARE(s.form->CurrentFileName, name);
        QCOMPARE(s.stored(), QStringList{"Ad"});
        QCOMPARE(filesIn(QStringLiteral("alt")), QStringList{});
        QCOMPARE(filesIn(s.fx.parent()), parentBefore);
        QCOMPARE(filesIn(s.fx.tmp()), QStringList{});
    }

    // Qt reads "[*]" in a title as its marker of unsaved changes; the caption shows the name as typed.
    void captionShowsNameAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("marker inside") << QStringLiteral("Plan[*]2024");
        QTest::newRow("marker twice") << QStringLiteral("[*][*]");
        QTest::newRow("marker after a directory part") << QStringLiteral("alt\\[*]Not");
        QTest::newRow("brackets that are no marker") << QStringLiteral("[x]*]");
    }
    // Reads the title from the platform window, after Qt has dealt with its marker. windowTitle()
    // would return the string as it was set and could not show a lost "[*]".
    void captionShowsNameAsTyped() {
        QFETCH(QString, name);
        Saver s;
        QVERIFY(s.open());
        // Without this call windowHandle() is null, as the window is never shown here, and the
        // hook below would dereference it.
        s.form->winId(); // the platform window, whose title is what the title bar shows
        const QString shownDuringAdd = s.saveReadingDuringAdd(
            name, QStringLiteral("metin"), [&s] { return s.form->windowHandle()->title(); });

        // For "alt\[*]Not" the backslash is at 3, so the part from 4 on is "[*]Not". With no
        // backslash lastIndexOf gives -1 and the whole name is kept. Slashes need no handling,
        // since no row has one.
        const QString component = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        QCOMPARE(shownDuringAdd, component + QStringLiteral(" - Zorlant"));
        QCOMPARE(s.stored(), QStringList{component});
        QCOMPARE(s.form->windowHandle()->title(), Saved);
    }

    // With no temporary folder the save fails in the error box: its folder goes nowhere else.
    void missingTemporaryFolderFailsTheSave() {
        // The window is opened while the temporary folder still exists, so the failure belongs to
        // the save alone.
        Saver s;
        QVERIFY(s.open());
        const QString missing = s.fx.parent() + QStringLiteral("/yok");
        qputenv("TMPDIR", missing.toLocal8Bit());
        // The root and the parent folder are listed before and after, because a folder made from
        // an empty or shortened path would end up in one of them.
        const QStringList rootBefore =
            QDir::root().entryList({QStringLiteral("zorlant-save-*")}, QDir::AllEntries);
        const QStringList parentBefore = filesIn(s.fx.parent());
        s.save(QStringLiteral("Plan"), QStringLiteral("kaybolmasın"));

        QCOMPARE(s.log.requests.size(), 1);
        QCOMPARE(s.log.requests.first().kind, DialogRequest::Kind::Error);
        QCOMPARE(s.log.texts(),
                 QStringList{"Cannot create file \"" + missing + "/Plan\". No such file or directory."});
        QCOMPARE(QDir::root().entryList({QStringLiteral("zorlant-save-*")}, QDir::AllEntries), rootBefore);
        QCOMPARE(filesIn(s.fx.parent()), parentBefore);
        QVERIFY(!QFile::exists(PersonalArchive));
        // The save stopped before the add, so caption, name field, remembered name and section are
        // as they were. A failed add differs: there caption and prompt move on.
        QCOMPARE(s.form->windowTitle(), QStringLiteral("ab"));
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("Plan"));
        QCOMPARE(s.form->CurrentFileName, QString());
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("kaybolmasın"));
        QCOMPARE(s.form->statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));

        // The folder back: the next save works.
        qputenv("TMPDIR", s.fx.tmp().toLocal8Bit());
        // Dropping the first error lets the retry be checked for silence. Name and text are not
        // entered again; the button alone must be enough after a failure.
        s.log.clear();
        s.form->ToolButton3->click();
        QCOMPARE(s.log.texts(), QStringList{});
        QCOMPARE(s.stored(), QStringList{"Plan"});
    }

    // The second column is what remains after the directory part: nothing, or a dot name that
    // stands for a folder. Neither can be created as a file.
    void unusableNameChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("component");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ends in backslash") << "klasör\\"
                                           << "";
        QTest::newRow("drive only") << "C:"
                                    << "";
        QTest::newRow("ends in slash") << "alt/"
                                       << "";
        QTest::newRow("dot") << "."
                             << ".";
        QTest::newRow("dot dot") << ".."
                                 << "..";
        QTest::newRow("dot dot after a directory") << "a/.."
                                                   << "..";
    }
    // Such names are not caught by a message of their own; they fail when the file is created, and
    // the user sees that error. The remaining checks show that nothing was stored and nothing
    // typed was lost.
    void unusableNameChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, component);
        Saver s;
        QVERIFY(s.open());
        s.save(name, QStringLiteral("kaybolmasın"));

        QCOMPARE(s.log.requests.size(), 1);
        QCOMPARE(s.log.requests.first().kind, DialogRequest::Kind::Error);
        // The file would lie in a folder of its own inside the temporary one, and that folder's
        // name varies, hence the single free path segment. For "a/.." the quoted path ends in
        // "/..", for "C:" in a bare "/". The system's reason is left open.
        const QRegularExpression text("^Cannot create file \"" + QRegularExpression::escape(s.fx.tmp()) +
                                      "/[^/]+/" + QRegularExpression::escape(component) + "\"\\. .+\\.$");
        QVERIFY2(text.match(s.log.texts().first()).hasMatch(), qPrintable(s.log.texts().first()));
        QVERIFY(!QFile::exists(PersonalArchive));
        QCOMPARE(s.form->windowTitle(), QStringLiteral("ab"));
        QCOMPARE(s.form->Edit1->text(), name);
        QCOMPARE(s.form->CurrentFileName, QString());
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("kaybolmasın"));
        QCOMPARE(s.form->statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        // The save's own folder is removed on the failing path too.
        QCOMPARE(filesIn(s.fx.tmp()), QStringList{});
    }

    // The stored entry is RTF whatever the name says, and peers read it back to the same text.
    void savedEntryIsRtfThatPeersReadBack() {
        Saver s;
        QVERIFY(s.open());
        // The component encrypts with the password's code-page bytes, and unzip takes the command
        // line's UTF-8 bytes: they agree for an ASCII password, such as the default one.
        const QString password = QStringLiteral("velkur2004");
        qputenv("ZORLANT_ARCHIVE_PASSWORD", password.toUtf8());
        const QString text = QStringLiteral("Çalışma özeti: ĞÜŞİÖÇ ğüşıöç; 100 Kasa, 102 Bankalar.");
        s.save(QStringLiteral("özet.txt"), text);
        QCOMPARE(s.stored(), QStringList{"özet.txt"});
        // Read with unzip and not with the program's component, so an error made alike in writing
        // and reading would still show.
        const QByteArray bytes = s.fx.unzipEntry(PersonalArchive, QStringLiteral("özet.txt"), password);
        QVERIFY2(bytes.startsWith("{\\rtf"), bytes.left(40).constData());
        QTextDocument doc;
        QVERIFY(richtext::readRtf(bytes, doc));
        QCOMPARE(doc.toPlainText(), text);

        // Skipping ends the test function, so the checks that need no other program come first.
        if (!ZipFolder::have(QStringLiteral("soffice")))
            QSKIP("LibreOffice is not installed");
        QFile rtfFile(QStringLiteral("ozet.rtf"));
        QVERIFY(rtfFile.open(QIODevice::WriteOnly));
        rtfFile.write(bytes);
        rtfFile.close();
        // A profile of its own keeps the conversion away from the user's settings and from an
        // office instance already running, which would otherwise take over the command.
        const QString profile = QUrl::fromLocalFile(s.fx.tmp() + QStringLiteral("/../lo-profile")).toString();
        QVERIFY(s.fx.run(QStringLiteral("soffice"), {"-env:UserInstallation=" + profile, "--headless",
                                                     "--convert-to", "txt:Text (encoded):UTF8", "ozet.rtf"}));
        QFile txt(QStringLiteral("ozet.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        QString read = QString::fromUtf8(txt.readAll());
        // A byte order mark is not part of the note, and neither is the line end that trimmed()
        // drops below.
        if (read.startsWith(QChar(0xFEFF)))
            read.remove(0, 1);
        QCOMPARE(read.trimmed(), text);
    }

    // Packed formats are stored as they are, everything else compressed.
    void storedOrCompressedBySuffix_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("method");
        QTest::newRow("rtf compressed") << "belge.rtf"
                                        << "deflated";
        QTest::newRow("zip stored") << "arşiv.zip"
                                    << "none (stored)";
        QTest::newRow("suffix in capitals stored") << "RESIM.PNG"
                                                   << "none (stored)";
    }
    void storedOrCompressedBySuffix() {
        QFETCH(QString, name);
        QFETCH(QString, method);
        Saver s;
        QVERIFY(s.open());
        // Fifty equal lines shrink well, so an entry left uncompressed can be explained by its
        // suffix and not by its content.
        s.save(name, QString(QStringLiteral("Tekrar eden satır.\n")).repeated(50));
        QByteArray info;
        QVERIFY(s.fx.run("unzip", {"-Zv", PersonalArchive}, {}, &info));
        // The closing line break makes the method match to its end, so a longer description that
        // merely begins alike does not pass.
        const QRegularExpression line("compression method:\\s+" + QRegularExpression::escape(method) + "\n");
        QVERIFY2(line.match(QString::fromUtf8(info)).hasMatch(), info.constData());
    }

    // A failed add tells the user and keeps the unsaved text in the editor.
    void failedAddKeepsText() {
        Saver s;
        QVERIFY(s.open());
        QVERIFY(s.fx.makeZip(PersonalArchive, {{"Eski", rtf("e")}}));
        {
            // The block closes the file, which writes out its buffer, before the save opens the
            // archive.
            QFile f(PersonalArchive); // a central header signature broken: the directory cannot be read
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The end record is searched from the back because it is the last thing in a zip file.
            // At its offset 16 stand four little-endian bytes with the position of the central
            // directory, whose first header begins with "PK" and two more bytes. Changing the
            // fourth breaks that signature while the file keeps its length.
            const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
            const quint32 central = qFromLittleEndian<quint32>(bytes.constData() + end + 16);
            bytes[central + 3] = '\x09';
            f.seek(0);
            f.write(bytes);
        }
        s.save(QStringLiteral("Kayıp olmasın"), QStringLiteral("saklanamayan metin"));
        QVERIFY(s.log.texts().contains(QStringLiteral("Error - no zip file specified!")));
        // Success would have put the help text here. The modified flag must stay set as well,
        // since it is what makes the window ask before the text is dropped.
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("saklanamayan metin"));
        QVERIFY(s.form->RichEdit1->document()->isModified());
        // The add was reached, so the caption, the prompt and the remembered name change as after
        // a success, but the personal section is not opened.
        QCOMPARE(s.form->windowTitle(), Saved);
        QCOMPARE(s.form->Edit1->text(), Prompt);
        QCOMPARE(s.form->CurrentFileName, QStringLiteral("Kayıp olmasın"));
        QCOMPARE(s.form->statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        QCOMPARE(filesIn(s.fx.tmp()), QStringList{});
    }

    // A save started while another one adds is refused by the component: the user is told, and
    // neither save replaces the text that was not stored.
    void saveDuringSaveIsRefusedAndKeepsItsText() {
        Saver s;
        QVERIFY(s.open());
        HookPrompter prompter;
        s.form->ZipMaster1->setPrompter(&prompter);
        archive::ZipMaster* zip = s.form->ZipMaster1;
        TForm3* form = s.form.get();
        // The caption ties the hook to the add of the first note. Busy alone could also match
        // before the caption is set.
        prompter.when = [zip, form] {
            return zip->busy() && form->windowTitle() == QLatin1String("Bir - Zorlant");
        };
        // This runs inside the first save, so the second click is nested in it and returns before
        // the first one finishes.
        prompter.then = [form] {
            form->Edit1->setText(QStringLiteral("İki"));
            form->RichEdit1->setPlainText(QStringLiteral("ikinci metin"));
            form->ToolButton3->click();
        };
        s.save(QStringLiteral("Bir"), QStringLiteral("birinci metin"));

        QCOMPARE(prompter.fired, 1);
        QCOMPARE(s.log.texts(), QStringList{"Error - the archive is busy, \"İki\" was not stored!"});
        QCOMPARE(s.stored(), QStringList{"Bir"});
        // The first save succeeds, and a success normally brings back the help text. Here the
        // editor holds the refused note by then, so it must be left alone.
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("ikinci metin"));
        QCOMPARE(s.form->windowTitle(), Saved);
        QCOMPARE(filesIn(s.fx.tmp()), QStringList{});
    }

    // Another window changes the personal archive: this one waits with the busy cursor, keeping
    // the window alive, and stores the text once the other is done, or says so after its wait and
    // keeps the text.
    void saveWaitsForAnotherWindow_data() {
        QTest::addColumn<bool>("otherFinishes");
        QTest::newRow("the other window finishes during the wait") << true;
        QTest::newRow("the other window keeps the archive past the wait") << false;
    }
    void saveWaitsForAnotherWindow() {
        QFETCH(bool, otherFinishes);
        Saver s;
        QVERIFY(s.open());
        QVERIFY(s.fx.makeZip(PersonalArchive, {{"Eski", rtf("e")}}));
        // A second lock object plays the other window; destroying it gives the archive free.
        auto other = std::make_unique<archive::ArchiveLock>();
        int error = 0;
        QVERIFY(other->open(PersonalArchive, &error));
        QVERIFY(other->tryLock());
        // The release at 150 ms falls well within the wait of 600 ms. In the other row nothing
        // releases the lock, so the wait runs out.
        s.form->ZipMaster1->setLockWait(600);
        int cursorDuringWait = -1;
        // save() returns after the wait, so this timer can fire during it only if the wait keeps
        // handling events. Otherwise the cursor value stays -1 and the test fails.
        QTimer::singleShot(150, [&] {
            const QCursor* c = QGuiApplication::overrideCursor();
            cursorDuringWait = c ? int(c->shape()) : -1;
            if (otherFinishes)
                other.reset();
        });
        s.save(QStringLiteral("Bekleyen"), QStringLiteral("bekleyen metin"));

        QCOMPARE(cursorDuringWait, int(Qt::WaitCursor));
        // The busy cursor has to be taken back on both ways out, whether the wait succeeded or
        // not.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(filesIn(s.fx.tmp()), QStringList{});
        if (otherFinishes) {
            QCOMPARE(s.log.texts(), QStringList{});
            // The new entry goes behind the existing one, and what the archive held is kept.
            QCOMPARE(s.stored(), (QStringList{"Eski", "Bekleyen"}));
            QCOMPARE(s.form->RichEdit1->toPlainText(), QString::fromLatin1(StartText));
            return;
        }
        QCOMPARE(s.log.texts(),
                 QStringList{"The archive \"benim.pxo\" is being changed by another window; it "
                             "was left as it was. Try again in a moment."});
        QCOMPARE(s.stored(), QStringList{"Eski"});
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("bekleyen metin"));
        QVERIFY(s.form->RichEdit1->document()->isModified());
    }

    // A personal archive marked read-only stays as it is: the save keeps its text, the delete its
    // entry.
    void readOnlyArchiveIsNotChanged() {
        Saver s;
        QVERIFY(s.open());
        QVERIFY(s.fx.makeZip(PersonalArchive, {{"Eski", rtf("e")}}));
        // On Unix, write protection does not keep a file from being replaced by a rename, which
        // needs rights to the folder only. The program has to respect the mode itself, so the
        // bytes are compared at the end.
        QVERIFY(::chmod(QFile::encodeName(PersonalArchive).constData(), 0444) == 0);
        QFile archive(PersonalArchive);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray before = archive.readAll();
        archive.close();
        s.save(QStringLiteral("Yeni"), QStringLiteral("saklanamayan metin"));
        QCOMPARE(s.log.texts(), QStringList{"Zip file could not be opened"});
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("saklanamayan metin"));

        // The failed save leaves the earlier section open, so the personal one is opened here to
        // have an entry to delete.
        s.form->SpeedButton6Click();
        s.click(QStringLiteral("Eski"));
        s.log.clear();
        // A marker: a successful delete would overwrite it with its own message.
        s.form->Edit1->setText(QStringLiteral("yazılan"));
        s.form->Button6->click();
        QCOMPARE(s.log.texts(), QStringList{"Zip file could not be opened"});
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("yazılan"));
        QCOMPARE(listed(*s.form), QStringList{"Eski"});
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), before);
    }

    // A save killed on the way leaves its folder with the note in clear text; the next save removes
    // such folders, never one that a running save holds, one just made, or anything else.
    void nextSaveRemovesFoldersOfKilledSaves() {
        Saver s;
        QVERIFY(s.open());
        const QDir tmp(s.fx.tmp());
        // Sets access and modification time two hours back, so the folder counts as left over. A
        // QVERIFY in a lambda leaves just the lambda, so a failure is recorded while the test goes
        // on.
        const auto age = [&tmp](const QString& name) {
            const timespec times[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(tmp.filePath(name)).constData(), times, 0) == 0);
        };
        // Ageing comes last because creating the note inside gives the folder a new modification
        // time.
        const auto makeFolder = [&tmp, &age](const QString& name, bool old) {
            QVERIFY(tmp.mkdir(name));
            QFile note(tmp.filePath(name + QStringLiteral("/Notum")));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write("{\\rtf1 gizli metin}");
            note.close();
            if (old)
                age(name);
        };
        makeFolder(QStringLiteral("zorlant-save-Ab12Cd"), true);  // killed
        makeFolder(QStringLiteral("zorlant-save-Xy98Zw"), true);  // still running, for a long time
        makeFolder(QStringLiteral("zorlant-save-Fresh1"), false); // just made
        // Old and with the same beginning, but not of the form the save's own folders have, so it
        // must stay.
        makeFolder(QStringLiteral("zorlant-save-other-thing"), true);
        // A link inside a killed save's folder: the link goes, what it points to stays.
        QFile outside(s.fx.parent() + QStringLiteral("/outside.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        QVERIFY(QFile::link(outside.fileName(), tmp.filePath(QStringLiteral("zorlant-save-Ab12Cd/link"))));
        // Adding the link renewed the folder's time; without ageing it again it would pass for one
        // just made.
        age(QStringLiteral("zorlant-save-Ab12Cd"));
        // A running save is recognised by the lock on its folder, not by its age. flock belongs to
        // the open descriptor, so it also holds against another open in this same process, until
        // the close after the save.
        const int running =
            ::open(QFile::encodeName(tmp.filePath(QStringLiteral("zorlant-save-Xy98Zw"))).constData(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(running >= 0);
        QVERIFY(::flock(running, LOCK_EX) == 0);

        s.save(QStringLiteral("Notum"), QStringLiteral("yeni metin"));
        ::close(running);
        QCOMPARE(s.stored(), QStringList{"Notum"});
        // The killed save's folder is gone, and so is the one this save made for itself.
        QCOMPARE(filesIn(s.fx.tmp()),
                 (QStringList{"zorlant-save-Fresh1", "zorlant-save-Xy98Zw", "zorlant-save-other-thing"}));
        QVERIFY(outside.exists());
    }

    // A file size limit makes the write fail instead of ending the program: the box says so and the
    // text stays.
    void fileSizeLimitFailsTheSaveKeepingText() {
        Saver s;
        QVERIFY(s.open());
        // Random bytes hardly compress, so the archive is large beside the new note. The fixed
        // seed gives the same data on each run.
        QByteArray noise(200 * 1024, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        QVERIFY(s.fx.makeZip(PersonalArchive, {{"Büyük", noise}}));
        // With the limit at the present size, an archive with one more entry cannot fit, while the
        // small note still can.
        const qint64 size = QFileInfo(PersonalArchive).size();
        // Just the soft limit is lowered, which a process may raise again up to the hard one. It
        // is put back right after the save and before the checks, because a failing check returns
        // at once and would leave later tests under the limit.
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(size); // room for the note, not for the new archive
        // Writing past this limit raises SIGXFSZ, which ends a process by default. The write
        // returns an error instead only when the signal is ignored or handled.
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
        s.save(QStringLiteral("Sığmayan"), QStringLiteral("sığmayan metin"));
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &saved) == 0);

        QCOMPARE(s.log.texts().size(), 1);
        QVERIFY2(s.log.texts().first().startsWith(
                     QLatin1String("The archive could not be written; it was left as it "
                                   "was: ")),
                 qPrintable(s.log.texts().first()));
        QCOMPARE(s.form->RichEdit1->toPlainText(), QStringLiteral("sığmayan metin"));
        QCOMPARE(QFileInfo(PersonalArchive).size(), size);
        QCOMPARE(s.stored(), QStringList{"Büyük"});
        // The lock file and the two archives are the complete list, so no half-written new archive
        // is left beside them.
        QCOMPARE(filesIn(s.fx.cwd()), (QStringList{".benim.pxo.lock", PersonalArchive, HelpArchive}));
    }

    void deleteNeedsFocusedSelectedEntryOfPersonalSection_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("nothing selected right after opening") << "fresh";
        QTest::newRow("focused entry deselected") << "deselected";
        QTest::newRow("another section open") << "other";
    }
    // In each situation one condition for deleting is missing, and the button must then do nothing
    // at all: no message, no change to the archive, the list, the editor or the name field.
    void deleteNeedsFocusedSelectedEntryOfPersonalSection() {
        QFETCH(QString, situation);
        Saver s;
        QVERIFY(s.open());
        QVERIFY(s.fx.makeZip(PersonalArchive, {{"Ajanda", rtf("a")}, {"Notlar", rtf("n")}}));
        s.form->SpeedButton6Click();
        if (situation == "deselected") {
            s.click(QStringLiteral("Ajanda"));
            // Removes the selection but keeps row 0 current, so being current alone must not be
            // enough.
            s.form->ListBox1->setCurrentRow(0, QItemSelectionModel::Deselect);
        } else if (situation == "other") {
            // Here an entry may be both current and selected, but the open section is not the
            // personal one.
            s.form->SpeedButton9Click();
            s.form->ListBox1->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        }
        s.form->Edit1->setText(QStringLiteral("yazılan"));
        const QString editor = s.form->RichEdit1->toPlainText();
        const QStringList list = listed(*s.form);
        s.log.clear();
        // Calls the handler directly, since click() does nothing on a disabled button and the test
        // would then pass without reaching the handler's own checks.
        s.form->Button6Click(s.form->Button6);
        QCOMPARE(s.stored(), (QStringList{"Ajanda", "Notlar"}));
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("yazılan"));
        QCOMPARE(s.form->RichEdit1->toPlainText(), editor);
        QCOMPARE(listed(*s.form), list);
        QCOMPARE(s.log.texts(), QStringList{});
    }

    // After a delete the list is read again with nothing selected. That keeps a second press from
    // taking the entry that moved up into the deleted one's row, here "Plan".
    void deleteRemovesClickedEntryOnce() {
        Saver s;
        QVERIFY(s.open());
        QVERIFY(
            s.fx.makeZip(PersonalArchive, {{"Ajanda", rtf("a")}, {"Notlar", rtf("n")}, {"Plan", rtf("p")}}));
        s.form->SpeedButton6Click();
        s.click(QStringLiteral("Notlar"));
        s.form->Button6->click();
        QCOMPARE(s.stored(), (QStringList{"Ajanda", "Plan"}));
        QCOMPARE(listed(*s.form), (QStringList{"Ajanda", "Plan"}));
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("Dosya silindi"));
        // The deleted note leaves the editor too, so its text is not on show without an entry
        // behind it.
        QCOMPARE(s.form->RichEdit1->toPlainText(), QString::fromLatin1(StartText));
        QVERIFY(s.form->ListBox1->selectedItems().isEmpty());
        // A second press without a click finds nothing selected.
        s.form->Edit1->setText(QStringLiteral("yazılan"));
        s.form->Button6->click();
        QCOMPARE(s.stored(), (QStringList{"Ajanda", "Plan"}));
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("yazılan"));
    }

    void deleteWithSeveralSelectedTakesOnlyTheFocused() {
        Saver s;
        QVERIFY(s.open());
        QVERIFY(
            s.fx.makeZip(PersonalArchive, {{"Ajanda", rtf("a")}, {"Notlar", rtf("n")}, {"Plan", rtf("p")}}));
        s.form->SpeedButton6Click();
        s.form->ListBox1->selectAll();
        // Select adds to the selection instead of replacing it, so the three entries stay selected
        // while row 1, "Notlar", becomes the current one.
        s.form->ListBox1->setCurrentRow(1, QItemSelectionModel::Select);
        s.form->Button6->click();
        QCOMPARE(s.stored(), (QStringList{"Ajanda", "Plan"}));
    }

    void deleteThatFailsKeepsPrompt_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused while an extraction runs") << true;
        QTest::newRow("archive gone") << false;
    }
    // Two ways to fail: the component refuses because it is extracting, or the archive has
    // vanished. Both must leave the name field alone, as its success message would be untrue.
    void deleteThatFailsKeepsPrompt() {
        QFETCH(bool, refused);
        Saver s;
        QVERIFY(s.open());
        QVERIFY(s.fx.makeZip(PersonalArchive, {{"Ajanda", rtf("a")}, {"Notlar", rtf("n")}}));
        s.form->SpeedButton6Click();
        s.form->Edit1->setText(QStringLiteral("yazılan"));
        HookPrompter prompter;
        if (refused) {
            s.form->ZipMaster1->setPrompter(&prompter);
            archive::ZipMaster* zip = s.form->ZipMaster1;
            TForm3* form = s.form.get();
            prompter.when = [zip] {
                return zip->unzipBusy();
            };
            // The click that starts the extraction has already made "Notlar" current and selected,
            // so the nested delete gets as far as the component and is refused there.
            prompter.then = [form] {
                form->Button6->click();
            };
            s.click(QStringLiteral("Notlar"));
            QCOMPARE(prompter.fired, 1);
            QCOMPARE(s.stored(), (QStringList{"Ajanda", "Notlar"}));
        } else {
            s.click(QStringLiteral("Notlar"));
            // Removed after the click, so the list still has its selected entry and the delete
            // goes ahead until it needs the file.
            QVERIFY(QFile::remove(PersonalArchive));
            s.log.clear();
            s.form->Button6->click();
            // value(0) gives a null string for an empty log, so a missing message fails the
            // comparison instead of reading past the end.
            QCOMPARE(s.log.texts().value(0), QStringLiteral("Error - no zip file specified!"));
        }
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("yazılan"));
        // The personal section is read afresh in every case.
        QCOMPARE(s.form->Edit2->text(), PersonalArchive);
        QCOMPARE(s.form->statusPanelText(1), QStringLiteral("BENİM DOSYALARIM"));
        QVERIFY(s.form->ListBox1->selectedItems().isEmpty());
        QCOMPARE(s.form->ZipMaster1->zipFileName(), HelpArchive);
    }

    void promptClickSelectsWholeText() {
        Saver s;
        QVERIFY(s.open());
        // Mouse and key events need a visible window to reach the field.
        s.form->show();
        QTest::mouseClick(s.form->Edit1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(s.form->Edit1->selectedText(), Prompt);
        // One key replaces the whole prompt because it is selected, so the user need not clear it
        // first.
        QTest::keyClick(s.form->Edit1, 'x');
        QCOMPARE(s.form->Edit1->text(), QStringLiteral("x"));
    }

    void unsavedChangesCheck_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        // The answer 0 is a filler: with nothing modified there is no question to answer.
        QTest::newRow("unmodified asks nothing") << false << 0 << true;
        QTest::newRow("No goes on") << true << int(QMessageBox::No) << true;
        QTest::newRow("Yes stops") << true << int(QMessageBox::Yes) << false;
        QTest::newRow("Cancel stops") << true << int(QMessageBox::Cancel) << false;
    }
    void unsavedChangesCheck() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        // The answer is set before the window asks. No archive is needed, so the window is made
        // without a Saver.
        DialogLog log;
        log.confirmAnswer = answer;
        TForm3 form(TForm3::Options{false});
        form.CurrentFileName = QStringLiteral("C:\\Notlar");
        form.RichEdit1->document()->setModified(modified);
        bool wentOn = false;
        // Stopping may come as a false result or as a SilentAbort; in both cases wentOn stays
        // false, so the caller's view is what gets tested.
        try {
            wentOn = form.CheckFileSave();
        } catch (const SilentAbort&) {
        }
        QCOMPARE(wentOn, goesOn);
        if (modified) {
            QCOMPARE(log.requests.size(), 1);
            QCOMPARE(log.requests.first().kind, DialogRequest::Kind::Confirm);
            // The question names the current file in full, with its directory part.
            QCOMPARE(log.requests.first().text,
                     QStringLiteral("Değişiklikleri kayıt edecekmisiniz C:\\Notlar?"));
        } else {
            QCOMPARE(log.requests.size(), 0);
        }
    }
};

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
