// The preview component alone: units, the order of its events, shown page, own paging, printing.
#include "failure.h"
#include "pagetext.h"
#include "printpreview.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using print::PrintPreview;
using State = PrintPreview::State;

namespace {

// A text of `lines` numbered paragraphs.
QString numberedLines(int lines) {
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("Line %1").arg(i);
    // Joined without a trailing newline, so the editor gets exactly `lines` paragraphs; 0 gives an
    // empty text.
    return out.join(QLatin1Char('\n'));
}

// In hundredths of a millimetre, so it fits the page only once the preview's units are mmHiMetric.
// At 96 ppi the paper measures 21008 by 29713, which leaves 2000 below the bottom edge at 27713.
const print::UnitRect Rect{2000, 2000, 20008, 27713};

// Builds the editor's text into pages the way the program does; each page gets a marker first.
int build(PrintPreview& preview, const QTextEdit& editor) {
    preview.setUnits(print::Units::mmHiMetric);
    // newPage fires before the opening page is counted, hence PageCount() + 1: the first page sees
    // a count of 0 and gets "marker 1". The baseline at 28713 lies 1000 below Rect.bottom, so the
    // marker cannot be mistaken for text inside the area.
    QMetaObject::Connection c = QObject::connect(&preview, &PrintPreview::newPage, [&] {
        preview.PageCanvas()->drawText(QPointF(0, 28713),
                                       QStringLiteral("marker %1").arg(preview.PageCount() + 1));
    });
    preview.BeginDoc();
    int offset = 0;
    // A page limit of 0 means no limit, so this call runs to the end of the text, starting from
    // offset 0. The result is the number of pages drawn, which the tests compare with PageCount().
    const int drawn = preview.RenderRichEditPages(Rect, &editor, 0, offset);
    preview.EndDoc();
    // The slot captures locals by reference and must not outlive this call; left connected, it
    // would also draw a second marker on a later build with the same preview.
    QObject::disconnect(c);
    return drawn;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A program that cannot start or runs past 30 seconds gives an empty string. The exit code is
    // not looked at, so callers judge by the text and show it when a check fails.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data fills the rows for the
// slot of the same name. Each test makes its own PrintPreview, so no state passes from one to the
// next.
class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void convertLength_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("ppi");
        QTest::addColumn<int>("expected");
        const int px = int(print::Units::mmPixel), hm = int(print::Units::mmHiMetric);
        // From pixels the formula is value * 2540 / ppi, rounded to the nearest: 794 * 2540 / 96 =
        // 21007.9 gives 21008, while at 120 ppi 16806.3 gives 16806.
        QTest::newRow("paper width at 96 ppi") << 794 << px << hm << 96.0 << 21008;
        QTest::newRow("paper height at 96 ppi, rounded up") << 1123 << px << hm << 96.0 << 29713;
        QTest::newRow("paper width at 120 ppi") << 794 << px << hm << 120.0 << 16806;
        QTest::newRow("paper height at 120 ppi") << 1123 << px << hm << 120.0 << 23770;
        // The inverse, 21008 * 96 / 2540 = 794.003, so the rounding on the way out is not visible
        // after the way back.
        QTest::newRow("back to pixels") << 21008 << hm << px << 96.0 << 794;
        QTest::newRow("same unit: unchanged") << 1123 << hm << hm << 120.0 << 1123;
    }
    void convertLength() {
        QFETCH(int, value);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, ppi);
        QTEST(print::convertLength(value, print::Units(from), print::Units(to), ppi), "expected");
    }

    void unitsConvertOnceWithScreenResolution() {
        PrintPreview preview;
        QCOMPARE(preview.paperWidth(), 794);
        preview.setUnits(print::Units::mmHiMetric);
        const double ppi = PrintPreview::screenPixelsPerInch();
        // The expected size is computed from the screen's own resolution, because the number
        // differs between hosts: 21008 at 96 ppi, 16806 at 120.
        QCOMPARE(preview.paperWidth(), qRound(794 * 2540 / ppi));
        QCOMPARE(preview.paperHeight(), qRound(1123 * 2540 / ppi));
        preview.setUnits(print::Units::mmHiMetric); // already set: nothing happens
        QCOMPARE(preview.paperWidth(), qRound(794 * 2540 / ppi));
    }

    void buildFiresEventsInOrder() {
        PrintPreview preview;
        QTextEdit editor;
        editor.setPlainText(numberedLines(180)); // three pages
        QStringList log;
        // Each entry holds the state and counters as they are while the event is being delivered,
        // so the log checks when the counters move as well as the order of the signals.
        auto note = [&](const char* what) {
            const char* state = preview.previewState() == State::Idle ? "idle" : "building";
            log << QStringLiteral("%1 %2 pages=%3 shown=%4")
                       .arg(what, state)
                       .arg(preview.PageCount())
                       .arg(preview.ShownPage());
        };
        connect(&preview, &PrintPreview::changed, [&] { note("change"); });
        connect(&preview, &PrintPreview::beginDoc, [&] {
            note("begin");
            // Were this nested call accepted, its own events would appear in the log and the
            // comparison below would fail.
            preview.BeginDoc(); // not idle: refused, no events
        });
        connect(&preview, &PrintPreview::newPage, [&] { note("new"); });
        connect(&preview, &PrintPreview::endDoc, [&] { note("end"); });
        QCOMPARE(build(preview, editor), 3);
        // The first change arrives while the preview is still idle. For each page, newPage comes
        // before the page is counted and changed after it, so the count steps from 0 to 1 between
        // the two. The shown page becomes 1 with the first page and stays there while the rest are
        // built. endDoc still sees the building state; idle follows it.
        QCOMPARE(log, QStringList({"change idle pages=0 shown=0", "begin building pages=0 shown=0",
                                   "new building pages=0 shown=0", "change building pages=1 shown=1",
                                   "new building pages=1 shown=1", "change building pages=2 shown=1",
                                   "new building pages=2 shown=1", "change building pages=3 shown=1",
                                   "end building pages=3 shown=1"}));
        QCOMPARE(preview.previewState(), State::Idle);
    }

    // Every word lands on exactly one page, inside the text area: no page records a line of its
    // neighbour that it does not show, also where a paragraph, a list item or a table cell breaks
    // across pages. The marker drawn at the opening of a page comes before the page's text.
    void everyWordOnOnePageInsideTheTextArea_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("inOrder");
        // Words such as p3w17 name their paragraph and position, so a word lost, repeated or moved
        // at a page break shows up in the comparison.
        auto words = [](int paragraph, int count) {
            QStringList out;
            for (int w = 1; w <= count; ++w)
                out << QStringLiteral("p%1w%2").arg(paragraph).arg(w);
            return out.join(QLatin1Char(' '));
        };
        QString lines, paragraphs, items, cells;
        for (int i = 1; i <= 150; ++i)
            lines += QStringLiteral("<p>Line %1</p>").arg(i);
        // The lengths vary from 40 words (p = 7) to 94 (p = 6), so page breaks fall at different
        // places within the paragraphs.
        for (int p = 1; p <= 40; ++p)
            paragraphs += QStringLiteral("<p>%1</p>").arg(words(p, 40 + p % 7 * 9));
        for (int p = 1; p <= 40; ++p)
            items += QStringLiteral("<li>%1</li>").arg(words(p, 35 + p % 5 * 8));
        // The second column numbers its paragraphs from 101 to keep its words distinct from the
        // first. A row cut by a page break prints parts of both cells on each page, which is not
        // the order of the plain text, so this row of data asks for no order.
        for (int p = 1; p <= 12; ++p)
            cells += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(words(p, 150), words(100 + p, 90));
        QTest::newRow("one-line paragraphs") << lines << true;
        QTest::newRow("paragraphs breaking across pages") << paragraphs << true;
        QTest::newRow("list items breaking across pages") << "<ol>" + items + "</ol>" << true;
        QTest::newRow("table cells breaking across pages")
            << "<table border=1>" + cells + "</table>" << false;
    }
    void everyWordOnOnePageInsideTheTextArea() {
        QFETCH(QString, html);
        QFETCH(bool, inOrder);
        PrintPreview preview;
        QTextEdit editor;
        editor.setHtml(html);
        const int pages = build(preview, editor);
        // Fewer pages would leave the breaks between pages hardly tested.
        QVERIFY(pages >= 3);
        QCOMPARE(preview.PageCount(), pages);
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        static const QRegularExpression listNumber(QStringLiteral("^\\d+\\.$"));
        QStringList printed;
        for (int n = 1; n <= pages; ++n) {
            const QList<pagetext::Piece> pieces = pagetext::read(preview.page(n));
            QVERIFY(!pieces.isEmpty());
            QCOMPARE(pieces.first().text, QStringLiteral("marker %1").arg(n));
            // The marker is skipped here because its baseline at 28713 would fail the check
            // against Rect.bottom.
            for (const pagetext::Piece& p : pieces.mid(1)) {
                // The range is half open: a baseline exactly on the bottom edge counts as outside.
                QVERIFY2(p.at.y() >= Rect.top && p.at.y() < Rect.bottom,
                         qPrintable(QStringLiteral("page %1 records \"%2\" at y %3 outside the text area")
                                        .arg(n)
                                        .arg(p.text)
                                        .arg(p.at.y())));
                for (const QString& word : p.text.split(blanks, Qt::SkipEmptyParts))
                    if (!listNumber.match(word).hasMatch())
                        printed << word;
            }
        }
        QStringList expected = editor.toPlainText().split(blanks, Qt::SkipEmptyParts);
        // Sorting both lists drops the order but keeps duplicates, so a word printed twice or
        // missing still fails.
        if (!inOrder) {
            printed.sort();
            expected.sort();
        }
        QCOMPARE(printed, expected);
    }

    void pageLimitStopsAndResumes() {
        PrintPreview preview;
        QTextEdit editor;
        editor.setPlainText(numberedLines(150));
        preview.setUnits(print::Units::mmHiMetric);
        preview.BeginDoc();
        int offset = 0;
        // With a limit of 1 the call stops after one page and leaves offset at the first character
        // not yet drawn; the next call takes up from there.
        QCOMPARE(preview.RenderRichEditPages(Rect, &editor, 1, offset), 1);
        QVERIFY(offset > 0);
        const QString rest = editor.toPlainText().mid(offset);
        // These paragraphs are one line each, so a break between lines must leave the remainder
        // starting at a whole "Line n".
        QVERIFY2(rest.startsWith(QLatin1String("Line ")), qPrintable(rest.left(20)));
        // The page drawn by the limited call is still open. Without NewPage() the resumed text
        // would be drawn onto that page instead of a second one.
        preview.NewPage();
        const int more = preview.RenderRichEditPages(Rect, &editor, 0, offset);
        // An offset of -1 says that the whole text has been drawn, which no valid position in the
        // text could express.
        QCOMPARE(offset, -1);
        preview.EndDoc();
        QCOMPARE(preview.PageCount(), 1 + more);
        const QStringList second = pagetext::textsBetween(preview.page(2), Rect.top, Rect.bottom);
        QVERIFY(!second.isEmpty());
        // The second page must open with the very line the first one stopped before: nothing
        // repeated, nothing skipped.
        QCOMPARE(second.first(), rest.section(QLatin1Char('\n'), 0, 0));
    }

    void setShownPage_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("events");
        QTest::newRow("no pages: nothing") << 0 << 2 << 0 << 0;
        QTest::newRow("another page") << 3 << 3 << 3 << 1;
        QTest::newRow("the shown page: no event") << 3 << 1 << 1 << 0;
        QTest::newRow("past the end: clamped") << 3 << 9 << 3 << 1;
        // -4 is clamped to 1, which is already shown after a build, so changed stays silent; 9 out
        // of 3 pages becomes 3 and fires once.
        QTest::newRow("below one: clamped to the shown page") << 3 << -4 << 1 << 0;
    }
    void setShownPage() {
        QFETCH(int, pages);
        QFETCH(int, asked);
        QTextEdit editor;
        // 150 lines fill three pages, as 180 do elsewhere, so a page takes roughly 60 to 74 lines.
        // With 0 pages the text is empty and nothing is built.
        editor.setPlainText(numberedLines(50 * pages));
        PrintPreview preview;
        if (pages > 0)
            QCOMPARE(build(preview, editor), pages);
        // Attached after the build, whose own changed signals would otherwise be counted.
        QSignalSpy spy(&preview, &PrintPreview::changed);
        preview.SetShownPage(asked);
        QTEST(preview.ShownPage(), "shown");
        QTEST(int(spy.count()), "events");
    }

    void ownPagingByKeysAndWheel() {
        PrintPreview preview;
        preview.resize(600, 500);
        preview.setZoomState(PrintPreview::zsZoomToWidth);
        QTextEdit editor;
        editor.setPlainText(numberedLines(150));
        build(preview, editor);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Zoomed to the width: the framed page fills the view less the margins.
        QCOMPARE(preview.paperRectOnView().width(), preview.viewport()->width() - 2 * 10 - 2 * 2 - 4);
        // Paging depends on the layout, so the keys are sent only after the window is exposed.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.ShownPage(), 2);
        QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(preview.ShownPage(), preview.PageCount());
        QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(preview.ShownPage(), 1);
        // The wheel scrolls first, then turns the page at the bottom.
        QScrollBar* v = preview.verticalScrollBar();
        // The wheel steps below need a page taller than the view; without a scroll range the first
        // step could not scroll.
        QVERIFY(v->maximum() > 0);
        auto wheelDown = [&] {
            // An angle delta of -120 is one notch downwards. The event goes to the viewport, where
            // a scroll area receives its wheel events.
            QWheelEvent e(QPointF(50, 50), preview.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(preview.viewport(), &e);
        };
        wheelDown();
        QCOMPARE(preview.ShownPage(), 1);
        QVERIFY(v->value() > 0);
        // At the bottom the same notch turns the page instead, and the new page starts at its top.
        v->setValue(v->maximum());
        wheelDown();
        QCOMPARE(preview.ShownPage(), 2);
        QCOMPARE(v->value(), 0);
    }

    void printRefusals_data() {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("pages");
        QTest::newRow("no printer") << false << true;
        QTest::newRow("no pages") << true << false;
    }
    void printRefusals() {
        QFETCH(bool, printer);
        QFETCH(bool, pages);
        PrintPreview preview;
        // An empty list of names stands for a machine without printers, whatever the host has
        // installed.
        preview.setPrinterSource([&] {
            return print::PrinterList{printer ? QStringList{"P"} : QStringList{}, {}};
        });
        QTextEdit editor;
        editor.setPlainText(QStringLiteral("x"));
        if (pages)
            build(preview, editor);
        QSignalSpy before(&preview, &PrintPreview::beforePrint);
        preview.PrintAllPages();
        // The refusal comes before beforePrint, so listeners get no start of a job that will not
        // run.
        QCOMPARE(before.count(), 0);
        QCOMPARE(preview.previewState(), State::Idle);
    }

    void printerListIsReadOnce() {
        PrintPreview preview;
        int reads = 0;
        preview.setPrinterSource([&] {
            ++reads;
            return print::PrinterList{{"P"}, "P"};
        });
        QVERIFY(preview.HasPrinter());
        QVERIFY(preview.HasPrinter());
        preview.printers();
        // Two HasPrinter() calls and one printers() call share a single read of the source.
        QCOMPARE(reads, 1);
    }

    // Pages go to QPrinter's PDF output: events with their progress, the pages at the paper's
    // size in portrait, their text where the pages have it.
    void printsStoredPagesInOrder() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("out.pdf");
        PrintPreview preview;
        // The list must name a printer or PrintAllPages() would refuse; the output itself goes to
        // the PDF file set below.
        preview.setPrinterSource([] { return print::PrinterList{{"file"}, "file"}; });
        preview.printer()->setOutputFormat(QPrinter::PdfFormat);
        preview.printer()->setOutputFileName(pdf);
        QTextEdit editor;
        editor.setPlainText(numberedLines(180));
        QCOMPARE(build(preview, editor), 3);
        QStringList log;
        connect(&preview, &PrintPreview::beforePrint, [&] { log << "before"; });
        connect(&preview, &PrintPreview::printProgress, [&](int page, int progress, bool*) {
            log << QStringLiteral("%1:%2").arg(page).arg(progress);
        });
        connect(&preview, &PrintPreview::afterPrint, [&] {
            log << (preview.previewState() == State::Printing ? "after printing" : "after idle");
        });
        preview.PrintAllPages();
        // Each page reports twice, before and after it is printed, with the share of finished
        // pages as a whole percentage cut off, not rounded: two of three give 66. afterPrint runs
        // while the state is still Printing, and idle follows once it has returned.
        QCOMPARE(log,
                 QStringList({"before", "1:0", "1:33", "2:33", "2:66", "3:66", "3:100", "after printing"}));
        QCOMPARE(preview.previewState(), State::Idle);
        // Only the checks of the file depend on poppler; the event order has already been checked
        // by now.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        const QString info = run("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
        QVERIFY2(info.contains("(A4)"), qPrintable(info)); // 210.08 x 297.13 mm comes out as A4
        // The text is extracted one page at a time, so finding marker n on page n proves the order
        // of the pages in the file.
        for (int n = 1; n <= 3; ++n) {
            const QString text =
                run("pdftotext", {"-f", QString::number(n), "-l", QString::number(n), pdf, "-"});
            QVERIFY2(text.contains(QStringLiteral("marker %1").arg(n)), qPrintable(text));
        }
    }

    void failingJobCleansUpThenThrows() {
        PrintPreview preview;
        preview.setPrinterSource([] { return print::PrinterList{{"file"}, "file"}; });
        preview.printer()->setOutputFormat(QPrinter::PdfFormat);
        // A file in a folder that does not exist cannot be opened, which makes the job fail on its
        // own without a printer.
        preview.printer()->setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
        QTextEdit editor;
        editor.setPlainText(QStringLiteral("x"));
        build(preview, editor);
        QStringList log;
        connect(&preview, &PrintPreview::afterPrint, [&] {
            log << (preview.previewState() == State::Printing ? "after printing" : "after idle");
        });
        QVERIFY_THROWS_EXCEPTION(zorlant::Failure, preview.PrintAllPages());
        // afterPrint fires once even for a failed job, still in the Printing state, so listeners
        // can undo what they began. The exception reaches the caller after that, with the preview
        // idle again and ready for another job.
        QCOMPARE(log, QStringList{"after printing"});
        QCOMPARE(preview.previewState(), State::Idle);
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
