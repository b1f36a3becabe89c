// Reading and writing a generated 1 MB and 10 MB RTF document (Turkish text, bold and italic runs,
// bullet and numbered lists, tables), against Qt's own HTML import and export of the same document
// and against unrtf on the same file where it is installed. Run by hand:
//   build/bench/richtext/bench_richtext
// The ratio counters are what the codec is held to: read/html-import <= 1, unrtf/read >= 10,
// write/html-export <= 1, peak memory of a read under 3 times the document's own.
#include "rtf.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>

namespace {

// A document in the shape WordPad writes, grown to about `bytes`.
QByteArray generate(qsizetype bytes) {
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1254\\deff0\\deflang1055{\\fonttbl{\\f0\\fnil\\fcharset162 Arial;}"
        "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n\\viewkind4\\uc1 ";
    const QByteArray sentence =
        "Tek d\\'fczen hesap plan\\'fd, i\\'fele\\'e7meler\\'fcn \\b mali tablolar\\b0  "
        "ile \\i d\\'f6nem sonu\\i0  i\\'felemlerini \\'e7\\'fd\\'f0 gibi "
        "b\\'fcy\\'fcyen kay\\'fdtlar i\\'e7inde g\\'f6sterir. ";
    int n = 0;
    while (out.size() < bytes) {
        ++n;
        out += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 ";
        out += QByteArray::number(n) + ". " + sentence + sentence + "\\par\r\n";
        if (n % 10 == 0) {
            out += "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-"
                   "360\\li720 "
                   "Birinci madde \\u305\\'fd\\par\r\n{\\pntext\\f1\\'B7\\tab}\\'ddkinci madde\\par\r\n"
                   "\\pard{\\pntext\\f0 "
                   "1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
                   "\\fi-360\\li720 Say\\'fdm\\par\r\n{\\pntext\\f0 2.\\tab}De\\'f0erleme\\par\r\n";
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

const QByteArray& input(int megabytes) {
    static std::map<int, QByteArray> cache;
    auto it = cache.find(megabytes);
    if (it == cache.end())
        it = cache.emplace(megabytes, generate(qsizetype(megabytes) << 20)).first;
    return it->second;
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

void BM_Unrtf(benchmark::State& state) {
    const int mb = int(state.range(0));
    const QString unrtf = QStandardPaths::findExecutable("unrtf");
    if (unrtf.isEmpty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    QTemporaryDir dir;
    QFile f(dir.filePath("in.rtf"));
    f.open(QIODevice::WriteOnly);
    f.write(input(mb));
    f.close();
    timed(state, key("unrtf", mb), [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(unrtf, {"--text", f.fileName()});
        p.waitForFinished(-1);
    });
    if (seconds.count(key("read", mb)))
        state.counters["unrtf/read"] = seconds[key("unrtf", mb)] / seconds[key("read", mb)];
}

long statusKb(const char* field) {
    std::ifstream s("/proc/self/status");
    std::string line;
    const std::string f(field);
    while (std::getline(s, line))
        if (line.compare(0, f.size(), f) == 0)
            return std::atol(line.c_str() + f.size());
    return 0;
}

// Peak memory of a read against the memory the finished document holds. The peak is the growth of
// the resident set's high-water mark (reset before the read), the document's own size the growth of
// the heap in use once the read is over: the ratio errs on the high side.
template <typename Load> void peakMemory(benchmark::State& state, Load&& load) {
    double peakMb = 0, ownMb = 0;
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long rss0 = statusKb("VmRSS:");
        const size_t heap0 = mallinfo2().uordblks;
        auto* d = new QTextDocument;
        load(*d);
        const long hwm = statusKb("VmHWM:");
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
BENCHMARK(BM_Unrtf)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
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
