// Adds a file to an archive in a child process of the crash tests.
//   zipchild stall <archive> <file>          stops for good in the middle of writing, after
//                                            printing "stalled", and waits to be killed
//   zipchild fsize <archive> <file> <bytes>  adds with the process's file size limited to <bytes>,
//                                            as on a full disk, and exits with the add's result
//   zipchild churn <archive> <folder> <tag> <rounds>
//                                            adds, replaces and deletes entries named after <tag>
//                                            (see churnContent), as a window saving notes does,
//                                            while another process does the same; exits 0 when
//                                            every change reported success
#include "churn.h"
#include "testprompter.h"
#include "zipmaster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int churn(const QStringList& args) {
    if (args.size() < 6)
        return 100;
    const QString folder = args[3] + QLatin1Char('/') + args[4];
    QDir().mkpath(folder);
    archive::ZipMaster zm;
    TestPrompter prompter;
    zm.setPrompter(&prompter);
    zm.setPassword(QStringLiteral("secret"));
    int failures = 0;
    const auto change = [&](bool add, const QString& name, const QByteArray& content) {
        zm.setZipFileName(args[2]);
        zm.fSpecArgs().clear();
        if (add) {
            const QString file = folder + QLatin1Char('/') + name;
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
                ++failures;
            f.close();
            zm.setAddOptions(archive::AddEncrypt);
            zm.fSpecArgs() << file;
        } else {
            zm.fSpecArgs() << name;
        }
        const int result = add ? zm.addFiles() : zm.deleteEntries();
        if (result != 0) {
            std::fprintf(stderr, "%s %s: %d\n", add ? "add" : "delete", qPrintable(name), result);
            ++failures;
        }
    };
    for (const ChurnStep& step : churnSteps(args[4], args[5].toInt()))
        change(step.add, step.name, step.content);
    for (const QString& m : std::as_const(prompter.messages))
        std::fprintf(stderr, "%s\n", m.toUtf8().constData());
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 100;
    const QString mode = args[1];
    if (mode == QLatin1String("churn"))
        return churn(args);
    archive::ZipMaster zm;
    TestPrompter prompter;
    zm.setPrompter(&prompter);
    zm.setZipFileName(args[2]);
    const int records = zm.entryCount();
    zm.setPassword(QStringLiteral("secret"));
    zm.setAddOptions(archive::AddEncrypt);
    zm.fSpecArgs() << args[3];
    if (mode == QLatin1String("stall")) {
        prompter.events = 0;
        // The add reads the directory again (one step per record), then libzip reports progress.
        prompter.onEvents = [&] {
            if (prompter.events > records + 5) {
                std::fputs("stalled\n", stdout);
                std::fflush(stdout);
                for (;;)
                    ::pause();
            }
        };
    } else if (mode == QLatin1String("fsize") && args.size() > 4) {
        // SIGXFSZ keeps its default action: the component is to ignore it.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(args[4].toLongLong());
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 101;
    } else {
        return 100;
    }
    const int result = zm.addFiles();
    for (const QString& m : prompter.messages)
        std::printf("%s\n", m.toUtf8().constData());
    return result;
}
