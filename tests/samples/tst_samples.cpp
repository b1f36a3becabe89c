// The sample archives as the program meets them: built by the samples target, opened with the
// archive component and the default archive password, every entry read by the RTF codec.

#include "rtf.h"
#include "settings.h"
#include "zipmaster.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <optional>

namespace {

// Fails the test on any box of the component: a sample must open without a question.
class StrictPrompter : public archive::ZipPrompter {
public:
    // The text is only recorded, so a box raised deep inside a call does not end the test by
    // itself. The tests that compare messages with an empty list fail at that point and print what
    // was shown.
    void showMessage(const QString& text) override { messages << text; }
    // A request for a password leaves its mark in messages and gets no answer, so an archive that
    // the preset password does not open cannot keep the test waiting for a user.
    std::optional<QString> askPassword(const QString&, const QString&) override {
        messages << QStringLiteral("password asked");
        return std::nullopt;
    }
    void processEvents() override {}
    QStringList messages;
};

// Looks at the direct children of the root frame, so a table nested in a cell of another table is
// not listed. The tables belong to doc, and the pointers must not be used after it is gone.
QList<QTextTable*> tablesOf(QTextDocument& doc) {
    QList<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

QString cellText(QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    // Selecting from the first to the last cursor position takes in a cell of several paragraphs.
    // selectedText() parts those with U+2029 instead of a newline, and trimmed() drops blanks at
    // both ends, so padding in a cell does not spoil a comparison with a label.
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText().trimmed();
}

// The amount in the last-but-one column (current period) of the row whose second cell is label.
std::optional<qint64> amountOfRow(QTextDocument& doc, const QString& label) {
    for (QTextTable* t : tablesOf(doc))
        for (int r = 0; r < t->rows(); ++r)
            if (t->columns() >= 3 && cellText(t, r, 1) == label) {
                // Counted from the right, so the column follows the width of the table: with four
                // columns the amount is read at index 2.
                QString amount = cellText(t, r, t->columns() - 2);
                // The points group thousands and have to go before the conversion, since
                // toLongLong() takes no separators: "1.250.000" becomes 1250000.
                amount.remove(QLatin1Char('.'));
                bool ok = false;
                const qint64 v = amount.toLongLong(&ok);
                // A matching row whose amount is blank or not a whole number is passed over, and
                // the search goes on with the rows and tables that follow.
                if (ok)
                    return v;
            }
    // An empty result means that no usable amount was found, which a returned 0 could not tell
    // apart from a real zero. Callers test it before they dereference it.
    return std::nullopt;
}

} // namespace

// The helpers stand above the slots section on purpose: Qt Test runs private slots as tests, so
// open(), extract() and archiveRows() must stay ordinary methods.
class TestSamples : public QObject {
    Q_OBJECT

    QDir built;
    QDir sources;
    // Holds the path given as the configuration file. It is a member so that the folder stays in
    // place for as long as the tests run.
    QTemporaryDir home;

    // Opens one sample archive; the entry names come from its directory.
    QStringList open(archive::ZipMaster& zip, StrictPrompter& prompter, const QString& name) {
        // The prompter goes in before the file name, so that a box raised while the archive is
        // being opened is already recorded.
        zip.setPrompter(&prompter);
        zip.setZipFileName(built.filePath(name + QStringLiteral(".pxo")));
        QStringList names;
        for (const archive::ZipDirEntry& e : zip.dirEntries())
            names << e.fileName;
        // The names keep the order of the archive's directory; a caller that compares whole lists
        // has to sort them first.
        return names;
    }

    QByteArray extract(archive::ZipMaster& zip, const QString& entry) {
        // Set before the extraction because the entries are encrypted. Without it the component
        // would have to ask, and StrictPrompter gives no answer.
        zip.setPassword(zorlant::Settings::archivePassword());
        archive::ZipStream* s = zip.extractEntryToStream(entry);
        // A failed extraction yields no stream and becomes an empty array here, so the failure
        // surfaces in the caller's checks of the content and not as a null pointer.
        return s ? s->data() : QByteArray();
    }

    void archiveRows() {
        QTest::addColumn<QString>("archive");
        // False means that a table is not required; one that turns up anyway is no failure.
        QTest::addColumn<bool>("needsTables");
        QTest::addColumn<QString>("mustContain");
        QTest::newRow("concepts and policies") << "qztkp" << true << QStringLiteral("İhtiyatlılık Kavramı");
        QTest::newRow("financial statements") << "qzmtb" << true << QStringLiteral("DÖNEN VARLIKLAR");
        QTest::newRow("chart of accounts") << "qzhp" << true << QStringLiteral("Genel Yönetim Giderleri");
        QTest::newRow("personal notes") << "benim" << false << QStringLiteral("Ay Sonu Yapılacaklar");
        QTest::newRow("help") << "yardim" << true << QStringLiteral("Zorlant");
    }

private slots:
    // Runs once before the tests, and a failed check here keeps all of them from running. Both
    // folders come from the environment, so the test has to be started with the two variables set.
    void initTestCase() {
        built = QDir(qEnvironmentVariable("ZORLANT_SAMPLES"));
        sources = QDir(qEnvironmentVariable("ZORLANT_SAMPLE_SOURCES"));
        QVERIFY2(built.exists(), "ZORLANT_SAMPLES names no folder");
        QVERIFY2(sources.exists(), "ZORLANT_SAMPLE_SOURCES names no folder");
        // The samples must open with the built-in password, whatever this machine's configuration says.
        QVERIFY(home.isValid());
        // Nothing creates none.conf, so the variable names a file that does not exist in an
        // otherwise empty folder. Both variables are dealt with here because the first call of
        // archivePassword() comes later, in the test functions.
        qputenv("ZORLANT_CONFIG", home.filePath(QStringLiteral("none.conf")).toLocal8Bit());
        qunsetenv("ZORLANT_ARCHIVE_PASSWORD");
    }

    // Every source file is an entry named after it, Turkish letters included, and nothing else is.
    void entriesAreTheSources_data() { archiveRows(); }
    void entriesAreTheSources() {
        QFETCH(QString, archive);
        QStringList expected;
        // chopped(4) takes off ".rtf", so "05-Özkaynaklar.rtf" is expected as the entry
        // "05-Özkaynaklar".
        for (const QString& f :
             QDir(sources.filePath(archive)).entryList({QStringLiteral("*.rtf")}, QDir::Files))
            expected << f.chopped(4);
        // Without this an empty source folder and an archive that lists nothing would compare as
        // equal, and the test would pass having checked nothing.
        QVERIFY(!expected.isEmpty());

        archive::ZipMaster zip;
        StrictPrompter prompter;
        QStringList names = open(zip, prompter, archive);
        // Checked ahead of the names, so that a failed opening reports the component's own text
        // and not just a difference between two lists.
        QCOMPARE(prompter.messages, QStringList());
        // The folder listing and the archive each have their own order, so both lists are sorted
        // by the same rule. Duplicates survive sorting, which makes an entry stored twice fail the
        // comparison.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        for (const archive::ZipDirEntry& e : zip.dirEntries())
            QVERIFY2(e.encrypted, qPrintable(e.fileName));
    }

    // Each entry extracts with the default password and reads as RTF whose heading names the title.
    void entriesReadAsRichText_data() { archiveRows(); }
    void entriesReadAsRichText() {
        QFETCH(QString, archive);
        QFETCH(bool, needsTables);
        QFETCH(QString, mustContain);

        archive::ZipMaster zip;
        StrictPrompter prompter;
        const QStringList names = open(zip, prompter, archive);
        // Both flags gather over the whole archive: one entry with a table and one with the
        // expected text are enough, and they may be different entries.
        bool sawTable = false;
        bool sawText = false;
        for (const QString& name : names) {
            const QByteArray bytes = extract(zip, name);
            // The declared code page, 1254, is the Turkish Windows one. An entry that could not be
            // extracted arrives as an empty array and fails here, before the codec sees it.
            QVERIFY2(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1254"), qPrintable(name));
            QTextDocument doc;
            QString error;
            QVERIFY2(richtext::readRtf(bytes, doc, &error), qPrintable(name + QStringLiteral(": ") + error));

            // The title without its ordering number is the document's heading: bold and larger.
            const QString title = QString(name).remove(QRegularExpression(QStringLiteral("^\\d+-")));
            const QTextBlock heading = doc.firstBlock();
            // A containment test, so the heading may say more than the entry name. For "07-Maliyet
            // Hesapları" it has to include "Maliyet Hesapları".
            QVERIFY2(heading.text().contains(title),
                     qPrintable(name + QStringLiteral(" / ") + heading.text()));
            // The format is taken from the first fragment of the heading only. The check above has
            // shown that the block holds the title, so there is a fragment to read.
            const QTextCharFormat f = heading.begin().fragment().charFormat();
            // fontPointSize() is 0 when the format sets no size, so a heading that merely inherits
            // its size fails as well.
            QVERIFY2(f.fontWeight() >= QFont::Bold && f.fontPointSize() > 10, qPrintable(name));

            sawTable = sawTable || !tablesOf(doc).isEmpty();
            sawText = sawText || doc.toPlainText().contains(mustContain);
        }
        // Placed after the loop to cover boxes from the opening and from every extraction. An
        // archive without entries gets past this line but fails below, where sawText is still
        // false.
        QCOMPARE(prompter.messages, QStringList());
        if (needsTables)
            QVERIFY(sawTable);
        QVERIFY2(sawText, qPrintable(mustContain));
    }

    // The help archive holds the start document under its exact name, and it names the program.
    void helpHoldsTheStartDocument() {
        archive::ZipMaster zip;
        StrictPrompter prompter;
        // contains() on a string list compares whole names, so a longer or differently numbered
        // name does not count.
        QVERIFY(open(zip, prompter, QStringLiteral("yardim")).contains(QStringLiteral("00-Program Hakları")));
        QTextDocument doc;
        QVERIFY(richtext::readRtf(extract(zip, QStringLiteral("00-Program Hakları")), doc));
        QVERIFY(doc.toPlainText().contains(QStringLiteral("Zorlant")));
        QCOMPARE(prompter.messages, QStringList());
    }

    // Tables and lists come through the codec as tables and lists, with the account lines in cells.
    void chartAndStatementsHaveTablesAndLists_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("account");
        QTest::newRow("current assets") << "qzhp"
                                        << "01-Dönen Varlıklar"
                                        << "100"
                                        << "Kasa";
        QTest::newRow("short-term liabilities") << "qzhp"
                                                << "03-Kısa Vadeli Yabancı Kaynaklar"
                                                << "320"
                                                << "Satıcılar";
        QTest::newRow("equity") << "qzhp"
                                << "05-Özkaynaklar"
                                << "500"
                                << "Sermaye";
        QTest::newRow("cost accounts") << "qzhp"
                                       << "07-Maliyet Hesapları"
                                       << "770"
                                       << "Genel Yönetim Giderleri";
        QTest::newRow("balance sheet assets") << "qzmtb"
                                              << "02-Bilanço Aktif"
                                              << "153"
                                              << "Ticari Mallar";
        QTest::newRow("income statement") << "qzmtb"
                                          << "04-Gelir Tablosu"
                                          << "600"
                                          << "Yurtiçi Satışlar";
    }
    void chartAndStatementsHaveTablesAndLists() {
        QFETCH(QString, archive);
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(QString, account);

        archive::ZipMaster zip;
        StrictPrompter prompter;
        // Called for its effect on zip; the names are not needed, because each row states its
        // entry.
        open(zip, prompter, archive);
        QTextDocument doc;
        QVERIFY(richtext::readRtf(extract(zip, entry), doc));
        // Once set it stays set: the inner loop tests it before reading a row, so a later table
        // cannot overwrite a hit.
        bool found = false;
        for (QTextTable* t : tablesOf(doc))
            for (int r = 0; r < t->rows() && !found; ++r)
                found = cellText(t, r, 0) == code && cellText(t, r, 1) == account;
        QVERIFY2(found, qPrintable(code + QLatin1Char(' ') + account));
    }

    void chartStructureHasBulletAndNumberedLists() {
        archive::ZipMaster zip;
        StrictPrompter prompter;
        open(zip, prompter, QStringLiteral("qzhp"));
        QTextDocument doc;
        QVERIFY(richtext::readRtf(extract(zip, QStringLiteral("00-Hesap Planının Yapısı")), doc));
        // A set, because each paragraph of a list reports the style again. Blocks outside a list
        // have no textList() and add nothing.
        QSet<int> styles;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (QTextList* list = b.textList())
                styles << int(list->format().style());
        QVERIFY(styles.contains(QTextListFormat::ListDisc));
        QVERIFY(styles.contains(QTextListFormat::ListDecimal));
    }

    // The sample balance sheet balances, and its net profit is the income statement's.
    void sampleBalanceSheetBalances() {
        archive::ZipMaster zip;
        StrictPrompter prompter;
        open(zip, prompter, QStringLiteral("qzmtb"));
        QTextDocument assets, liabilities, income;
        QVERIFY(richtext::readRtf(extract(zip, QStringLiteral("02-Bilanço Aktif")), assets));
        QVERIFY(richtext::readRtf(extract(zip, QStringLiteral("03-Bilanço Pasif")), liabilities));
        QVERIFY(richtext::readRtf(extract(zip, QStringLiteral("04-Gelir Tablosu")), income));
        // The label must equal the whole cell text. That is why "Dönem Net Kârı" below does not
        // match a row named "Dönem Net Kârı veya Zararı".
        const auto totalAssets = amountOfRow(assets, QStringLiteral("AKTİF (VARLIKLAR) TOPLAMI"));
        const auto totalSources = amountOfRow(liabilities, QStringLiteral("PASİF (KAYNAKLAR) TOPLAMI"));
        // Both results are checked before they are dereferenced; a missing row would otherwise be
        // read from an empty optional.
        QVERIFY(totalAssets && totalSources);
        QCOMPARE(*totalAssets, *totalSources);
        const auto netProfit = amountOfRow(liabilities, QStringLiteral("Dönem Net Kârı"));
        const auto bottomLine = amountOfRow(income, QStringLiteral("Dönem Net Kârı veya Zararı"));
        QVERIFY(netProfit && bottomLine);
        QCOMPARE(*netProfit, *bottomLine);
    }

    // A standard zip tool opens the archives with the same password: they are plain encrypted zips.
    void infoZipTestsTheArchives_data() { archiveRows(); }
    void infoZipTestsTheArchives() {
        QFETCH(QString, archive);
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        // The tool is looked up on the PATH, and a machine without it skips the row instead of
        // failing.
        if (unzip.isEmpty())
            QSKIP("Info-ZIP unzip is not installed");
        QProcess p;
        // The arguments go to the process as a list, without a shell, so blanks or special
        // characters in the password need no quoting. The option -t tests the entries without
        // writing files, and -qq silences the output.
        p.start(unzip, {QStringLiteral("-tqq"), QStringLiteral("-P"), zorlant::Settings::archivePassword(),
                        built.filePath(archive + QStringLiteral(".pxo"))});
        // Also false when the process could not be started, so the exit code below is read only
        // from a finished run.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
    }
};

// Creates an application object with GUI support, which the fonts of the text documents rely on.
QTEST_MAIN(TestSamples)
#include "tst_samples.moc"
