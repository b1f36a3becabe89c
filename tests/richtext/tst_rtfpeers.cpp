/*
 * Builds a document with Turkish and Greek text, a bullet list, a numbered list and a table,
 * stores it with writeRtf and has LibreOffice convert the file to plain text. The result is
 * compared line by line with the text expected, so a lost character, list marker or cell shows up.
 * The test works in a temporary directory and is skipped where soffice is not found.
 */
#include "rtf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace richtext;

// What the writer stores must open in other RTF readers with the same text: LibreOffice converts
// it to plain text here, which shows its list markers and one line per table cell.
class TestRtfPeers : public QObject {
    Q_OBJECT
private slots:
    void libreOfficeReadsTheSameText();
};

void TestRtfPeers::libreOfficeReadsTheSameText() {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/install-deps installs it");

    QTextDocument d;
    QTextCursor c(&d);
    c.insertText("Dönem sonu işlemleri: ığüşöç İĞÜŞÖÇ");
    c.insertBlock();
    c.insertText(QString::fromUtf8("Yunan α, € ve {parantez} \\ ters"));
    c.insertBlock();
    c.insertText("birinci öğe");
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // createList makes the current paragraph the first item, and the next insertBlock carries the
    // membership on to the second.
    QTextList* bullets = c.createList(lf);
    c.insertBlock();
    c.insertText("ikinci öğe");
    c.insertBlock();
    // The new paragraph inherited the list from the one before it. It has to be taken out, and its
    // block format reset, or "sayılar" would be an indented item.
    bullets->remove(c.block());
    c.setBlockFormat(QTextBlockFormat());
    c.insertText("sayılar");
    c.insertBlock();
    c.insertText("bir");
    lf.setStyle(QTextListFormat::ListDecimal);
    QTextList* numbers = c.createList(lf);
    c.insertBlock();
    c.insertText("iki");
    c.insertBlock();
    numbers->remove(c.block());
    c.setBlockFormat(QTextBlockFormat());
    c.insertText("tablo:");
    QTextTable* t = c.insertTable(2, 2);
    const QStringList cells{"Hesap", "Tutar", "100 Kasa", "1.250,00"};
    // Fills the table row by row: i = 2 gives row 1, column 0, which gets "100 Kasa".
    for (int i = 0; i < 4; ++i)
        t->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells[i]);
    // Qt keeps a paragraph after a table, and the end of the document is in it, so "son" stands
    // below the table and not in its last cell.
    QTextCursor end(&d);
    end.movePosition(QTextCursor::End);
    end.insertText("son");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("belge.rtf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(writeRtf(d));
    // Closing flushes the RTF to disk before the other process opens it.
    f.close();
    QProcess p;
    // A private profile, so that runs in parallel do not share LibreOffice's user folder.
    p.start(soffice,
            {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(), "--headless",
             "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(), f.fileName()});
    QVERIFY(p.waitForStarted());
    // The first start with a new profile can be slow, hence 90 seconds. On a timeout the process
    // is killed and waited for, so that it is gone before the temporary directory is removed.
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        QFAIL("LibreOffice did not finish the conversion in time");
    }
    QFile txt(dir.filePath("belge.txt"));
    // The output file is the proof of success; the exit code is not looked at. If the file is
    // missing, what soffice printed as errors is the failure message.
    QVERIFY2(txt.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    QString text = QString::fromUtf8(txt.readAll());
    // A byte order mark at the start would make the first line differ.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The markers are LibreOffice's own rendering of the lists: the numbers start at 1 after the
    // bullets, and the table gives one line per cell, row by row.
    const QStringList expected{"Dönem sonu işlemleri: ığüşöç İĞÜŞÖÇ",
                               QString::fromUtf8("Yunan α, € ve {parantez} \\ ters"),
                               QString::fromUtf8("    • birinci öğe"),
                               QString::fromUtf8("    • ikinci öğe"),
                               "sayılar",
                               "    1. bir",
                               "    2. iki",
                               "tablo:",
                               "Hesap",
                               "Tutar",
                               "100 Kasa",
                               "1.250,00",
                               "son"};
    QCOMPARE(text.split('\n').join('\n').trimmed(), expected.join('\n'));
}

QTEST_MAIN(TestRtfPeers)
#include "tst_rtfpeers.moc"
