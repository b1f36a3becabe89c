/*
 * Runs changes to a zip archive in helper processes, breaks them off or lets them compete, and
 * checks from this process what is left on disk. initTestCase finds the helper and writes the
 * document to be added; the first two tests build a fresh archive with makeArchive, note its
 * digest and demand the same digest after a kill or a failed write. The third starts two helpers
 * on one archive and compares the outcome with what churnResult works out from the shared list of
 * steps. The member paths point into one temporary folder, so initTestCase has to succeed first.
 */
#include "churn.h"
#include "zipmaster.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// The same seed gives the same bytes, so a test can rebuild an entry's expected content instead of
// keeping it. Filling goes by whole 32-bit words: n has to be a multiple of 4, or the last n % 4
// bytes stay uninitialized.
QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32*>(out.data()), n / 4);
    return out;
}

// An unreadable file gives an empty digest. The tests therefore check that the digest taken before
// a change is not empty; two failed reads would otherwise compare equal.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

} // namespace

// A change to an archive that does not complete leaves the old archive whole, and two processes
// changing one archive at once lose nothing.
class TestZipCrash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killDuringAddKeepsOldArchive();
    void fullDiskKeepsOldArchive();
    void twoProcessesLoseNothing();

private:
    QTemporaryDir tmp_;
    QString child_;
    QString archive_;
    QString bigFile_;
    static constexpr int Entries = 24;
    QByteArray makeArchive();
    QStringList leftovers() const;
};

void TestZipCrash::initTestCase() {
    child_ = qEnvironmentVariable("ZORLANT_ZIPCHILD");
    QVERIFY2(QFile::exists(child_), "ZORLANT_ZIPCHILD names the helper");
    archive_ = tmp_.filePath(QStringLiteral("big.pxo"));
    bigFile_ = tmp_.filePath(QStringLiteral("Büyük belge.rtf"));
    QFile f(bigFile_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Random data hardly compresses, so adding this document has to write about 4 MiB, enough to
    // run past the 1 MiB of headroom in fullDiskKeepsOldArchive.
    f.write(randomBytes(4 * 1024 * 1024, 7));
}

// 24 stored entries of 1 MiB of random data each.
QByteArray TestZipCrash::makeArchive() {
    QFile::remove(archive_);
    zip_t* za = zip_open(QFile::encodeName(archive_).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!za)
        return {};
    // libzip reads the buffers in zip_close and, with 0 as the last argument of zip_source_buffer,
    // does not free them. The list has to keep them alive until that call has returned.
    QList<QByteArray> data;
    for (int i = 0; i < Entries; ++i) {
        data << randomBytes(1024 * 1024, quint32(i + 1));
        zip_source_t* src =
            zip_source_buffer(za, data.last().constData(), zip_uint64_t(data.last().size()), 0);
        const zip_int64_t idx =
            zip_file_add(za, QByteArray("entry" + QByteArray::number(i)).constData(), src, 0);
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    if (zip_close(za) != 0)
        return {};
    return digest(archive_);
}

// The pattern asks for a dot and more after the archive's name, so big.pxo itself is not counted.
QStringList TestZipCrash::leftovers() const {
    return QDir(tmp_.path()).entryList({QStringLiteral("big.pxo.*")}, QDir::Files);
}

void TestZipCrash::killDuringAddKeepsOldArchive() {
    const QByteArray before = makeArchive();
    QVERIFY(!before.isEmpty());
    QProcess p;
    p.start(child_, {QStringLiteral("stall"), archive_, bigFile_});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    // The output may come in pieces, so it is gathered until the word is there. The loop also ends
    // when the helper exits or stays silent for 30 seconds.
    while (!out.contains("stalled") && p.state() == QProcess::Running && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    QVERIFY2(out.contains("stalled"), out.constData());
    QVERIFY(!leftovers().isEmpty()); // the new archive was being written beside the old one
    p.kill();                        // SIGKILL
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);

    QCOMPARE(digest(archive_), before);
    archive::ZipMaster zm;
    zm.setZipFileName(archive_);
    QCOMPARE(zm.entryCount(), Entries);
    archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("entry%1").arg(Entries - 1));
    QVERIFY(s);
    // Entry i was filled with seed i + 1, so the last one, entry23, has seed 24, which is Entries.
    QCOMPARE(s->data(), randomBytes(1024 * 1024, Entries));

    // The next change removes what the killed one left.
    const QString doc = tmp_.filePath(QStringLiteral("after.rtf"));
    QFile f(doc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 after}");
    f.close();
    zm.setPassword(QStringLiteral("secret"));
    zm.setAddOptions(archive::AddEncrypt);
    zm.fSpecArgs() << doc;
    QCOMPARE(zm.addFiles(), 0);
    QCOMPARE(leftovers(), QStringList{});
    QCOMPARE(zm.entryCount(), Entries + 1);
}

void TestZipCrash::fullDiskKeepsOldArchive() {
    const QByteArray before = makeArchive();
    QVERIFY(!before.isEmpty());
    // The archive is a little over 24 MiB and the document 4 MiB: a rewritten archive needs over
    // 28 MiB and meets the limit at about 25.
    const qint64 limit = QFileInfo(archive_).size() + 1024 * 1024; // room for part of the new entry
    QProcess p;
    p.start(child_, {QStringLiteral("fsize"), archive_, bigFile_, QString::number(limit)});
    QVERIFY(p.waitForFinished(30000));
    // The helper has to survive the failed write and report it through its exit code; death by a
    // signal would show as CrashExit.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), int(archive::ZipMaster::WriteFailed));
    QVERIFY(p.readAllStandardOutput().startsWith("The archive could not be written; it was left as it was"));
    QCOMPARE(digest(archive_), before);
    QCOMPARE(leftovers(), QStringList{}); // the failed close took its temporary file away
}

void TestZipCrash::twoProcessesLoseNothing() {
    const QString path = tmp_.filePath(QStringLiteral("benim.pxo"));
    const QString password = QStringLiteral("secret");
    QMap<QString, QByteArray> expected;
    {
        // Older notes, there before both start.
        archive::ZipMaster zm;
        zm.setPassword(password);
        zm.setAddOptions(archive::AddEncrypt);
        QDir().mkpath(tmp_.filePath(QStringLiteral("old")));
        for (int k = 0; k < 5; ++k) {
            const QString name = QStringLiteral("eski-%1.rtf").arg(k);
            expected[name] = churnContent(name, 0);
            QFile f(tmp_.filePath(QStringLiteral("old/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(expected[name]);
            f.close();
            zm.setZipFileName(path);
            zm.fSpecArgs() << f.fileName();
            QCOMPARE(zm.addFiles(), 0);
        }
    }
    // With 24 rounds each helper adds entries 0 to 23 and deletes 0, 4, 8, 12, 16 and 20, so 18 of
    // its own stay. Twice 18, the five older notes and shared.rtf make 42 entries.
    constexpr int Rounds = 24;
    QProcess a;
    QProcess b;
    a.start(child_,
            {QStringLiteral("churn"), path, tmp_.path(), QStringLiteral("A"), QString::number(Rounds)});
    // start() does not wait for the helper to end, so both work on the archive at the same time.
    // Waiting for the first one before this line would take the contest out of the test.
    b.start(child_,
            {QStringLiteral("churn"), path, tmp_.path(), QStringLiteral("B"), QString::number(Rounds)});
    for (QProcess* p : {&a, &b}) {
        QVERIFY(p->waitForFinished(100000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
    }
    expected.insert(churnResult(QStringLiteral("A"), Rounds));
    expected.insert(churnResult(QStringLiteral("B"), Rounds));

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (!unzip.isEmpty()) {
        QProcess t;
        t.start(unzip, {QStringLiteral("-t"), QStringLiteral("-P"), password, path});
        QVERIFY(t.waitForFinished(30000));
        QVERIFY2(t.exitCode() == 0, t.readAllStandardOutput().constData());
    }
    archive::ZipMaster zm;
    zm.setZipFileName(path);
    zm.setPassword(password);
    QStringList listed;
    for (const archive::ZipDirEntry& e : zm.dirEntries())
        listed << e.fileName;
    // The order of the entries depends on how the two helpers' changes interleaved, so both lists
    // are sorted. Comparing lists and not sets also catches a name stored twice.
    listed.sort();
    QStringList names = expected.keys();
    names << QStringLiteral("shared.rtf");
    names.sort();
    QCOMPARE(listed, names);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        archive::ZipStream* s = zm.extractEntryToStream(it.key());
        QVERIFY2(s, qPrintable(it.key()));
        QVERIFY2(s->data() == it.value(), qPrintable(it.key()));
    }
    // The last write of "shared.rtf" is the last step of one of the two.
    archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("shared.rtf"));
    QVERIFY(s);
    QVERIFY(s->data() == churnContent(QStringLiteral("A shared"), Rounds - 1) ||
            s->data() == churnContent(QStringLiteral("B shared"), Rounds - 1));
}

QTEST_GUILESS_MAIN(TestZipCrash)
#include "tst_zipcrash.moc"
