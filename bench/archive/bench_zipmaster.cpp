// Times the zip component against Info-ZIP on archives generated here:
//   directory read of 10,000 entries   vs  unzip -l
//   extraction of a 5 MB entry          vs  unzip -p   (traditional encryption, deflated)
//   extraction of a 5 MB AES entry      vs  7z x -so   (AES-256, deflated and stored)
//   add of a document to a 50 MB archive vs zip -u    (traditional encryption, level 9)
// Each figure is the median of several runs; the peers' figures include starting their process.
// Build with CMAKE_BUILD_TYPE=Release for figures worth quoting.
#include "zipmaster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

// posix_spawnp takes the environment as an argument, and POSIX leaves it to the program to declare
// this variable. Peers therefore start with our own environment.
extern char** environ;

namespace {

// Stands in for the window, so no run waits for a user. Messages go to stderr, which keeps the
// table on stdout intact, and a password question gets no answer, so work on encrypted data has to
// call setPassword first.
class EventPrompter : public archive::ZipPrompter {
public:
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    std::optional<QString> askPassword(const QString&, const QString&) override { return std::nullopt; }
    // What the window does between steps.
    void processEvents() override { QCoreApplication::processEvents(); }
};

struct Timing {
    double median = 0, low = 0, high = 0; // milliseconds: the median and the fastest and slowest run
};

// Only `work` is inside the clock; `setup` restores the starting state before each run, and an
// empty function skips it. `runs` must be at least 1, because front() and back() need an element;
// main clamps it.
Timing medianMs(int runs, const std::function<void()>& setup, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 9 runs this takes index 4, the fifth fastest. With an even count it takes the upper of
    // the two middle values, not their mean: 4 runs give index 2.
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

// Runs a peer with its output thrown away; returns its exit code.
int runPeer(const QStringList& args) {
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    // A second pass, once `bytes` is complete: these pointers lead into its buffers, so `bytes`
    // must stay alive and unchanged until the spawn.
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout is discarded. A peer's stderr still reaches the terminal, so its complaints stay
    // visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn is reported by the return value, and there is then no child to wait for. -1
    // also stands for a peer ended by a signal.
    if (rc != 0)
        return -1;
    int status = 0;
    // Waiting here puts the peer's whole life inside the caller's timing and reaps the child.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same seed gives the same bytes, so archives are alike from one start to the next. Drawing
// from 14 short words keeps the text highly compressible, which gives deflate real work.
QByteArray documentText(qsizetype size, quint32 seed) {
    static const char* words[] = {"hesap", "bilanço", "gelir",  "gider", "dönem", "kayıt",  "vergi",
                                  "{\\b ", "}",       "\\par ", "tutar", "borç",  "alacak", "sermaye"};
    QRandomGenerator gen(seed);
    QByteArray out = "{\\rtf1\\ansi ";
    while (out.size() < size) {
        out += words[gen.bounded(int(std::size(words)))];
        out += ' ';
    }
    // The loop stops at or just past `size`; the cut makes it exact, which the extraction check
    // relies on. It may split a word or a UTF-8 character and leave braces open, which is harmless
    // to zipping.
    out.truncate(size);
    return out;
}

bool makeArchive(const QString& path, int entries, qsizetype entrySize, bool random, zip_uint16_t encryption,
                 const char* namePattern) {
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!za)
        return false;
    // libzip does not copy these buffers: the sources only point at them, and they are read when
    // zip_close writes the archive. They must therefore outlive the loop.
    std::vector<QByteArray> data;
    data.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        if (random) {
            QByteArray b(entrySize, Qt::Uninitialized);
            // Fills whole 32-bit words, so `entrySize` should be a multiple of 4; a remainder
            // would stay uninitialised. 1,000,000 bytes make 250,000 words.
            QRandomGenerator(quint32(i + 1)).fillRange(reinterpret_cast<quint32*>(b.data()), entrySize / 4);
            data.push_back(b);
        } else {
            data.push_back(documentText(entrySize, quint32(i + 1)));
        }
        zip_source_t* src =
            zip_source_buffer(za, data.back().constData(), zip_uint64_t(data.back().size()), 0);
        // The pattern may use one int: entry 7 of "Belge %05d.rtf" becomes "Belge 00007.rtf". A
        // pattern without one suits a single entry only, since names would repeat.
        const QByteArray name = QString::asprintf(namePattern, i).toUtf8();
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
        // Random bytes do not shrink, so they are stored; 50 entries of 1,000,000 bytes thus
        // really make an archive of about 50 MB.
        zip_set_file_compression(za, zip_uint64_t(idx), random ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        if (encryption != ZIP_EM_NONE)
            zip_file_set_encryption(za, zip_uint64_t(idx), encryption, "secret");
    }
    return zip_close(za) == 0;
}

// The ratio is our median over the peer's, so below 1 means we are faster: 20 ms against 40 ms
// prints 0.50.
void report(const char* what, const Timing& ours, const Timing& peer, const char* peerName) {
    std::printf("%-31s %7.2f ms (%.2f-%.2f)   %-11s %7.2f ms (%.2f-%.2f)   ratio %.2f\n", what, ours.median,
                ours.low, ours.high, peerName, peer.median, peer.low, peer.high, ours.median / peer.median);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
        std::fprintf(stderr, "zip and unzip are needed\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QString dir10k = tmp.filePath(QStringLiteral("dir10k.zip"));
    const QString big5m = tmp.filePath(QStringLiteral("big5m.zip"));
    const QString arch50m = tmp.filePath(QStringLiteral("arch50m.zip"));
    const QString work = tmp.filePath(QStringLiteral("work.zip"));
    const QString doc = tmp.filePath(QStringLiteral("Yeni not.rtf"));
    const QString aes5m = tmp.filePath(QStringLiteral("aes5m.zip"));
    const QString aesStored5m = tmp.filePath(QStringLiteral("aes-stored5m.zip"));
    if (!makeArchive(dir10k, 10000, 300, false, ZIP_EM_TRAD_PKWARE, "Belge %05d.rtf") ||
        !makeArchive(big5m, 1, 5 * 1000 * 1000, false, ZIP_EM_TRAD_PKWARE, "Buyuk.rtf") ||
        !makeArchive(arch50m, 50, 1000 * 1000, true, ZIP_EM_TRAD_PKWARE, "Kayit %02d.bin") ||
        !makeArchive(aes5m, 1, 5 * 1000 * 1000, false, ZIP_EM_AES_256, "Buyuk.rtf") ||
        !makeArchive(aesStored5m, 1, 5 * 1000 * 1000, true, ZIP_EM_AES_256, "Buyuk.rtf")) {
        std::fprintf(stderr, "could not make the archives\n");
        return 1;
    }
    {
        // The enclosing braces close the file, and so flush it, before the component or a peer
        // reads it.
        QFile f(doc);
        f.open(QIODevice::WriteOnly);
        f.write(documentText(64 * 1024, 99));
    }
    std::printf("median of %d runs\n", runs);
    EventPrompter prompter;

    // The component is built and destroyed inside the timed work, so no run profits from a
    // directory already read. No password is needed, as zip encryption here leaves entry names
    // readable.
    const Timing dirOurs = medianMs(runs, {}, [&] {
        archive::ZipMaster zm;
        zm.setPrompter(&prompter);
        zm.setZipFileName(dir10k);
        if (zm.entryCount() != 10000)
            std::fprintf(stderr, "wrong count %d\n", zm.entryCount());
    });
    const Timing dirPeer = medianMs(runs, {}, [&] { runPeer({"unzip", "-l", dir10k}); });
    report("directory read, 10,000 entries", dirOurs, dirPeer, "unzip -l");

    // One extraction of the 5 MB entry, in a fresh component.
    auto extractMs = [&](const QString& path) {
        return medianMs(runs, {}, [&] {
            archive::ZipMaster zm;
            zm.setPrompter(&prompter);
            zm.setZipFileName(path);
            zm.setPassword(QStringLiteral("secret"));
            archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("Buyuk.rtf"));
            // Checking the size keeps a failed extraction from passing unnoticed as a fast one;
            // the run is still counted.
            if (!s || s->size() != 5 * 1000 * 1000)
                std::fprintf(stderr, "extraction failed: %s\n", qPrintable(path));
        });
    };
    const Timing exOurs = extractMs(big5m);
    const Timing exPeer = medianMs(runs, {}, [&] {
        runPeer({"unzip", "-p", "-P", "secret", big5m, "Buyuk.rtf"});
    });
    report("extraction, 5 MB entry", exOurs, exPeer, "unzip -p");

    // 7z is the peer here because Info-ZIP's unzip cannot read AES entries. It is optional:
    // without it these two rows are left out.
    if (!QStandardPaths::findExecutable(QStringLiteral("7z")).isEmpty()) {
        for (const auto& [what, path] : {std::pair{"extraction, 5 MB AES deflated", aes5m},
                                         std::pair{"extraction, 5 MB AES stored", aesStored5m}}) {
            const Timing ours = extractMs(path);
            const Timing peer = medianMs(runs, {}, [&] {
                runPeer({"7z", "x", "-so", "-psecret", path, "Buyuk.rtf"});
            });
            report(what, ours, peer, "7z x -so");
        }
    }

    auto fresh = [&] {
        // QFile::copy refuses to overwrite, so the old copy has to go first; otherwise later runs
        // would find the document already in the archive.
        QFile::remove(work);
        QFile::copy(arch50m, work);
    };
    const Timing addOurs = medianMs(runs, fresh, [&] {
        archive::ZipMaster zm;
        zm.setPrompter(&prompter);
        zm.setZipFileName(work);
        zm.setPassword(QStringLiteral("secret"));
        zm.setAddOptions(archive::AddEncrypt);
        zm.setAddCompLevel(9);
        zm.fSpecArgs() << doc;
        // 50 entries plus the new document make 51.
        if (zm.addFiles() != 0 || zm.entryCount() != 51)
            std::fprintf(stderr, "add failed\n");
    });
    const Timing addPeer = medianMs(runs, fresh, [&] {
        // -j drops the temporary folder from the stored name; -9 and -P match our level and
        // password.
        runPeer({"zip", "-q", "-u", "-j", "-9", "-P", "secret", work, doc});
    });
    report("add to a 50 MB archive", addOurs, addPeer, "zip -u");
    // Our add flushes the new archive to disk before it replaces the old one; zip does not. The same
    // work for the peer: zip -u, then the new archive and its folder flushed.
    const Timing addPeerSynced = medianMs(runs, fresh, [&] {
        runPeer({"zip", "-q", "-u", "-j", "-9", "-P", "secret", work, doc});
        for (const QString& p : {work, tmp.path()}) {
            // A folder can be opened read-only and flushed too, which makes the replaced directory
            // entry durable. The file's contents go first.
            const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    });
    // Our figures are those of the row above, not measured again, so the two ratios differ only
    // through the peer.
    report("add, peer flushed like ours", addOurs, addPeerSynced, "zip -u+sync");
    return 0;
}
