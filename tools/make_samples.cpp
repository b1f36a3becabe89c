// Builds one sample archive from its RTF sources: every source becomes an entry named after the
// file without its ".rtf", encrypted with the archive password, as the program's own save does.
//
//   make_samples <archive.pxo> <source.rtf>...
//
// The archive is written beside its final name first and renamed into place, so a failed run never
// leaves a half-written archive for the program to open.

#include "settings.h"
#include "zipmaster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The component's boxes become lines on stderr; a build has nobody to type a password.
class ConsolePrompter : public archive::ZipPrompter {
public:
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "make_samples: %s\n", qPrintable(text));
        failed = true;
    }
    std::optional<QString> askPassword(const QString&, const QString&) override {
        failed = true;
        return std::nullopt;
    }
    void processEvents() override {}

    bool failed = false;
};

int fail(const QString& text) {
    std::fprintf(stderr, "make_samples: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return fail(QStringLiteral("usage: make_samples <archive.pxo> <source.rtf>..."));

    const QFileInfo target(args.first());
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QStringLiteral("cannot create %1").arg(target.absolutePath()));

    // The entries are named after the copies, so each source is copied under its entry name.
    QTemporaryDir staging;
    if (!staging.isValid())
        return fail(QStringLiteral("cannot create a temporary folder"));
    QStringList files;
    for (const QString& source : args.mid(1)) {
        const QFileInfo info(source);
        if (info.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("not an .rtf source: %1").arg(source));
        const QString copy = staging.filePath(info.completeBaseName());
        if (!QFile::copy(info.absoluteFilePath(), copy))
            return fail(QStringLiteral("cannot copy %1").arg(source));
        files << copy;
    }

    const QString partial = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(partial);

    ConsolePrompter prompter;
    archive::ZipMaster zip;
    zip.setPrompter(&prompter);
    zip.setZipFileName(partial);
    zip.fSpecArgs() = files;
    zip.setAddOptions(archive::AddEncrypt);
    zip.setPassword(zorlant::Settings::archivePassword());
    zip.setAddCompLevel(9);
    const int error = zip.addFiles();
    if (error != 0 || prompter.failed || !QFileInfo::exists(partial)) {
        QFile::remove(partial);
        return fail(QStringLiteral("adding to %1 failed (error %2)").arg(target.fileName()).arg(error));
    }

    QFile::remove(target.absoluteFilePath());
    if (!QFile::rename(partial, target.absoluteFilePath()))
        return fail(QStringLiteral("cannot write %1").arg(target.absoluteFilePath()));
    return 0;
}
