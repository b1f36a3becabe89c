// The reader's memory ceiling: small documents that would make the reader copy, pad or keep far
// more than their bytes. Each is generated here, read under the ceiling, and its peak is shown.
#include "readmemory.h"
#include "rtf.h"
#include "rtflimits.h"

#include <QTest>

#include <functional>

using namespace richtext;

namespace {

// Builds one document: a fixed header with font 0 in charset 162, then head once, then item(0) to
// item(count - 1), then the closing brace. Passing the index lets a case vary its items.
QByteArray repeated(const QByteArray& head, qsizetype count,
                    const std::function<QByteArray(qsizetype)>& item) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fcharset162 Arial;}}" + head;
    for (qsizetype i = 0; i < count; ++i)
        out += item(i);
    out += "}";
    return out;
}

// The sanitizer run reads smaller documents of the same shapes: it is many times slower.
qsizetype scaled(qsizetype n) {
    // Divides by 20, which must leave the refused cases above the cell limit: two million rows
    // become 100,000, still 29.9 million cells at 299 a row.
    return readmemory::kSanitized ? n / 20 : n;
}

} // namespace

class TestRtfBounds : public QObject {
    Q_OBJECT
private slots:
    void peakWithinCeiling_data();
    void peakWithinCeiling();
};

// The second column says whether the reader should accept the input. The refused rows are those
// that repeat a wide row definition.
void TestRtfBounds::peakWithinCeiling_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("accepted");
    QByteArray wideRow = "\\trowd";
    // Cell edges at 20, 40 and so on up to 5980 twips, rising so that they describe 299 separate
    // cells.
    for (int i = 1; i <= 299; ++i)
        wideRow += "\\cellx" + QByteArray::number(i * 20);
    QTest::newRow("one row definition of 299 cells, two million rows")
        << repeated(wideRow, scaled(2000000), [](qsizetype) { return QByteArray("\\row"); }) << false;
    QTest::newRow("a million code pages, one per cpg value")
        << repeated({}, scaled(1000000),
                    [](qsizetype i) { return "{\\cpg" + QByteArray::number(2000 + i) + " a}"; })
        << true;
    QTest::newRow("two million tiny pictures of equal bytes")
        << repeated({}, scaled(2000000), [](qsizetype) { return QByteArray("{\\pict\\pngblip 89504e47}"); })
        << true;
    QTest::newRow("a million tiny pictures of different bytes")
        << repeated({}, scaled(1000000),
                    [](qsizetype i) { return "{\\pict\\pngblip " + QByteArray::number(i, 16) + "0}"; })
        << true;
    QTest::newRow("ten million cells in one row") << repeated("\\trowd\\cellx1000\\intbl ", scaled(10000000),
                                                              [](qsizetype) { return QByteArray("\\cell"); })
                                                  << true;
    // The left edge switches between 0 and 1, so no row has the same definition as the one before
    // it.
    QTest::newRow("rows changing a wide definition every row")
        << repeated(wideRow, scaled(500000),
                    [](qsizetype i) { return "\\trleft" + QByteArray::number(i % 2) + "\\row"; })
        << false;
    // Item 499 of each 500 closes the cell and the row, so a million items make 2000 rows of 500
    // short paragraphs.
    QTest::newRow("a million paragraphs of a letter in table cells")
        << repeated("\\trowd\\cellx1000\\cellx2000\\intbl ", scaled(1000000),
                    [](qsizetype i) { return QByteArray(i % 500 == 499 ? "a\\cell\\row " : "a\\par "); })
        << true;
    // Bold goes on and off at each letter, so neighbouring runs differ in format and cannot be
    // joined into one.
    QTest::newRow("half a million runs of a letter each")
        << repeated({}, scaled(500000), [](qsizetype i) { return QByteArray(i % 2 ? "\\b a" : "\\b0 a"); })
        << true;
}

void TestRtfBounds::peakWithinCeiling() {
    QFETCH(QByteArray, input);
    QFETCH(bool, accepted);
    const qint64 ceiling = readMemoryCeiling(input.size());
    const readmemory::Outcome o = readmemory::read(input, ceiling);
    // Printed before the checks, so that a failing case still shows its figures.
    qInfo("%s: %.1f MB of RTF, peak %.1f MB (%.1f times the RTF), ceiling %.1f MB", QTest::currentDataTag(),
          input.size() / 1048576.0, o.peakBytes / 1048576.0, double(o.peakBytes) / input.size(),
          ceiling / 1048576.0);
    // Checked first, because a child process that died reports a peak of 0, which would pass the
    // next check.
    QVERIFY2(o.finished, "the read did not end within its memory ceiling");
    QVERIFY2(o.peakBytes <= ceiling, "the read's peak is over its ceiling");
    QCOMPARE(o.accepted, accepted);
    // The refusal must be about the number of cells, not some other error that happens to end the
    // read.
    if (!accepted)
        QVERIFY2(o.error.contains("cells"), qPrintable(o.error));
}

QTEST_MAIN(TestRtfBounds)
#include "tst_rtfbounds.moc"
