// Starts the program with its web panel hidden (the counter file says a second start) and the
// plain window, alternately, each as a fresh process in the sample archives' folder, and prints
// for each the median wall time from spawn to exit and the median peak resident memory, with the
// lowest and highest beside them, and their ratios.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    double mib = 0;
    bool ok = false;
};

Run start(const char* program) {
    Run run;
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.mib = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::chdir(ZORLANT_BENCH_SAMPLES) != 0) {
        std::fprintf(stderr, "no sample archives; build the project first\n");
        return 1;
    }
    const QString counter =
        QFileInfo(QStringLiteral(ZORLANT_BENCH_WINDOW)).absolutePath() + QStringLiteral("/detaz.pxo");
    std::vector<double> windowMs, windowMib, plainMs, plainMib;
    for (int round = 0; round < rounds; ++round) {
        {
            QFile f(counter);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write("[RaN]\nAdi=1\n"); // this start is the second: no web panel
        }
        const Run w = start(ZORLANT_BENCH_WINDOW);
        const Run p = start(ZORLANT_BENCH_PLAIN);
        if (!w.ok || !p.ok) {
            std::fprintf(stderr, "a start failed (window %d, plain %d)\n", w.ok, p.ok);
            return 1;
        }
        windowMs.push_back(w.ms);
        windowMib.push_back(w.mib);
        plainMs.push_back(p.ms);
        plainMib.push_back(p.mib);
    }
    const Spread wt = spreadOf(windowMs), wm = spreadOf(windowMib), pt = spreadOf(plainMs),
                 pm = spreadOf(plainMib);
    std::printf("%d rounds, alternately; median (lowest-highest)\n", rounds);
    std::printf("%-28s %7.1f ms (%5.1f-%5.1f)  %6.1f MiB (%5.1f-%5.1f)\n", "program, web panel hidden",
                wt.median, wt.low, wt.high, wm.median, wm.low, wm.high);
    std::printf("%-28s %7.1f ms (%5.1f-%5.1f)  %6.1f MiB (%5.1f-%5.1f)\n", "plain window, same document",
                pt.median, pt.low, pt.high, pm.median, pm.low, pm.high);
    std::printf("%-28s %7.2f                 %7.2f\n", "ratio", wt.median / pt.median, wm.median / pm.median);
    return 0;
}
