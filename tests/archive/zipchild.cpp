// Adds a file to an archive in a child process of the crash tests.
//   zipchild stall <archive> <file>          stops for good in the middle of writing, after
//                                            printing "stalled", and waits to be killed
//   zipchild fsize <archive> <file> <bytes>  adds with the process's file size limited to <bytes>,
//                                            as on a full disk, and exits with the add's result
#include "testprompter.h"
#include "zipmaster.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 100;
    const QString mode = args[1];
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
        std::signal(SIGXFSZ, SIG_IGN);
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
