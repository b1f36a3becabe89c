// The road from a document to paper, timed as the window goes it, against LibreOffice converting
// the same RTF file to PDF in the same run.
//
//   bench_print [--rounds N] [--samples FOLDER]... [pages...]
//
//   pages      sizes of the generated document in preview pages (default: 30 100 300)
//   --rounds   how many times each input is measured on each side (default: 5)
//   --samples  a folder of RTF files to measure beside the generated document, one row per file
//              and one for the whole folder (default: the sample archives qzmtb and qzhp, whose
//              documents are mostly tables)
//
// Our road, on the main window of the libraries: the entry click's editor steps (the editor
// emptied, the RTF read by the loader the window uses, the font boxes applied), the editor laying
// the document out and painting it, entering the preview (pages built with their footers and tabs,
// the first page painted) and printing every page to a PDF file. The extraction from the archive
// and the click's fixed 100 ms pause are left out: LibreOffice reads the RTF file itself.
//
// Every run on either side is a process of its own, so each gets its own peak memory (the maximum
// resident set of the process and the children it waited for). Ours runs as this program started
// again with --road; its window first goes the whole road once with a one-block document, as a
// window that already shows a document would have done, and only the second road is timed.
// LibreOffice runs "soffice --headless --convert-to pdf" with a profile of its own made before the
// first measurement; its time is the whole process, start included, so each round also converts an
// empty document, and "net" ratios take that round's empty conversion off LibreOffice's time. For a
// folder's row LibreOffice converts all its files in one process, so it starts once, and our side
// is the sum of our roads over the folder.
//
// The two sides alternate input by input, and which side goes first alternates from round to
// round. Rows give medians with the spread [min-max] over the rounds; the ratio LibreOffice/ours is
// taken per pair (the same input in the same round) and summarised the same way. Page counts come
// from our preview and, for LibreOffice, from pdfinfo (scripts/install-deps installs both peers'
// packages); without soffice only our side is measured.
#include "form3.h"
#include "printpreview.h"
#include "zipmaster.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// --- the generated document

const char* const Words[] = {"hesap",   "bilanço",    "varlık",   "kaynak", "gelir",  "gider",
                             "dönem",   "kayıt",      "maliyet",  "stok",   "alacak", "borç",
                             "sermaye", "amortisman", "karşılık", "tutar"};

QString sentence(int seed, int words) {
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromUtf8(Words[(seed * 7 + i * 3) % 16]);
    out.first()[0] = out.first()[0].toUpper();
    return out.join(' ') + '.';
}

// RTF text: non-ASCII as \uN with a '?' fallback.
QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\' + QByteArray(1, char(c.unicode()));
        else if (c.unicode() < 128)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
    }
    return out;
}

// Blocks of a heading, two paragraphs, a bulleted list of four items and a bordered table of four
// rows and three columns.
QByteArray rtf(int blocks) {
    QByteArray s =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Symbol;}}\\paperw11906\\paperh16838"
        "\\margl1134\\margr567\\margt1134\\margb1134\\f0\\fs22\n";
    const QByteArray cell = "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs";
    for (int n = 1; n <= blocks; ++n) {
        s += "\\pard\\b " + rtfText(QStringLiteral("%1. Bölüm").arg(n)) + "\\b0\\par\n";
        s += "\\pard " + rtfText(sentence(n, 60)) + "\\par\n";
        s += "\\pard " + rtfText(sentence(n + 1, 45)) + "\\par\n";
        for (int i = 0; i < 4; ++i)
            s += "\\pard\\fi-360\\li720{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}" +
                 rtfText(sentence(n + i, 8)) + "\\par\n";
        for (int r = 0; r < 4; ++r) {
            s += "\\trowd\\trgaph60" + cell + "\\cellx1500" + cell + "\\cellx5000" + cell + "\\cellx6500\n";
            const QStringList cells{QStringLiteral("%1.%2").arg(n).arg(r + 1), sentence(n + r, 3),
                                    QString::number((n * 131 + r * 17) % 10000) + ",00"};
            for (const QString& c : cells)
                s += "\\pard\\intbl " + rtfText(c) + "\\cell ";
            s += "\\row\n";
        }
        s += "\\pard\\par\n";
    }
    return s + "}";
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// --- our road, in a process of its own

struct Road {
    int pages = -1;
    double readMs = 0, showMs = 0, buildMs = 0, printMs = 0;
    long beforeKb = 0; // the process's peak before the timed road: Qt, the window, the warm-up
    double totalMs() const { return readMs + showMs + buildMs + printMs; }
};

long statusKb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

double msSince(QElapsedTimer& t) {
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    return ms;
}

// The window as start-up leaves it in the editing view, shown, its jobs going to a PDF file.
void prepare(zorlant::TForm3& form) {
    form.PrintPreview->setPrinterSource([] { return print::PrinterList{{"file"}, "file"}; });
    form.PrintPreview->setZoomState(print::PrintPreview::zsZoomToWidth);
    form.PrintPreview->hide();
    form.PageNavigator->hide();
    form.ToolBar2->hide();
    form.LoadFontNames();
    form.SelectionChange(&form);
    form.DefaultTextFont();
    form.PrintPreview->printer()->setOutputFormat(QPrinter::PdfFormat);
    form.resize(1024, 768);
    form.show();
    QCoreApplication::processEvents();
}

Road road(zorlant::TForm3& form, const QByteArray& bytes, const QString& pdf) {
    Road r;
    archive::ZipStream stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QElapsedTimer t;
    t.start();
    // The entry click's steps on the editor, as after an extraction.
    form.RichEdit1->clear();
    form.LoadEditorFromStream(&stream);
    form.FontSizeChange(&form);
    form.FontNameChange(&form);
    r.readMs = msSince(t);
    // What the user waits for next: the whole document laid out in the editor and painted.
    form.RichEdit1->document()->documentLayout()->documentSize();
    form.RichEdit1->viewport()->repaint();
    QCoreApplication::processEvents();
    r.showMs = msSince(t);
    // "Yazdır" on the command bar: the pages built, the preview view on, its first page painted.
    form.SpeedButton1Click();
    form.PrintPreview->viewport()->repaint();
    QCoreApplication::processEvents();
    r.buildMs = msSince(t);
    r.pages = form.PrintPreview->PageCount();
    // What the print button does once the set-up dialog is confirmed.
    QFile::remove(pdf);
    form.PrintPreview->printer()->setOutputFileName(pdf);
    msSince(t);
    form.PrintPreview->PrintAllPages();
    r.printMs = msSince(t);
    // A job refused without a word (no printer, not idle) would time nothing.
    if (QFileInfo(pdf).size() == 0)
        throw std::runtime_error("nothing was printed to " + pdf.toStdString());
    form.Button3Click(&form);
    QCoreApplication::processEvents();
    return r;
}

// bench_print --road RTF PDF RESULT: one timed road, its figures written to RESULT.
int roadMain(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    QFile in(args[2]);
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = in.readAll();
    // A box would wait for a click that never comes: say what it said and go on.
    zorlant::Dialogs::setResponder([](const zorlant::DialogRequest& request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return zorlant::DialogAnswer{};
    });
    try {
        zorlant::TForm3 form(zorlant::TForm3::Options{false});
        prepare(form);
        road(form, rtf(1), args[3] + ".warm.pdf");
        const long before = statusKb("VmHWM:");
        Road r = road(form, bytes, args[3]);
        r.beforeKb = before;
        const QByteArray line = QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                                    .arg(r.pages)
                                    .arg(r.readMs, 0, 'f', 3)
                                    .arg(r.showMs, 0, 'f', 3)
                                    .arg(r.buildMs, 0, 'f', 3)
                                    .arg(r.printMs, 0, 'f', 3)
                                    .arg(r.beforeKb)
                                    .toLatin1();
        return writeFile(args[4], line) ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

std::optional<Road> readRoad(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    if (v.size() != 6)
        return std::nullopt;
    Road r;
    r.pages = v[0].toInt();
    r.readMs = v[1].toDouble();
    r.showMs = v[2].toDouble();
    r.buildMs = v[3].toDouble();
    r.printMs = v[4].toDouble();
    r.beforeKb = v[5].toLong();
    return r;
}

// --- processes

struct Process {
    bool ok = false;
    double wallMs = 0;
    long peakKb = 0; // the largest resident set of the process and of the children it waited for
};

// Runs a program to its end, its output to `log` (or nowhere), and measures it.
Process run(const QStringList& args, const QString& log = QString()) {
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray out = log.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(log);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Process p;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return p;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return p;
    p.wallMs = t.nsecsElapsed() / 1e6;
    p.peakKb = usage.ru_maxrss;
    p.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return p;
}

int pdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Bench {
    QString self;
    QString soffice;
    QTemporaryDir dir;

    std::optional<Road> ours(const QString& rtfFile, Process* process = nullptr) {
        const QString result = dir.filePath("road.txt");
        QFile::remove(result);
        const Process p =
            run({self, "--road", rtfFile, dir.filePath("ours.pdf"), result}, dir.filePath("road.log"));
        if (process)
            *process = p;
        std::optional<Road> r = p.ok ? readRoad(result) : std::nullopt;
        if (!r) {
            QFile log(dir.filePath("road.log"));
            log.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "our road failed on %s:\n%s\n", qPrintable(rtfFile),
                         log.readAll().constData());
        }
        return r;
    }

    // LibreOffice converting the files in one process; the page count of the first when asked for.
    Process theirs(const QStringList& rtfFiles, int* pages = nullptr) {
        const QString outDir = dir.filePath("lo");
        QDir().mkpath(outDir);
        QStringList pdfs;
        for (const QString& f : rtfFiles) {
            pdfs << QDir(outDir).filePath(QFileInfo(f).completeBaseName() + ".pdf");
            QFile::remove(pdfs.last());
        }
        const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString(QUrl::FullyEncoded);
        Process p = run(QStringList{soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                    "pdf", "--outdir", outDir} +
                        rtfFiles);
        p.ok =
            p.ok && std::all_of(pdfs.begin(), pdfs.end(), [](const QString& f) { return QFile::exists(f); });
        if (pages)
            *pages = p.ok ? pdfPages(pdfs.first()) : -1;
        return p;
    }
};

// --- figures

struct Spread {
    QList<double> values;
    bool empty() const { return values.isEmpty(); }
    double median() const {
        if (values.isEmpty())
            return -1;
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        const qsizetype n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.isEmpty() ? -1 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.isEmpty() ? -1 : *std::max_element(values.begin(), values.end()); }
    QString text(int decimals) const {
        if (values.isEmpty())
            return QStringLiteral("-");
        return QStringLiteral("%1 [%2-%3]")
            .arg(median(), 0, 'f', decimals)
            .arg(min(), 0, 'f', decimals)
            .arg(max(), 0, 'f', decimals);
    }
};

struct Input {
    QString label;
    QString file;
    QString group; // the folder whose sum it joins; empty for the generated document
    int oursPages = -1, theirPages = -1;
    QList<Road> ours;       // by round
    QList<Process> oursRun; // by round
    QList<Process> theirs;  // by round
};

QString cut(const QString& s, int width) {
    return s.size() <= width ? s.leftJustified(width) : s.left(width - 1) + QChar(0x2026);
}

void printRow(const QString& label, int oursPages, int theirPages, const QList<Road>& ours,
              const QList<Process>& oursRun, const QList<Process>& theirs, const QList<double>& empty) {
    Spread read, show, build, print, total, peak, lo, loPeak, ratio, net;
    for (qsizetype r = 0; r < ours.size(); ++r) {
        read.values << ours[r].readMs;
        show.values << ours[r].showMs;
        build.values << ours[r].buildMs;
        print.values << ours[r].printMs;
        total.values << ours[r].totalMs();
        peak.values << oursRun[r].peakKb / 1024.0;
        if (r < theirs.size() && theirs[r].ok) {
            lo.values << theirs[r].wallMs;
            loPeak.values << theirs[r].peakKb / 1024.0;
            ratio.values << theirs[r].wallMs / ours[r].totalMs();
            if (r < empty.size() && empty[r] > 0)
                net.values << (theirs[r].wallMs - empty[r]) / ours[r].totalMs();
        }
    }
    const auto perPage = [](const Spread& s, int pages) {
        return pages > 0 && !s.empty() ? QString::number(s.median() / pages, 'f', 2) : QStringLiteral("-");
    };
    const QString line =
        QStringLiteral("%1 %2 %3 | %4 %5 %6 %7 | %8 %9 %10 | %11 %12 %13 | %14 %15")
            .arg(cut(label, 34))
            .arg(oursPages, 5)
            .arg(theirPages, 5)
            .arg(read.median(), 7, 'f', 1)
            .arg(show.median(), 7, 'f', 1)
            .arg(build.median(), 7, 'f', 1)
            .arg(print.median(), 7, 'f', 1)
            .arg(total.text(1), 26)
            .arg(perPage(total, oursPages), 7)
            .arg(peak.median(), 6, 'f', 0)
            .arg(lo.text(0), 22)
            .arg(perPage(lo, theirPages), 7)
            .arg(loPeak.empty() ? QStringLiteral("-") : QString::number(loPeak.median(), 'f', 0), 6)
            .arg(ratio.text(2), 18)
            .arg(net.text(2), 18);
    std::printf("%s\n", line.toUtf8().constData());
}

void printHeader() {
    const QString line = QStringLiteral("%1 %2 %3 | %4 %5 %6 %7 | %8 %9 %10 | %11 %12 %13 | %14 %15")
                             .arg(QStringLiteral("input").leftJustified(34))
                             .arg("pages", 5)
                             .arg("LO p.", 5)
                             .arg("read", 7)
                             .arg("show", 7)
                             .arg("build", 7)
                             .arg("print", 7)
                             .arg("ours ms [min-max]", 26)
                             .arg("ms/page", 7)
                             .arg("MB", 6)
                             .arg("LO ms [min-max]", 22)
                             .arg("ms/page", 7)
                             .arg("MB", 6)
                             .arg("LO/ours [min-max]", 18)
                             .arg("net [min-max]", 18);
    std::printf("%s\n", line.toUtf8().constData());
}

// A folder's files as one more row: our roads summed round by round, against LibreOffice converting
// the whole folder in one process, which pays its start once.
void printGroup(const QString& group, const QList<Input>& inputs, int rounds, const QList<Process>& theirs,
                const QList<double>& empty) {
    QList<Road> ours(rounds);
    QList<Process> oursRun(rounds);
    int oursPages = 0, theirPages = 0, files = 0;
    for (const Input& in : inputs) {
        if (in.group != group)
            continue;
        ++files;
        oursPages += in.oursPages;
        theirPages += in.theirPages;
        for (int r = 0; r < rounds; ++r) {
            ours[r].readMs += in.ours[r].readMs;
            ours[r].showMs += in.ours[r].showMs;
            ours[r].buildMs += in.ours[r].buildMs;
            ours[r].printMs += in.ours[r].printMs;
            oursRun[r].peakKb = std::max(oursRun[r].peakKb, in.oursRun[r].peakKb);
        }
    }
    printRow(QStringLiteral("%1: all %2 files, LO at once").arg(group).arg(files), oursPages, theirPages,
             ours, oursRun, theirs, empty);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--road") == 0) {
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        return roadMain(argc, argv);
    }
    QCoreApplication app(argc, argv);
    int rounds = 5;
    QList<int> sizes;
    QStringList folders;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == "--samples" && i + 1 < args.size())
            folders << args[++i];
        else if (args[i].toInt() > 0)
            sizes << args[i].toInt();
        else {
            std::fprintf(stderr, "usage: bench_print [--rounds N] [--samples FOLDER]... [pages...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {30, 100, 300};
    if (folders.isEmpty())
        folders = {QStringLiteral(ZORLANT_SAMPLES_DIR "/qzmtb"), QStringLiteral(ZORLANT_SAMPLES_DIR "/qzhp")};

    Bench bench;
    bench.self = QCoreApplication::applicationFilePath();
    bench.soffice = QStandardPaths::findExecutable("soffice");
    if (!bench.dir.isValid())
        return 1;

    // Blocks per preview page, from one road over a document of 40 blocks.
    const QString calibration = bench.dir.filePath("calibration.rtf");
    writeFile(calibration, rtf(40));
    const std::optional<Road> calibrated = bench.ours(calibration);
    if (!calibrated || calibrated->pages < 1)
        return 1;
    const double blocksPerPage = 40.0 / calibrated->pages;

    QList<Input> inputs;
    for (int asked : sizes) {
        Input in;
        in.label = QStringLiteral("generated, %1 pages asked").arg(asked);
        in.file = bench.dir.filePath(QStringLiteral("generated-%1.rtf").arg(asked));
        writeFile(in.file, rtf(std::max(1, qRound(asked * blocksPerPage))));
        inputs << in;
    }
    for (const QString& folder : folders) {
        const QDir d(folder);
        const QStringList files = d.entryList({"*.rtf"}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            std::fprintf(stderr, "no RTF files in %s\n", qPrintable(folder));
        for (const QString& name : files) {
            Input in;
            in.group = d.dirName();
            in.label = in.group + '/' + QFileInfo(name).completeBaseName();
            in.file = d.filePath(name);
            inputs << in;
        }
    }

    const QString emptyRtf = bench.dir.filePath("empty.rtf");
    writeFile(emptyRtf, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs22 \\par}");
    QList<double> empty(rounds, -1); // by round; -1 where it failed
    QList<long> emptyPeak;
    if (bench.soffice.isEmpty())
        std::fprintf(stderr, "soffice not found: only our side is measured\n");
    else if (!bench.theirs({emptyRtf}).ok) // the first start makes the profile; not counted
        std::fprintf(stderr, "soffice failed on an empty document\n");
    QStringList groups;
    QMap<QString, QList<Process>> batches; // by folder, by round
    for (const Input& in : inputs)
        if (!in.group.isEmpty() && !groups.contains(in.group))
            groups << in.group;

    for (int r = 0; r < rounds; ++r) {
        if (!bench.soffice.isEmpty()) {
            const Process e = bench.theirs({emptyRtf});
            if (e.ok) {
                empty[r] = e.wallMs;
                emptyPeak << e.peakKb;
            }
            for (const QString& g : groups) {
                std::fprintf(stderr, "round %d of %d: %s at once\n", r + 1, rounds, qPrintable(g));
                QStringList files;
                for (const Input& in : inputs)
                    if (in.group == g)
                        files << in.file;
                batches[g] << bench.theirs(files);
            }
        }
        for (Input& in : inputs) {
            std::fprintf(stderr, "round %d of %d: %s\n", r + 1, rounds, qPrintable(in.label));
            const bool first = r == 0;
            const auto ours = [&] {
                Process p;
                const std::optional<Road> road = bench.ours(in.file, &p);
                if (!road)
                    std::exit(1);
                in.ours << *road;
                in.oursRun << p;
                in.oursPages = road->pages;
                if (first && pdfPages(bench.dir.filePath("ours.pdf")) != road->pages)
                    std::fprintf(stderr, "our PDF of %s does not have the preview's %d pages\n",
                                 qPrintable(in.label), road->pages);
            };
            const auto theirs = [&] {
                if (bench.soffice.isEmpty())
                    return;
                int pages = -1;
                in.theirs << bench.theirs({in.file}, first ? &pages : nullptr);
                if (first)
                    in.theirPages = pages;
            };
            // Which side goes first alternates from round to round.
            if (r % 2 == 0) {
                ours();
                theirs();
            } else {
                theirs();
                ours();
            }
        }
    }

    std::printf("%d rounds; times in ms, medians [min-max] over the rounds; MB: peak resident memory of the "
                "process; LO/ours and net per pair\n",
                rounds);
    std::printf("read: entry click's editor steps; show: editor layout and paint; build: preview pages "
                "and view; print: every page to PDF\n");
    printHeader();
    for (const Input& in : inputs)
        printRow(in.label, in.oursPages, in.theirPages, in.ours, in.oursRun, in.theirs, empty);
    for (const QString& g : groups)
        printGroup(g, inputs, rounds, batches.value(g), empty);
    Spread e;
    for (double ms : empty)
        if (ms > 0)
            e.values << ms;
    if (!e.empty()) {
        std::printf("LibreOffice, empty document (its start, taken off for \"net\"): %s ms, %.0f MB\n",
                    qPrintable(e.text(0)), *std::max_element(emptyPeak.begin(), emptyPeak.end()) / 1024.0);
    }
    Spread before;
    for (const Input& in : inputs)
        for (const Road& road : in.ours)
            before.values << road.beforeKb / 1024.0;
    std::printf("our process before the timed road (Qt, the window, one warm-up road): %s MB\n",
                qPrintable(before.text(0)));
    return 0;
}
