// Times the preview's road end to end: the text loaded into the editor, laid out into preview
// pages with their footers and tabs, and every page printed to PDF; beside it LibreOffice converts
// the same document (as RTF) to PDF in the same run.
//
//   bench_print [pages...]        default: 30 100 300
//
// The document is generated at run time: headings, paragraphs, bullet lists and tables, once as
// RTF for LibreOffice and once as HTML for the editor (the same content; the editor's own RTF
// reading is timed by its own benchmark). Each size is scaled so that the preview gets about the
// asked number of pages; LibreOffice's page count is read back with pdfinfo. LibreOffice comes
// from the package libreoffice-writer-nogui (not installed by scripts/install-deps: only this
// benchmark, run by hand, needs it); without soffice its columns read -1.
#include "form3.h"
#include "printpreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>

namespace {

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

// One block: a heading, two paragraphs, a list of four items and a table of four rows.
struct Block {
    QString heading;
    QStringList paragraphs;
    QStringList items;
    QList<QStringList> rows;
};

Block block(int n) {
    Block b;
    b.heading = QStringLiteral("%1. Bölüm").arg(n);
    b.paragraphs = {sentence(n, 60), sentence(n + 1, 45)};
    for (int i = 0; i < 4; ++i)
        b.items << sentence(n + i, 8);
    for (int r = 0; r < 4; ++r)
        b.rows << QStringList{QStringLiteral("%1.%2").arg(n).arg(r + 1), sentence(n + r, 3),
                              QString::number((n * 131 + r * 17) % 10000) + ",00"};
    return b;
}

QString html(int blocks) {
    QString s = "<html><body style=\"font-family:'Liberation Serif'; font-size:11pt\">";
    for (int n = 1; n <= blocks; ++n) {
        const Block b = block(n);
        s += "<p><b>" + b.heading + "</b></p>";
        for (const QString& p : b.paragraphs)
            s += "<p>" + p + "</p>";
        s += "<ul>";
        for (const QString& i : b.items)
            s += "<li>" + i + "</li>";
        s += "</ul><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">";
        for (const QStringList& r : b.rows)
            s += "<tr><td>" + r.join("</td><td>") + "</td></tr>";
        s += "</table>";
    }
    return s + "</body></html>";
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

QByteArray rtf(int blocks) {
    QByteArray s =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Symbol;}}\\paperw11906\\paperh16838"
        "\\margl1134\\margr567\\margt1134\\margb1134\\f0\\fs22\n";
    for (int n = 1; n <= blocks; ++n) {
        const Block b = block(n);
        s += "\\pard\\b " + rtfText(b.heading) + "\\b0\\par\n";
        for (const QString& p : b.paragraphs)
            s += "\\pard " + rtfText(p) + "\\par\n";
        for (const QString& i : b.items)
            s += "\\pard\\fi-360\\li720{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}" +
                 rtfText(i) + "\\par\n";
        for (const QStringList& r : b.rows) {
            s +=
                "\\trowd\\trgaph60\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx1500"
                "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx5000"
                "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx6500\n";
            for (const QString& cell : r)
                s += "\\pard\\intbl " + rtfText(cell) + "\\cell ";
            s += "\\row\n";
        }
        s += "\\pard\\par\n";
    }
    return s + "}";
}

long rssKb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

int pdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Ours {
    int pages = 0;
    double loadMs = 0, buildMs = 0, printMs = 0;
    long rssGrowthKb = 0;
};

Ours runOurs(int blocks, const QString& pdf) {
    Ours r;
    const QString text = html(blocks);
    zorlant::TForm3 form(zorlant::TForm3::Options{false});
    form.PrintPreview->setPrinterSource([] { return print::PrinterList{{"file"}, "file"}; });
    form.PrintPreview->printer()->setOutputFormat(QPrinter::PdfFormat);
    form.PrintPreview->printer()->setOutputFileName(pdf);
    const long before = rssKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    form.RichEdit1->setHtml(text);
    r.loadMs = t.nsecsElapsed() / 1e6;
    t.restart();
    form.Button2Click(form.Button2);
    r.buildMs = t.nsecsElapsed() / 1e6;
    r.rssGrowthKb = rssKb("VmRSS:") - before;
    r.pages = form.PrintPreview->PageCount();
    t.restart();
    form.PrintPreview->PrintAllPages();
    r.printMs = t.nsecsElapsed() / 1e6;
    return r;
}

struct Theirs {
    int pages = -1;
    double ms = -1;
};

Theirs runLibreOffice(const QString& soffice, const QString& profile, const QString& rtfFile,
                      const QString& outDir) {
    Theirs r;
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(soffice, {"-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                      "--outdir", outDir, rtfFile});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return r;
    r.ms = t.nsecsElapsed() / 1e6;
    r.pages = pdfPages(QDir(outDir).filePath(QFileInfo(rtfFile).completeBaseName() + ".pdf"));
    return r;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {30, 100, 300};
    QTemporaryDir dir;
    const QString soffice = QStandardPaths::findExecutable("soffice");

    // Blocks per page of the preview, from a calibration run.
    const int calibrationBlocks = 40;
    const double blocksPerPage =
        calibrationBlocks / double(runOurs(calibrationBlocks, dir.filePath("c.pdf")).pages);
    if (!soffice.isEmpty()) { // LibreOffice's first start builds its profile; not counted
        QFile f(dir.filePath("warm.rtf"));
        f.open(QIODevice::WriteOnly);
        f.write(rtf(1));
        f.close();
        runLibreOffice(soffice, dir.filePath("profile"), f.fileName(), dir.path());
    }
    std::printf("%-6s %6s %9s %9s %9s %9s %10s %9s | %8s %9s %10s %7s\n", "asked", "pages", "load ms",
                "build ms", "print ms", "total ms", "ms/page", "RSS+ MB", "LO pages", "LO ms", "LO ms/page",
                "ratio");
    for (int asked : sizes) {
        const int blocks = std::max(1, qRound(asked * blocksPerPage));
        const Ours ours = runOurs(blocks, dir.filePath("ours.pdf"));
        const double total = ours.loadMs + ours.buildMs + ours.printMs;
        Theirs lo;
        if (!soffice.isEmpty()) {
            const QString file = dir.filePath(QStringLiteral("doc%1.rtf").arg(asked));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(rtf(blocks));
            f.close();
            lo = runLibreOffice(soffice, dir.filePath("profile"), file, dir.path());
        }
        std::printf("%-6d %6d %9.1f %9.1f %9.1f %9.1f %10.2f %9.1f | %8d %9.1f %10.2f %7.2f\n", asked,
                    ours.pages, ours.loadMs, ours.buildMs, ours.printMs, total, total / ours.pages,
                    ours.rssGrowthKb / 1024.0, lo.pages, lo.ms, lo.pages > 0 ? lo.ms / lo.pages : -1.0,
                    lo.ms > 0 ? lo.ms / total : -1.0);
        std::fflush(stdout);
    }
    std::printf("peak RSS of the whole run: %.1f MB\n", rssKb("VmHWM:") / 1024.0);
    return 0;
}
