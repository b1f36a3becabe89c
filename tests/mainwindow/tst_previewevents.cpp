// Page tabs, the print button over the preview's events, the set-up dialog and printing.
#include "previewfixture.h"
#include "settings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "flatbutton.h"

using namespace previewtest;
using print::PrintPreview;
using zorlant::DialogAnswer;
using zorlant::DialogRequest;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Answers the printer set-up dialog with `setup` and notes every request.
struct Responder {
    int setup = QDialog::Accepted;
    QStringList asked;
    std::function<void()> onError;
    Responder() {
        zorlant::Dialogs::setResponder([this](const DialogRequest& r) {
            if (r.kind == DialogRequest::Kind::Dialog) {
                asked << r.id;
                return DialogAnswer{
                    r.id == QLatin1String("PrinterSetupDialog") ? setup : int(QDialog::Rejected), {}};
            }
            asked << r.text;
            if (r.kind == DialogRequest::Kind::Error && onError)
                onError();
            return DialogAnswer{QMessageBox::Ok, {}};
        });
    }
    ~Responder() { zorlant::Dialogs::setResponder({}); }
};

int exitCode(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// A print queue of the test's own beside the PDF queue, on the same cups-pdf back end, removed
// again when the test ends. With a failing filter every job fails on its way to the back end.
struct TestQueue {
    QString name = QStringLiteral("ZorlantTest%1").arg(QCoreApplication::applicationPid());
    bool made = false;
    explicit TestQueue(bool failingFilter) {
        if (QStandardPaths::findExecutable("lpadmin").isEmpty())
            return;
        QStringList driver{"-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"};
        QTemporaryDir dir;
        if (failingFilter) {
            QFile model(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
            QFile ppd(dir.filePath("failing.ppd"));
            if (!model.open(QIODevice::ReadOnly) || !ppd.open(QIODevice::WriteOnly))
                return;
            ppd.write(model.readAll() + "\n*cupsFilter: \"application/pdf 0 /bin/false\"\n");
            ppd.close();
            driver = QStringList{"-P", ppd.fileName()};
        }
        made = exitCode("lpadmin", QStringList{"-p", name, "-E", "-v", "cups-pdf:/"} + driver) == 0;
    }
    ~TestQueue() {
        if (made) {
            exitCode("cancel", {"-a", name});
            exitCode("lpadmin", {"-x", name});
        }
    }
};

// The window on screen in the preview view with a text of `pages` pages.
bool showPreview(zorlant::TForm3& form, int pages) {
    setPages(form, pages);
    form.resize(1000, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.JvXPButton3->click();
    return true;
}

// Enters the preview and prints its pages with the print button into a PDF file in `dir`.
QString printPreviewToPdf(zorlant::TForm3& form, const QTemporaryDir& dir) {
    const QString pdf = dir.filePath("out.pdf");
    printToFile(form, pdf);
    form.JvXPButton3->click();
    Responder answers;
    form.Button1->click();
    return pdf;
}

void clickTab(QTabBar& tabs, int index) {
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
}

} // namespace

class TestPreviewEvents : public QObject {
    Q_OBJECT
private slots:
    void tabsFollowEveryBuild_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("growing to three pages") << 1 << 3;
        QTest::newRow("shrinking to one page") << 3 << 1;
        QTest::newRow("empty text still one page") << 3 << 0;
    }
    void tabsFollowEveryBuild() {
        QFETCH(int, before);
        QFETCH(int, after);
        auto form = makeForm();
        setPages(*form, before);
        form->JvXPButton3->click();
        form->PrintPreview->SetShownPage(before); // the last tab selected before the rebuild
        setPages(*form, after);
        form->JvXPButton3->click();
        QStringList expected;
        for (int n = 1; n <= std::max(after, 1); ++n)
            expected << QString::number(n);
        QCOMPARE(tabCaptions(*form->PageNavigator), expected);
        QCOMPARE(form->PageNavigator->currentIndex(), 0);
        QCOMPARE(form->PrintPreview->ShownPage(), 1);
    }

    void tabClicksAndOwnPagingKeepTabAndPageTogether() {
        auto form = makeForm();
        QVERIFY(showPreview(*form, 3));
        QSignalSpy changes(form->PrintPreview, &PrintPreview::changed);
        // The page changes first, the tab selection follows.
        QList<int> shownWhenSelected;
        connect(form->PageNavigator, &QTabBar::currentChanged,
                [&] { shownWhenSelected << form->PrintPreview->ShownPage(); });
        clickTab(*form->PageNavigator, 2);
        QCOMPARE(shownWhenSelected, QList<int>{3});
        QCOMPARE(form->PrintPreview->ShownPage(), 3);
        QCOMPARE(form->PageNavigator->currentIndex(), 2);
        QCOMPARE(changes.count(), 1);
        clickTab(*form->PageNavigator, 2); // the selected tab: nothing happens
        QCOMPARE(changes.count(), 1);
        // The preview's own keys move the tab selection.
        QTest::keyClick(form->PrintPreview, Qt::Key_PageUp);
        QCOMPARE(form->PrintPreview->ShownPage(), 2);
        QCOMPARE(form->PageNavigator->currentIndex(), 1);
        // The wheel over the tabs asks for the next page before the tab changes.
        QWheelEvent wheel(QPointF(5, 5), form->PageNavigator->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form->PageNavigator, &wheel);
        QCOMPARE(form->PrintPreview->ShownPage(), 3);
        QCOMPARE(form->PageNavigator->currentIndex(), 2);
    }

    // The strip as it is drawn: 20-pixel tabs inside the 25-pixel strip, hanging from the line
    // along its top from 5 pixels in, the selected tab in the button-face colour and open to the
    // page above, the others in the window colour, on a checkerboard of button face and white;
    // scroll arrows only when the tabs do not fit.
    void tabStripIsDrawnAsATabSet() {
        auto form = makeForm();
        QVERIFY(showPreview(*form, 12));
        QTabBar& tabs = *form->PageNavigator;
        clickTab(tabs, 2);
        QCOMPARE(tabs.height(), 25);
        QCOMPARE(tabs.font().family(), QStringLiteral("Arial"));
        QCOMPARE(tabs.font().pixelSize(), 19);
        QVERIFY(tabs.font().bold());
        for (int i = 0; i < tabs.count(); ++i) {
            QCOMPARE(tabs.tabRect(i).top(), 0);
            QCOMPARE(tabs.tabRect(i).height(), 20);
        }
        const QImage strip = tabs.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(strip.height(), 25);
        const QColor face = tabs.palette().color(QPalette::Button);
        const QColor window = tabs.palette().color(QPalette::Base);
        const QColor frame = tabs.palette().color(QPalette::WindowText);
        auto at = [&](int x, int y) {
            return strip.pixelColor(x, y);
        };
        // The background below the tabs and beyond the last one: single pixels of both colours.
        const int end = tabs.tabRect(tabs.count() - 1).right() + 1;
        QVERIFY(end < strip.width() - 20);
        for (int y = 20; y < 25; ++y)
            for (int x = 0; x < strip.width(); ++x)
                QCOMPARE(at(x, y), (x + y) % 2 == 0 ? face : QColor(Qt::white));
        for (int x = end + 5; x < strip.width(); ++x)
            QCOMPARE(at(x, 10), (x + 10) % 2 == 0 ? face : QColor(Qt::white));
        // The margin at the start holds no tab; the first tab's side begins 5 pixels in.
        for (int x = 0; x < 5; ++x)
            QCOMPARE(at(x, 5), (x + 5) % 2 == 0 ? face : QColor(Qt::white));
        QCOMPARE(at(5, 1), frame);
        // Inside the tabs, clear of their captions: the selected one in button face, open at the
        // top; the others in the window colour under the line.
        for (int i : {0, 2, 11}) {
            const QRect cell = tabs.tabRect(i);
            const int left = cell.left() + (i == 0 ? 5 : 0);
            QCOMPARE(at(left + 4, 2), i == 2 ? face : window);
            QCOMPARE(at(left + 4, 0), i == 2 ? face : frame);
        }
        // Too narrow for the tabs: the scroll arrows come.
        auto arrows = [&] {
            int shown = 0;
            for (const QWidget* w : tabs.findChildren<QWidget*>())
                shown += w->isVisible();
            return shown;
        };
        QCOMPARE(arrows(), 0);
        form->resize(300, 700);
        QTRY_COMPARE(arrows(), 2);
    }

    // The print button as each event of a build, a page change and a job leaves it.
    void printButtonOverTheEvents_data() {
        QTest::addColumn<bool>("printer");
        QTest::newRow("printer installed") << true;
        QTest::newRow("no printer") << false;
    }
    void printButtonOverTheEvents() {
        QFETCH(bool, printer);
        QTemporaryDir dir;
        auto form = makeForm(printer ? print::PrinterList{{"file"}, "file"} : print::PrinterList{});
        printToFile(*form, dir.filePath("out.pdf"));
        setPages(*form, 3);
        PrintPreview& preview = *form->PrintPreview;
        QStringList log;
        auto note = [&](const QString& what) {
            log << what + (form->Button1->isEnabled() ? " on" : " off");
        };
        connect(&preview, &PrintPreview::changed, [&] { note("change"); });
        connect(&preview, &PrintPreview::beginDoc, [&] { note("begin"); });
        connect(&preview, &PrintPreview::endDoc, [&] { note("end"); });
        connect(&preview, &PrintPreview::beforePrint, [&] { note("before"); });
        connect(&preview, &PrintPreview::printProgress,
                [&](int page, int, bool*) { note(QString::number(page)); });
        connect(&preview, &PrintPreview::afterPrint, [&] { note("after"); });
        const QString c = printer ? " on" : " off";
        form->JvXPButton3->click();
        preview.SetShownPage(2);
        QCOMPARE(log, QStringList({"change off", "begin off", "change off", "change off", "change off",
                                   "end" + c, "change" + c}));
        log.clear();
        Responder answers;
        zorlant::runGuarded([&] { form->Button1Click(form->Button1); }); // refuses also with the button off
        if (!printer) {
            QCOMPARE(answers.asked, QStringList{"There is no default printer currently selected."});
            QVERIFY(log.isEmpty());
            return;
        }
        QCOMPARE(answers.asked, QStringList{"PrinterSetupDialog"});
        QCOMPARE(log, QStringList(
                          {"before off", "1 off", "1 off", "2 off", "2 off", "3 off", "3 off", "after on"}));
    }

    void cancelInTheSetupDialogPrintsNothing() {
        QTemporaryDir dir;
        auto form = makeForm();
        printToFile(*form, dir.filePath("out.pdf"));
        setPages(*form, 3);
        form->JvXPButton3->click();
        form->PrintPreview->SetShownPage(2);
        Responder answers;
        answers.setup = QDialog::Rejected;
        QSignalSpy before(form->PrintPreview, &PrintPreview::beforePrint);
        form->Button1->click();
        QCOMPARE(answers.asked, QStringList{"PrinterSetupDialog"});
        QCOMPARE(before.count(), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath("out.pdf")));
        QVERIFY(form->Button1->isEnabled());
        QCOMPARE(form->PrintPreview->ShownPage(), 2);
        QCOMPARE(form->PageNavigator->currentIndex(), 1);
        QCOMPARE(tabCaptions(*form->PageNavigator), QStringList({"1", "2", "3"}));
    }

    void noDefaultPrinterIsTheErrorOfTheDialog() {
        auto form = makeForm({{"A", "B"}, {}});
        form->JvXPButton3->click();
        QVERIFY(form->Button1->isEnabled());
        Responder answers;
        QSignalSpy before(form->PrintPreview, &PrintPreview::beforePrint);
        form->Button1->click();
        QCOMPARE(answers.asked, QStringList{"There is no default printer currently selected."});
        QCOMPARE(before.count(), 0);
        QVERIFY(form->Button1->isEnabled());
    }

    // While a job prints: the hourglass, the button off, tab clicks still turn pages and a build
    // asked for builds nothing. Afterwards the normal cursor and the button come back.
    void duringAJob() {
        QTemporaryDir dir;
        auto form = makeForm();
        printToFile(*form, dir.filePath("out.pdf"));
        QVERIFY(showPreview(*form, 3));
        PrintPreview& preview = *form->PrintPreview;
        QSignalSpy begins(&preview, &PrintPreview::beginDoc);
        bool checked = false;
        connect(&preview, &PrintPreview::printProgress, [&](int page, int progress, bool*) {
            if (page != 1 || progress != 0)
                return;
            checked = true;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QVERIFY(!form->Button1->isEnabled());
            clickTab(*form->PageNavigator, 2);
            QCOMPARE(preview.ShownPage(), 3);
            QCOMPARE(form->PageNavigator->currentIndex(), 2);
            QVERIFY(!form->Button1->isEnabled());
            setPages(*form, 1);
            form->Button3->click();
            form->JvXPButton3->click(); // switches the view, builds nothing
            QVERIFY(!preview.isHidden());
            QCOMPARE(preview.PageCount(), 3);
        });
        Responder answers;
        form->Button1->click();
        QVERIFY(checked);
        QCOMPARE(begins.count(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(form->Button1->isEnabled());
        QCOMPARE(answers.asked, QStringList{"PrinterSetupDialog"});
    }

    void failingJobIsCleanedUpBeforeTheErrorBox() {
        auto form = makeForm();
        printToFile(*form, QStringLiteral("/nonexistent-folder/out.pdf"));
        form->JvXPButton3->click();
        Responder answers;
        bool checked = false;
        answers.onError = [&] {
            checked = true;
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            QVERIFY(form->Button1->isEnabled());
            QCOMPARE(form->PrintPreview->previewState(), PrintPreview::State::Idle);
        };
        form->Button1->click();
        QVERIFY(checked);
        QCOMPARE(answers.asked.size(), 2);
        QVERIFY(answers.asked.at(1).startsWith("Printing failed"));
    }

    // The pages as QPrinter's own PDF output writes them: footers and body on their pages.
    void printedPagesCarryFootersAndText() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        auto form = makeForm();
        setPages(*form, 3);
        const QString pdf = printPreviewToPdf(*form, dir);
        QVERIFY2(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+3\\n")),
                 qPrintable(run("pdfinfo", {pdf})));
        for (int n = 1; n <= 3; ++n) {
            const QString page = QString::number(n);
            const QString text = run("pdftotext", {"-f", page, "-l", page, pdf, "-"});
            // Text extraction folds the blanks; their number is checked on the stored pages.
            const QRegularExpression footer(QRegularExpression::escape(zorlant::Settings::makerLine()) +
                                                "\\s+Sayfa " + page + "\\s*$",
                                            QRegularExpression::MultilineOption);
            QVERIFY2(text.contains(footer), qPrintable(text));
            QVERIFY2(text.contains("Text of page " + page), qPrintable(text));
            QCOMPARE(text.count("Text of page"), 1);
        }
    }

    // Paragraphs that break across pages: the PDF holds each of their lines once, so search and
    // copy find every word exactly once.
    void paragraphsAcrossPagesPrintEachLineOnce() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        auto form = makeForm();
        QString html;
        QStringList words;
        for (int p = 1; p <= 40; ++p) {
            QStringList paragraph;
            for (int w = 1; w <= 40 + p % 7 * 9; ++w)
                paragraph << QStringLiteral("p%1w%2").arg(p).arg(w);
            html += "<p>" + paragraph.join(' ') + "</p>";
            words << paragraph;
        }
        form->RichEdit1->setHtml(html);
        const QString text = run("pdftotext", {printPreviewToPdf(*form, dir), "-"});
        QVERIFY(form->PrintPreview->PageCount() >= 3);
        QStringList printed = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        printed = printed.filter(QRegularExpression("^p\\d+w\\d+$"));
        QCOMPARE(printed, words);
    }

    // A job that the print system refuses, cancels or loses is told in the error box, with the
    // queue and the system's own reason, after the clean-up; against a real queue of its own.
    void printSystemRefusalsAreTold_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("expected"); // a pattern; %1 is the queue
        const QString rejected =
            R"(^Printing failed: the printer "%1" does not accept jobs: Test: out of paper\.$)";
        QTest::newRow("queue rejects jobs") << "rejecting" << rejected;
        QTest::newRow("queue removed after the printer list was read")
            << "removed"
            << R"(^Printing failed: the printer "%1" does not exist: \S.*$)";
        QTest::newRow("queue starts rejecting while the pages are drawn")
            << "rejecting during the job" << rejected;
        QTest::newRow("job stopped by a failing filter")
            << "failing"
            << R"(^Printing failed: job \d+ on the printer "%1" was (stopped|aborted): \S.*\.$)";
        QTest::newRow("job cancelled in the print system")
            << "cancelled"
            << R"(^Printing failed: job \d+ on the printer "%1" was cancelled(: .+)?\.$)";
    }
    void printSystemRefusalsAreTold() {
        QFETCH(QString, when);
        QFETCH(QString, expected);
        if (QPrinterInfo::defaultPrinterName().isEmpty())
            QSKIP("no print system with a printer (scripts/start-printer makes one)");
        TestQueue queue(when == "failing");
        if (!queue.made)
            QSKIP("a print queue cannot be added here (lpadmin)");
        auto form = makeForm({{"PDF", queue.name}, queue.name});
        form->PrintPreview->printer()->setPrinterName(queue.name);
        QCOMPARE(form->PrintPreview->printer()->printerName(), queue.name);
        QCOMPARE(form->PrintPreview->printer()->outputFormat(), QPrinter::NativeFormat);
        setPages(*form, 3);
        form->JvXPButton3->click();
        QVERIFY(form->Button1->isEnabled());
        const QStringList reject{"-r", "Test: out of paper", queue.name};
        if (when == "rejecting")
            QCOMPARE(exitCode("cupsreject", reject), 0);
        // Removed once chosen: the set-up dialog offers only the queues there are.
        if (when == "removed")
            connect(form->PrintPreview, &PrintPreview::beforePrint, [&] {
                QCOMPARE(exitCode("lpadmin", {"-x", queue.name}), 0);
                queue.made = false;
            });
        if (when == "rejecting during the job")
            connect(form->PrintPreview, &PrintPreview::printProgress, [&](int page, int progress, bool*) {
                if (page == 1 && progress == 0)
                    QCOMPARE(exitCode("cupsreject", reject), 0);
            });
        // A stopped queue keeps the job waiting until the test cancels it.
        QTimer canceller;
        if (when == "cancelled") {
            QCOMPARE(exitCode("cupsdisable", {queue.name}), 0);
            connect(&canceller, &QTimer::timeout, [&] {
                if (!run("lpstat", {"-o", queue.name}).trimmed().isEmpty()) {
                    canceller.stop();
                    exitCode("cancel", {"-a", queue.name});
                }
            });
            canceller.start(100);
        }
        Responder answers;
        bool cleanedUp = false;
        answers.onError = [&] {
            cleanedUp = QApplication::overrideCursor() == nullptr && form->Button1->isEnabled() &&
                        form->PrintPreview->previewState() == PrintPreview::State::Idle;
        };
        form->Button1->click();
        QCOMPARE(answers.asked.size(), 2);
        QCOMPARE(answers.asked.at(0), QStringLiteral("PrinterSetupDialog"));
        const QRegularExpression pattern(expected.arg(QRegularExpression::escape(queue.name)));
        QVERIFY2(pattern.match(answers.asked.at(1)).hasMatch(), qPrintable(answers.asked.at(1)));
        QVERIFY(cleanedUp);
    }

    // Through the system's print path to the PDF queue: three A4 portrait pages.
    void realPrinterPrintsThreeA4Pages() {
        const QString queue = QPrinterInfo::defaultPrinterName();
        if (queue.isEmpty())
            QSKIP("no default printer installed (scripts/start-printer makes one)");
        if (!run("lpstat", {"-v", queue}).contains("cups-pdf:"))
            QSKIP("the default printer is not a cups-pdf queue; not printing on a real printer");
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        const QDir out(QDir::homePath() + "/PDF");
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        auto form = makeForm({{queue}, queue});
        setPages(*form, 3);
        form->JvXPButton3->click();
        Responder answers;
        form->Button1->click();
        QCOMPARE(answers.asked, QStringList{"PrinterSetupDialog"});
        QString info;
        QString file;
        auto printed = [&] {
            for (const QFileInfo& f : out.entryInfoList({"*.pdf"}, QDir::Files, QDir::Time))
                if (f.lastModified() >= start) {
                    info = run("pdfinfo", {f.filePath()});
                    file = f.filePath();
                    if (info.contains("Pages:"))
                        return true;
                }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(printed(), 30000);
        QFile::remove(file);
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
        qInfo().noquote() << info.section("Page size:", 1, 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+59[45].*x 84[12].*\\(A4\\)")),
                 qPrintable(info));
    }
};

QTEST_MAIN(TestPreviewEvents)
#include "tst_previewevents.moc"
