// Reading and writing RTF, against Qt's own HTML import and export of the same document and
// against the peers that read RTF (unrtf, pandoc, where installed) on the same file. Run by hand:
//   build/bench/richtext/bench_richtext
// Inputs: a generated document of 1 MB and 10 MB in the shape WordPad and Word write (Turkish text,
// bold and italic runs, font and colour switches, \pn lists, one \ls list through the whole
// document, tables), and beside it a document of nothing but font and colour switches among many
// fonts and colours. BM_VersusPeers reads each input with ours and each peer in turn, round after
// round, and prints the medians per MB with their spread (lowest to highest) and the ratios.
// The ratio counters are what the codec is held to: read/html-import <= 1, peer/ours >= 1,
// write/html-export <= 1, peak memory of a read under 3 times the document's own.
#include "readmemory.h"
#include "rtf.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFonts = 40, kColors = 16;

QByteArray fontAndColorTables(int fonts, int colors) {
    QByteArray out = "{\\fonttbl{\\f0\\fnil\\fcharset162 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}";
    for (int f = 2; f < fonts; ++f)
        out +=
            "{\\f" + QByteArray::number(f) + "\\fswiss\\fcharset162 Yaz\\'fd " + QByteArray::number(f) + ";}";
    out += "}\r\n{\\colortbl ;";
    for (int c = 1; c < colors; ++c)
        out += "\\red" + QByteArray::number(c * 37 % 256) + "\\green" + QByteArray::number(c * 91 % 256) +
               "\\blue" + QByteArray::number(c * 53 % 256) + ";";
    return out + "}\r\n";
}

// A document in the shape WordPad and Word write, grown to about `bytes`.
QByteArray generate(qsizetype bytes) {
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1254\\deff0\\deflang1055" + fontAndColorTables(kFonts, kColors) +
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}"
        "{\\levelnumbers;}\\fi-360\\li720}\\listid1}{\\list\\listtemplateid2{\\listlevel\\levelnfc0"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid2}}\r\n"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\r\n\\viewkind4\\uc1 ";
    const QByteArray sentence =
        "Tek d\\'fczen hesap plan\\'fd, i\\'fele\\'e7meler\\'fcn \\b mali tablolar\\b0  "
        "ile \\i d\\'f6nem sonu\\i0  i\\'felemlerini \\'e7\\'fd\\'f0 gibi "
        "b\\'fcy\\'fcyen kay\\'fdtlar i\\'e7inde g\\'f6sterir. ";
    int n = 0;
    while (out.size() < bytes) {
        ++n;
        out += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 ";
        out += QByteArray::number(n) + ". " + sentence;
        // Words in other fonts and colours, as pasted text brings them.
        for (int k = 0; k < 3; ++k)
            out += "{\\f" + QByteArray::number(2 + (n * 3 + k) % (kFonts - 2)) + "\\cf" +
                   QByteArray::number(1 + (n + k) % (kColors - 1)) + " hesap " + QByteArray::number(k) + "} ";
        out += sentence + "\\par\r\n";
        if (n % 10 == 0) {
            out += "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-"
                   "360\\li720 "
                   "Birinci madde \\u305\\'fd\\par\r\n{\\pntext\\f1\\'B7\\tab}\\'ddkinci madde\\par\r\n"
                   "\\pard{\\pntext\\f0 "
                   "1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
                   "\\fi-360\\li720 Say\\'fdm\\par\r\n{\\pntext\\f0 2.\\tab}De\\'f0erleme\\par\r\n";
        }
        if (n % 10 == 5) {
            // Word's lists: every numbered paragraph of the document belongs to one \ls list.
            for (int k = 0; k < 3; ++k)
                out += "\\pard{\\listtext\\f0 " + QByteArray::number(n / 10 * 3 + k + 1) +
                       ".\\tab}\\ls2\\fi-360\\li720 Madde metni " + QByteArray::number(k) + "\\par\r\n";
            out += "\\pard{\\listtext\\f1\\'B7\\tab}\\ls1\\fi-360\\li720 Dipnot\\par\r\n";
        }
        if (n % 25 == 0) {
            for (int r = 0; r < 8; ++r) {
                out += "\\trowd\\trgaph108";
                for (int c = 1; c <= 6; ++c)
                    out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx" +
                           QByteArray::number(c * 1500);
                out += "\\pard\\intbl ";
                for (int c = 0; c < 6; ++c)
                    out += QByteArray::number(100 + r * 10 + c) + " Kasa \\'dc\\'c7\\'de\\cell ";
                out += "\\row\r\n";
            }
        }
    }
    out += "}";
    return out;
}

// Nothing but runs in many fonts and colours, grown to about `bytes`.
QByteArray generateSwitches(qsizetype bytes) {
    constexpr int fonts = 3000, colors = 200;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1254\\deff0" + fontAndColorTables(fonts, colors);
    for (int i = 0; out.size() < bytes; ++i) {
        out += "\\f" + QByteArray::number(2 + i % (fonts - 2)) + "\\cf" +
               QByteArray::number(1 + i / 7 % (colors - 1)) + " kelime" + QByteArray::number(i % 100) + " ";
        if (i % 12 == 11)
            out += "\\par\r\n";
    }
    return out + "}";
}

// Inputs by name: "N" is the generated document of N MB, "switches" the font and colour switches.
const QByteArray& input(const std::string& name) {
    static std::map<std::string, QByteArray> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache
                 .emplace(name, name == "switches" ? generateSwitches(2 << 20)
                                                   : generate(qsizetype(std::stoi(name)) << 20))
                 .first;
    return it->second;
}

const QByteArray& input(int megabytes) {
    return input(std::to_string(megabytes));
}

QString html(int megabytes) {
    static std::map<int, QString> cache;
    auto it = cache.find(megabytes);
    if (it == cache.end()) {
        QTextDocument d;
        richtext::readRtf(input(megabytes), d);
        it = cache.emplace(megabytes, d.toHtml()).first;
    }
    return it->second;
}

// Mean seconds per run, kept so the ratio counters can be computed in the same run.
std::map<std::string, double> seconds;

template <typename F> void timed(benchmark::State& state, const std::string& name, F&& f) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    seconds[name] = total / double(state.iterations());
}

std::string key(const char* what, int mb) {
    return std::string(what) + std::to_string(mb);
}

void BM_ReadRtf(benchmark::State& state) {
    const int mb = int(state.range(0));
    const QByteArray& in = input(mb);
    timed(state, key("read", mb), [&] {
        QTextDocument d;
        richtext::readRtf(in, d);
        benchmark::DoNotOptimize(d.characterCount());
    });
    state.SetBytesProcessed(state.iterations() * in.size());
}

void BM_QtHtmlImport(benchmark::State& state) {
    const int mb = int(state.range(0));
    const QString h = html(mb);
    timed(state, key("htmlin", mb), [&] {
        QTextDocument d;
        d.setUndoRedoEnabled(false);
        d.setHtml(h);
        benchmark::DoNotOptimize(d.characterCount());
    });
    if (seconds.count(key("read", mb)))
        state.counters["read/html-import"] = seconds[key("read", mb)] / seconds[key("htmlin", mb)];
}

void BM_WriteRtf(benchmark::State& state) {
    const int mb = int(state.range(0));
    QTextDocument d;
    richtext::readRtf(input(mb), d);
    timed(state, key("write", mb), [&] { benchmark::DoNotOptimize(richtext::writeRtf(d).size()); });
}

void BM_QtHtmlExport(benchmark::State& state) {
    const int mb = int(state.range(0));
    QTextDocument d;
    richtext::readRtf(input(mb), d);
    timed(state, key("htmlout", mb), [&] { benchmark::DoNotOptimize(d.toHtml().size()); });
    if (seconds.count(key("write", mb)))
        state.counters["write/html-export"] = seconds[key("write", mb)] / seconds[key("htmlout", mb)];
}

double timeOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Reader {
    std::string name;
    std::function<void()> run;
    std::vector<double> msPerMb;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ours and every installed peer read the same file in turn, round after round, so that the
// machine's moods fall on all of them alike. Peers run as processes: their start is in their time.
void versusPeers(benchmark::State& state, const std::string& name, int rounds) {
    const QByteArray& in = input(name);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.rtf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(in);
    f.close();
    std::vector<Reader> readers;
    readers.push_back({"ours",
                       [&] {
                           QTextDocument d;
                           richtext::readRtf(in, d);
                           benchmark::DoNotOptimize(d.characterCount());
                       },
                       {}});
    const auto peer = [&](const char* exe, QStringList args) {
        const QString program = QStandardPaths::findExecutable(exe);
        if (program.isEmpty())
            return;
        readers.push_back({exe,
                           [program, args] {
                               QProcess p;
                               p.setStandardOutputFile(QProcess::nullDevice());
                               p.setStandardErrorFile(QProcess::nullDevice());
                               p.start(program, args);
                               p.waitForFinished(-1);
                           },
                           {}});
    };
    peer("unrtf", {"--html", path});
    if (in.size() <= (4 << 20)) // pandoc takes seconds per MB: the large input would take minutes
        peer("pandoc", {"-f", "rtf", "-t", "html", path});
    const double mb = in.size() / 1048576.0;
    for (auto _ : state)
        for (int r = 0; r < rounds; ++r)
            for (Reader& rd : readers)
                rd.msPerMb.push_back(timeOf(rd.run) * 1000 / mb);
    const double ours = median(readers[0].msPerMb);
    std::printf("%s (%.1f MB), %d rounds, ms per MB, median (lowest-highest):", name.c_str(), mb, rounds);
    for (const Reader& rd : readers) {
        const auto [lo, hi] = std::minmax_element(rd.msPerMb.begin(), rd.msPerMb.end());
        const double m = median(rd.msPerMb);
        std::printf(" %s %.1f (%.1f-%.1f)", rd.name.c_str(), m, *lo, *hi);
        state.counters[rd.name + " ms/MB"] = m;
        if (&rd != &readers[0]) {
            std::printf(" [%s/ours %.2f]", rd.name.c_str(), m / ours);
            state.counters[rd.name + "/ours"] = m / ours;
        }
    }
    std::printf("\n");
}

void BM_VersusPeers(benchmark::State& state) {
    static const char* names[] = {"1", "10", "switches"};
    const std::string name = names[state.range(0)];
    versusPeers(state, name, name == "10" ? 5 : 7);
}

// Peak memory of a read against the memory the finished document holds. The peak is the growth of
// the resident set's high-water mark (reset before the read), the document's own size the growth of
// the heap in use once the read is over: the ratio errs on the high side.
template <typename Load> void peakMemory(benchmark::State& state, Load&& load) {
    double peakMb = 0, ownMb = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long rss0 = readmemory::statusKb("VmRSS:");
        const size_t heap0 = mallinfo2().uordblks;
        auto* d = new QTextDocument;
        load(*d);
        const long hwm = readmemory::statusKb("VmHWM:");
        const size_t heap1 = mallinfo2().uordblks;
        peakMb = (hwm - rss0) / 1024.0;
        ownMb = double(heap1 - heap0) / (1 << 20);
        delete d;
    }
    state.counters["peak MB"] = peakMb;
    state.counters["document MB"] = ownMb;
    state.counters["peak/document"] = ownMb > 0 ? peakMb / ownMb : 0;
}

void BM_ReadRtfMemory(benchmark::State& state) {
    const QByteArray& in = input(int(state.range(0)));
    peakMemory(state, [&](QTextDocument& d) { richtext::readRtf(in, d); });
}

void BM_QtHtmlImportMemory(benchmark::State& state) {
    const QString h = html(int(state.range(0)));
    peakMemory(state, [&](QTextDocument& d) {
        d.setUndoRedoEnabled(false);
        d.setHtml(h);
    });
}

} // namespace

BENCHMARK(BM_ReadRtf)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_QtHtmlImport)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_WriteRtf)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_QtHtmlExport)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_VersusPeers)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRtfMemory)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtHtmlImportMemory)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
