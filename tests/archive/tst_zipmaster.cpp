/*
 * Drives ZipMaster through listing, extraction, adding and deleting, and checks results, messages,
 * password boxes and the bytes left on disk. Archives come from a fixture folder, are damaged in
 * memory by patching header fields, or are built directly with libzip. A test hands the component
 * a prompter first and then the archive's name, because naming the archive already reads its
 * directory and may show messages. Tests that change an archive work on a copy, and the temporary
 * folder lives as long as the test object, so files of one test are still there for the next.
 */
#include "testprompter.h"
#include "zipdirectory.h"
#include "zipfilesource.h"
#include "zipmaster.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

using archive::ZipMaster;

namespace {

// These texts are compared whole with what the prompter recorded, so a changed wording in the
// component fails the tests that use them.
const QString CannotOpen = QStringLiteral("Zip file could not be opened");
const QString NotValid = QStringLiteral("This archive is not a valid Zip archive");
const QString NoZipFile = QStringLiteral("Error - no zip file specified!");

// The folder comes from the environment. With the variable unset the path becomes /zip/ plus the
// name, and the tests then find no archive there.
QString fixture(const QString& name) {
    return qEnvironmentVariable("ZORLANT_FIXTURES") + QStringLiteral("/zip/") + name;
}

// A file that cannot be opened reads as empty, the same as a file of no bytes. Callers that
// compare before and after rely on the file having been there at the start.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check marks the running test as failed but returns only from this helper; the calling
// test goes on with its next line.
void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Keeps the order of the directory, which the tests compare as well: a replaced entry has to stay
// at its old place.
QStringList names(const ZipMaster& zm) {
    QStringList out;
    for (const archive::ZipDirEntry& e : zm.dirEntries())
        out << e.fileName;
    return out;
}

// Offsets inside the end record and the central headers of an archive.
int endRecord(const QByteArray& z) {
    // Searched from the back, because the record stands at the end of the file and the same four
    // bytes could turn up earlier in entry data. Gives -1 when there is none.
    return int(z.lastIndexOf("PK\x05\x06"));
}
// n counts from 0. Each further search starts 4 bytes on, past the signature just found, or it
// would find the same header again. In infozip.zip, which holds five entries, n = 4 gives the last
// header.
int centralHeader(const QByteArray& z, int n) {
    int at = int(z.indexOf("PK\x01\x02"));
    while (n-- > 0)
        at = int(z.indexOf("PK\x01\x02", at + 4));
    return at;
}
// Zip fields are little-endian, so the low byte goes first: 0x4000 is stored as 00 40. The bytes
// are overwritten in place; the array does not grow, and both have to exist already.
void put16(QByteArray& z, int at, quint16 v) {
    z[at] = char(v & 0xff);
    z[at + 1] = char(v >> 8);
}
// The low half goes first, as in put16: 5000000 is 0x004C4B40 and is stored as 40 4B 4C 00.
void put32(QByteArray& z, int at, quint32 v) {
    put16(z, at, quint16(v & 0xffff));
    put16(z, at + 2, quint16(v >> 16));
}

// Damage made at run time to a copy of the Info-ZIP fixture.
QByteArray damage(const QString& how) {
    // The row names of the tests double as the choice of damage, so both spellings have to agree.
    // A text that matches no branch returns the fixture unchanged, and the test then fails on its
    // expected messages.
    QByteArray z = readAll(fixture(QStringLiteral("infozip.zip")));
    // Both offsets are taken before anything is changed. Patches that overwrite in place keep them
    // valid; an insertion has to come after the last write that uses them.
    const int eocd = endRecord(z);
    const int last = centralHeader(z, 4);
    if (how == QLatin1String("cd offset past the end"))
        put32(z, eocd + 16, quint32(z.size() + 100));
    else if (how == QLatin1String("name past the directory"))
        put16(z, last + 28, 0x4000);
    else if (how == QLatin1String("comment past the directory"))
        put16(z, last + 32, 0x4000);
    else if (how == QLatin1String("garbage after the end record"))
        z.append("trailing bytes");
    else if (how == QLatin1String("entry count wrong"))
        put16(z, eocd + 10, 3);
    else if (how == QLatin1String("both entry counts wrong")) {
        // The end record holds the count twice, for this disk and for the whole archive. Here both
        // say 3 while five headers follow, so the two agree with each other and contradict the
        // directory.
        put16(z, eocd + 8, 3);
        put16(z, eocd + 10, 3);
    } else if (how == QLatin1String("zip64 end record claims 5 million entries")) {
        // Counts to 0xFFFF, then a zip64 end record and its locator in front of the end record.
        QByteArray z64(56, '\0');
        put32(z64, 0, 0x06064b50u);
        // The size field leaves out the signature and itself: 56 - 4 - 8 = 44.
        put32(z64, 4, 44);
        put16(z64, 12, 45);
        put16(z64, 14, 45);
        // These counts are 8 bytes wide and only the low 4 are written; the high ones are 0
        // because the buffer was filled with zeros. The same holds for the size and offset written
        // below.
        put32(z64, 24, 5000000);
        put32(z64, 32, 5000000);
        // The directory runs from the first central header up to the end record, so their distance
        // is its size. Size and offset stay truthful; the count is the only lie in this record.
        put32(z64, 40, quint32(eocd - centralHeader(z, 0)));
        put32(z64, 48, quint32(centralHeader(z, 0)));
        QByteArray locator(20, '\0');
        put32(locator, 0, 0x07064b50u);
        // The locator has to point at the zip64 record, which will be inserted exactly where the
        // end record stands now.
        put32(locator, 8, quint32(eocd));
        put32(locator, 16, 1);
        // 0xffff in the old 16-bit counts tells a reader to take the real count from the zip64
        // record.
        put16(z, eocd + 8, 0xffff);
        put16(z, eocd + 10, 0xffff);
        // Comes last, since it pushes the end record 76 bytes back and eocd would no longer point
        // at it. The directory lies in front of this place, so its offset stays right.
        z.insert(eocd, z64 + locator);
    } else if (how == QLatin1String("entry claims 4 GB"))
        put32(z, centralHeader(z, 0) + 24, 0xfffffff0u);
    return z;
}

// The texts make-fixtures.sh puts into the AES archive's stored and deflated entries.
QByteArray aesText(bool stored) {
    // The tests compare this with the extracted bytes, so it has to match the script to the byte.
    // left(3000) cuts characters, not bytes: Turkish letters take two bytes in UTF-8, so the
    // stored text comes out longer than 3000 bytes.
    QString body;
    for (int i = 0; i < 120; ++i)
        body += u"Satır %1: dönem sonu hesap kapanışı, gider ve gelir.\\par\n"_qs.arg(i);
    return (u"{\\rtf1\\ansi\n"_qs + (stored ? body.left(3000) : body) + u"}\n"_qs).toUtf8();
}

// Computes the checksum that zip headers carry. extractAesVendorVersion1 writes it into the
// headers, right or off by one bit.
quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Where an entry's central and local headers stand, and the bodies of their AES extra fields.
struct EntryAt {
    // -1 stands for not found. extractPatchedAes looks at the two AES offsets before it patches,
    // since a write at -1 would fall outside the array.
    int central = -1, local = -1, centralAes = -1, localAes = -1;
};

// Walks the records of an extra field, each with a 2-byte id, a 2-byte size and a body, and
// returns where the body of the AES record starts, or -1. The loop needs 4 bytes left for a
// record's head. From a record at 100 with a 9-byte body it steps to 100 + 4 + 9 = 113.
int aesFieldIn(const QByteArray& z, int extra, int extraLen) {
    for (int pos = extra; pos + 4 <= extra + extraLen;) {
        // Through quint8, because a plain char may be signed: a byte such as 0x99 would turn
        // negative and spoil the bits above it.
        const quint16 id = quint16(quint8(z[pos]) | quint8(z[pos + 1]) << 8);
        const int size = quint8(z[pos + 2]) | quint8(z[pos + 3]) << 8;
        if (id == 0x9901)
            return pos + 4;
        pos += 4 + size;
    }
    return -1;
}

// Finds an entry by the exact bytes of its name in the central directory and follows the stored
// offset to its local header. If no name matches, all four positions stay -1.
EntryAt entryAt(const QByteArray& z, const QByteArray& name) {
    auto u16 = [&z](int at) {
        return quint8(z[at]) | quint8(z[at + 1]) << 8;
    };
    EntryAt e;
    for (int at = int(z.indexOf("PK\x01\x02")); at >= 0; at = int(z.indexOf("PK\x01\x02", at + 4))) {
        if (z.mid(at + 46, u16(at + 28)) != name)
            continue;
        e.central = at;
        e.centralAes = aesFieldIn(z, at + 46 + u16(at + 28), u16(at + 30));
        e.local = int(u16(at + 42) | u16(at + 44) << 16);
        // The local header has name and extra lengths of its own, and its extra field may differ
        // from the central one, so the lengths are read again here and not taken over from above.
        e.localAes = aesFieldIn(z, e.local + 30 + u16(e.local + 26), u16(e.local + 28));
        break;
    }
    return e;
}

// The component on the archive at path, as a save sets it up: the next add encrypts.
void prepareChange(ZipMaster& zm, TestPrompter& p, const QString& path) {
    // The prompter goes in before the name: setting the name reads the directory, and messages
    // shown then would not be recorded otherwise.
    zm.setPrompter(&p);
    zm.setZipFileName(path);
    zm.setPassword(QStringLiteral("secret"));
    zm.setAddOptions(archive::AddEncrypt);
}

} // namespace

// The tests share one temporary folder and one prompter. The slots ending in _data supply rows for
// the test of the same name, which Qt Test runs once for each row.
class TestZipMaster : public QObject {
    Q_OBJECT
private slots:
    void init();
    void directory_data();
    void directory();
    void directoryDamage_data();
    void directoryDamage();
    void extract_data();
    void extract();
    void extractPasswordBox();
    void extractWrongPasswordPassingCheck();
    void extractPasswordEncodings();
    void extractFailures();
    void extractRefusesHugeEntry();
    void extractAesRefusesTampered();
    void extractAesVendorVersion1_data();
    void extractAesVendorVersion1();
    void extractAesDeclaredSize_data();
    void extractAesDeclaredSize();
    void addCreatesEncryptedEntry();
    void addedEntryOpensInPeers();
    void addReplacesSameName_data();
    void addReplacesSameName();
    void addFailures();
    void deleteEntries();
    void deleteFailures();
    void busyRefusesSecondOperation();
    void readOnlyArchiveIsRefused();
    void specialFilesAreNoArchives_data();
    void specialFilesAreNoArchives();
    void changeWaitsForAnotherProcess();
    void staleTemporariesRemoved();

private:
    QTemporaryDir tmp_;
    TestPrompter prompter_;
    QString copy(const QString& fixtureName);
    archive::ZipStream* extractPatchedAes(ZipMaster& zm, const QString& entry,
                                          const std::function<void(QByteArray&, const EntryAt&)>& patch);
};

// Qt Test calls this before every test function and before every data row, so messages and counts
// start at zero each time. The fresh prompter also drops an onEvents callback left by the test
// before, whose references to that test's locals are dead by now.
void TestZipMaster::init() {
    prompter_ = TestPrompter();
    QVERIFY(tmp_.isValid());
}

// The running number keeps copies apart: the first two copies of infozip.zip in a run never share
// a file, even within one test. An empty path means that the fixture could not be copied.
QString TestZipMaster::copy(const QString& fixtureName) {
    static int n = 0;
    const QString path = tmp_.filePath(QStringLiteral("%1-%2").arg(++n).arg(fixtureName));
    QFile::remove(path);
    if (!QFile::copy(fixture(fixtureName), path))
        return {};
    // QFile::copy takes the permissions along. A copy of a write-protected fixture would be
    // refused by the component, as readOnlyArchiveIsRefused shows, so writing is allowed here.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Extracts an entry of a copy of the AES fixture whose bytes patch changed.
archive::ZipStream*
TestZipMaster::extractPatchedAes(ZipMaster& zm, const QString& entry,
                                 const std::function<void(QByteArray&, const EntryAt&)>& patch) {
    // A null result has two meanings: the helper could not prepare the file, or the component
    // refused the entry. The callers tell them apart by checking entryCount() and the messages
    // afterwards.
    QByteArray z = readAll(fixture(QStringLiteral("7z-aes-kb.zip")));
    const EntryAt e = entryAt(z, entry.toLatin1());
    if (e.centralAes < 0 || e.localAes < 0)
        return nullptr;
    patch(z, e);
    const QString path = tmp_.filePath(QStringLiteral("patched-aes.zip"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(z) != z.size())
        return nullptr;
    // Closing flushes the buffered bytes; the component opens the file by its name and might
    // otherwise read it cut short.
    f.close();
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    zm.setPassword(QStringLiteral("secret"));
    return zm.extractEntryToStream(entry);
}

// nameKept tells whether the component still holds the archive's name after reading. Among these
// rows only the damaged directory clears it; a missing file, a file that is no zip and a folder
// keep it.
void TestZipMaster::directory_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("nameKept");

    QTest::newRow("Info-ZIP: stored order, both case variants")
        << "infozip.zip" << QStringList{"b.txt", "A.rtf", "c.txt", "Notes.txt", "NOTES.txt"} << QStringList{}
        << true;
    QTest::newRow("7-Zip ZipCrypto") << "7z-zipcrypto.zip" << QStringList{"A.rtf", "b.txt"} << QStringList{}
                                     << true;
    QTest::newRow("7-Zip AES") << "7z-aes.zip" << QStringList{"A.rtf", "b.txt"} << QStringList{} << true;
    // Here the names are marked as UTF-8 in the archive itself. The rows after this one cover
    // names without that mark, where the reader has to work out the encoding from other signs.
    QTest::newRow("UTF-8 flagged names")
        << "utf8-names.zip" << QStringList{u"Öğrenci Notları.txt"_qs, u"İçerik ŞUBAT.txt"_qs} << QStringList{}
        << true;
    QTest::newRow("host bytes pick code page 857 or 1254")
        << "host0-cp857.zip"
        << QStringList{u"00-Program Hakları"_qs, u"ŞİRKET ÖDEMELERİ"_qs, u"Gider Çizelgesi"_qs,
                       u"Ağaç Işık"_qs, u"Düzeltme Kaydı"_qs}
        << QStringList{} << true;
    QTest::newRow("Info-ZIP on Linux: UTF-8 and Latin-5 names, no flag")
        << "infozip-linux.zip" << QStringList{u"İhtiyatlılık ve Önemlilik.rtf"_qs, u"Şirket Giderleri.txt"_qs}
        << QStringList{} << true;
    QTest::newRow("Unicode Path field, and one left from an older name")
        << "unicode-path.zip" << QStringList{u"İhtiyatlılık ve Önemlilik.txt"_qs, u"Yeni Ad.txt"_qs}
        << QStringList{} << true;
    // Two of the rules show in one row: entries for folders are not listed, and the slashes of a
    // zip name appear as backslashes. Later calls have to use the backslash form to find the
    // entry.
    QTest::newRow("folders left out, slashes turned")
        << "folders.zip" << QStringList{"docs\\top.txt", "docs\\sub\\deep.txt"} << QStringList{} << true;
    // A missing archive is no error, because an add may be about to create it;
    // addCreatesEncryptedEntry depends on this.
    QTest::newRow("missing file: no message") << "nothere.zip" << QStringList{} << QStringList{} << true;
    QTest::newRow("not a zip") << "notzip.zip" << QStringList{} << QStringList{NotValid} << true;
    QTest::newRow("shorter than an end record")
        << "short.zip" << QStringList{} << QStringList{NotValid} << true;
    QTest::newRow("truncated, end record lost")
        << "truncated.zip" << QStringList{} << QStringList{NotValid} << true;
    QTest::newRow("damaged central directory: name cleared")
        << "damaged-cd.zip" << QStringList{} << QStringList{"A central header signature is wrong"} << false;
    // The dot is a placeholder that directory() turns into the temporary folder's path. Opening it
    // fails, and two messages follow for the one reading.
    QTest::newRow("a folder cannot be opened")
        << "." << QStringList{} << QStringList{CannotOpen, NotValid} << true;
}

void TestZipMaster::directory() {
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);
    QFETCH(bool, nameKept);
    ZipMaster zm;
    zm.setPrompter(&prompter_);
    const QString path = file == QLatin1String(".") ? tmp_.path() : fixture(file);
    zm.setZipFileName(path);
    QCOMPARE(names(zm), expected);
    QCOMPARE(zm.entryCount(), expected.size());
    QCOMPARE(prompter_.messages, messages);
    QCOMPARE(zm.zipFileName(), nameKept ? path : QString());
    // Skipped for rows that list nothing, since there is no entry after which events could have
    // run.
    if (nameKept && !expected.isEmpty())
        QVERIFY(prompter_.events >= expected.size()); // events ran after every entry read
}

// The rows fall into two groups. Damage that stops the reading leaves 0 entries; a mere warning
// leaves all 5, and the test derives from that count whether the name has to survive.
void TestZipMaster::directoryDamage_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("entries");
    QTest::newRow("cd offset past the end")
        << "cd offset past the end" << QStringList{"Seek error reading Zip archive!"} << 0;
    QTest::newRow("name past the directory")
        << "name past the directory" << QStringList{"Error while reading a central file name"} << 0;
    QTest::newRow("comment past the directory")
        << "comment past the directory" << QStringList{"Error while reading a file comment"} << 0;
    // The true directory still has five headers. The claim alone has to be refused, before memory
    // for 5 million entries is asked for and without an allocation failure ending the program.
    QTest::newRow("millions of entries claimed")
        << "zip64 end record claims 5 million entries" << QStringList{"Requested memory not available"} << 0;
    QTest::newRow("garbage after the end record: warned, read on")
        << "garbage after the end record" << QStringList{"Warning - Garbage at the end of the zipfile!"} << 5;
    QTest::newRow("entry count wrong: warned, read on")
        << "entry count wrong" << QStringList{"Warning - Error in zip structure!"} << 5;
}

// Messages are compared right after the name is set: nothing else is called, so they come from the
// reading that setZipFileName starts.
void TestZipMaster::directoryDamage() {
    QFETCH(QString, how);
    QFETCH(QStringList, messages);
    QFETCH(int, entries);
    const QString path = tmp_.filePath(QStringLiteral("damaged.zip"));
    writeAll(path, damage(how));
    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    QCOMPARE(prompter_.messages, messages);
    QCOMPARE(zm.entryCount(), entries);
    // A directory that could not be read also clears the name, so later calls act as if no archive
    // had been chosen. With a warning only, the name stays.
    QCOMPARE(zm.zipFileName(), entries ? path : QString());
}

// The third column tells three outcomes apart: text, an entry that is there but empty, written
// QByteArray(""), and no stream at all, written QByteArray(). The last two are both empty, and
// only isNull() separates them.
void TestZipMaster::extract_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("content"); // null: no stream

    QTest::newRow("case-insensitive match") << "infozip.zip"
                                            << "a.RTF" << QByteArray("{\\rtf1\\ansi first}\n");
    // The archive holds Notes.txt and NOTES.txt. Lookup ignores case and takes the first match in
    // stored order, so even the exact spelling of the second gets the content of the first.
    QTest::newRow("first of two case variants, asked by the second")
        << "infozip.zip"
        << "NOTES.txt" << QByteArray("mixed case, stored first\n");
    QTest::newRow("7-Zip ZipCrypto") << "7z-zipcrypto.zip"
                                     << "b.txt" << QByteArray("second\n");
    QTest::newRow("7-Zip AES") << "7z-aes.zip"
                               << "A.rtf" << QByteArray("{\\rtf1\\ansi first}\n");
    // AE-2 entries carry CRC 0; libzip 1.7 checked it from 20 bytes on.
    QTest::newRow("7-Zip AES stored, 3 KB") << "7z-aes-kb.zip"
                                            << "stored.rtf" << aesText(true);
    QTest::newRow("7-Zip AES deflated, 7 KB") << "7z-aes-kb.zip"
                                              << "deflated.rtf" << aesText(false);
    // The length is the edge itself: a reader that starts checking the CRC at 20 bytes would
    // refuse this entry, while one byte less would pass.
    QTest::newRow("7-Zip AES, exactly 20 bytes") << "7z-aes-kb.zip"
                                                 << "twenty.txt" << QByteArray("twenty bytes exactly");
    QTest::newRow("7-Zip AES, empty") << "7z-aes-kb.zip"
                                      << "empty.txt" << QByteArray("");
    QTest::newRow("code page 857 name, Turkish case")
        << "host0-cp857.zip" << u"00-PROGRAM HAKLARI"_qs << QByteArray("text of 0\n");
    QTest::newRow("Info-ZIP on Linux, UTF-8 name in Turkish upper case")
        << "infozip-linux.zip" << u"İHTİYATLILIK VE ÖNEMLİLİK.RTF"_qs << QByteArray("{\\rtf1\\ansi ilke}\n");
    QTest::newRow("name from the Unicode Path field")
        << "unicode-path.zip" << u"ihtiyatlılık ve önemlilik.txt"_qs << QByteArray("text of 0\n");
    QTest::newRow("UTF-8 name") << "utf8-names.zip" << u"içerik şubat.txt"_qs << QByteArray("iki\n");
    QTest::newRow("name with backslash") << "folders.zip"
                                         << "docs\\sub\\deep.txt" << QByteArray("deep\n");
    QTest::newRow("missing entry") << "infozip.zip"
                                   << "nope.txt" << QByteArray();
    QTest::newRow("empty name") << "infozip.zip"
                                << "" << QByteArray();
    // The folder is stored in the archive but left out of the listing, and extraction has to agree
    // with the listing.
    QTest::newRow("folder entry is not an entry") << "folders.zip"
                                                  << "docs\\" << QByteArray();
}

// The password is set for all rows, encrypted or not; for a plain entry it must make no difference
// and bring up no box. An entry that is not found gives null without any message.
void TestZipMaster::extract() {
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QByteArray, content);
    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(fixture(file));
    zm.setPassword(QStringLiteral("secret"));
    archive::ZipStream* s = zm.extractEntryToStream(entry);
    QCOMPARE(prompter_.messages, QStringList{});
    QVERIFY(prompter_.passwordBoxes.isEmpty());
    // Checked with isNull() and not isEmpty(): the row with an empty entry expects a stream that
    // holds no bytes.
    if (content.isNull()) {
        QVERIFY(!s);
        return;
    }
    QVERIFY(s);
    QCOMPARE(s->pos(), 0);
    QCOMPARE(s->readAll(), content);
    // The same stream object every time, at its start.
    QCOMPARE(zm.extractEntryToStream(entry), s);
    QCOMPARE(s->pos(), 0);
}

// The component starts with a wrong password, so each case with a prompter reaches the box. It is
// shown once: a second wrong answer ends the extraction without another box and without a message.
void TestZipMaster::extractPasswordBox() {
    struct Case {
        const char* what;
        std::optional<QString> answer;
        bool withPrompter;
        bool stream;
    };
    const Case cases[] = {
        {"box cancelled", std::nullopt, true, false},
        {"box answered rightly", QStringLiteral("secret"), true, true},
        {"box answered wrongly", QStringLiteral("nope"), true, false},
        {"no prompter: the box counts as cancelled", QStringLiteral("secret"), false, false},
    };
    for (const Case& c : cases) {
        TestPrompter p;
        p.passwordAnswer = c.answer;
        ZipMaster zm;
        // Without a prompter the answer in c.answer is never asked for, so the case expects no
        // stream although the password in it is right.
        if (c.withPrompter)
            zm.setPrompter(&p);
        zm.setZipFileName(fixture(QStringLiteral("infozip.zip")));
        zm.setPassword(QStringLiteral("wrong"));
        archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("A.rtf"));
        QVERIFY2(bool(s) == c.stream, c.what);
        if (s)
            QCOMPARE(s->readAll(), QByteArray("{\\rtf1\\ansi first}\n"));
        if (c.withPrompter) {
            QCOMPARE(p.passwordBoxes.size(), 1);
            QCOMPARE(p.passwordBoxes[0].first, QStringLiteral("Password"));
            QCOMPARE(p.passwordBoxes[0].second, QStringLiteral("Enter Password "));
        }
        QVERIFY2(p.messages.isEmpty(), c.what);
    }
}

void TestZipMaster::extractWrongPasswordPassingCheck() {
    // Find a wrong password that passes the one-byte check of traditional encryption; only the
    // CRC at the end of the data tells it from the right one.
    const QString path = fixture(QStringLiteral("infozip.zip"));
    // libzip is used directly here, since trying passwords through the component would bring up a
    // box for each failure.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    QVERIFY(za);
    const zip_int64_t index = zip_name_locate(za, "b.txt", 0);
    QVERIFY(index >= 0);
    QByteArray passing;
    // A wrong password passes a one-byte check about once in 256 tries, so 20000 candidates are
    // far more than needed. The CRC is not looked at yet, because the entry is opened and not
    // read.
    for (int i = 0; i < 20000 && passing.isEmpty(); ++i) {
        const QByteArray candidate = "x" + QByteArray::number(i);
        if (zip_file_t* zf = zip_fopen_index_encrypted(za, zip_uint64_t(index), 0, candidate.constData())) {
            zip_fclose(zf);
            passing = candidate;
        }
    }
    zip_discard(za);
    QVERIFY(!passing.isEmpty());

    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    zm.setPassword(QStringLiteral("secret"));
    // Fills the shared stream with a known entry first. The failed extraction below can then be
    // seen to leave both the stream and its content alone.
    archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("c.txt"));
    QVERIFY(s);
    const QByteArray before = s->data();
    zm.setPassword(QString::fromLatin1(passing));
    // The prompter has no answer set, so the box counts as cancelled and the extraction ends with
    // null.
    QVERIFY(!zm.extractEntryToStream(QStringLiteral("b.txt")));
    QCOMPARE(prompter_.passwordBoxes.size(), 1); // treated as a wrong password
    QCOMPARE(prompter_.messages, QStringList{});
    QCOMPARE(s->data(), before); // what it decrypted is never shown
}

void TestZipMaster::extractPasswordEncodings() {
    // Shipped archives were encrypted with the password's code page 1254 bytes; tools on Linux
    // use its UTF-8 bytes. Either opens with the same password text.
    const QString password = u"Şifre ığ"_qs;
    // The password has 8 characters, three of them outside ASCII: 8 bytes in code page 1254, 11 in
    // UTF-8. The key is made from the bytes, so the component has to try both forms before it asks
    // the user.
    const QList<QPair<const char*, QByteArray>> writers = {
        {"code page 1254", QByteArray("\xde"
                                      "ifre \xfd\xf0")},
        {"UTF-8", password.toUtf8()},
    };
    for (const auto& [what, bytes] : writers) {
        const QString path = tmp_.filePath(QStringLiteral("pw-%1.zip").arg(QLatin1String(what)));
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        QVERIFY(za);
        // static keeps the text alive until zip_close reads it. sizeof text - 1 below leaves out
        // the closing zero byte, so the entry is 11 bytes long.
        static const char text[] = "secret text";
        const zip_int64_t i = zip_file_add(za, "doc.txt", zip_source_buffer(za, text, sizeof text - 1, 0), 0);
        QCOMPARE(zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, bytes.constData()), 0);
        QCOMPARE(zip_close(za), 0);
        // A fresh prompter for each writer, so a box shown for the first cannot be mistaken for
        // one shown for the second.
        TestPrompter p;
        ZipMaster zm;
        zm.setPrompter(&p);
        zm.setZipFileName(path);
        zm.setPassword(password);
        archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("doc.txt"));
        QVERIFY2(s, what);
        QCOMPARE(s->readAll(), QByteArray("secret text"));
        QVERIFY2(p.passwordBoxes.isEmpty(), what);
    }
}

// Each block is a separate failure with a component of its own. The prompter is shared, so its
// messages are cleared before each new block; a block without that line would see the messages of
// the one before.
void TestZipMaster::extractFailures() {
    {
        ZipMaster zm;
        zm.setPrompter(&prompter_);
        QVERIFY(!zm.extractEntryToStream(QStringLiteral("A.rtf")));
        QCOMPARE(prompter_.messages, QStringList{NoZipFile});
    }
    {
        // The archive went away after the listing: the component reads again and says so.
        prompter_.messages.clear();
        const QString path = copy(QStringLiteral("infozip.zip"));
        ZipMaster zm;
        zm.setPrompter(&prompter_);
        zm.setZipFileName(tmp_.filePath(QStringLiteral("gone.zip")));
        QVERIFY(!zm.extractEntryToStream(QStringLiteral("A.rtf")));
        QCOMPARE(prompter_.messages, QStringList{CannotOpen});
        QVERIFY(QFile::remove(path));
    }
    {
        // A file that is no archive: the second reading's own message stands alone.
        prompter_.messages.clear();
        ZipMaster zm;
        zm.setPrompter(&prompter_);
        zm.setZipFileName(fixture(QStringLiteral("notzip.zip")));
        QVERIFY(!zm.extractEntryToStream(QStringLiteral("A.rtf")));
        // One message comes from setting the name and one from the extraction, which reads the
        // directory again when it finds no archive loaded.
        QCOMPARE(prompter_.messages, (QStringList{NotValid, NotValid}));
    }
    {
        // Data damaged inside an entry that is not encrypted: a message, no stream.
        prompter_.messages.clear();
        const QString path = tmp_.filePath(QStringLiteral("crc.zip"));
        {
            zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
            static const char text[] = "plain text entry";
            zip_source_t* src = zip_source_buffer(za, text, sizeof text - 1, 0);
            const zip_int64_t i = zip_file_add(za, "plain.txt", src, 0);
            // Stored without compression, the text stands in the file as it is, and the next block
            // can find and change it there.
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
            QCOMPARE(zip_close(za), 0);
        }
        QByteArray z = readAll(path);
        // The length stays the same and no header is touched, so the CRC is the only thing that
        // can show the change. The search text contains a space and therefore cannot match the
        // entry's name, plain.txt.
        z[int(z.indexOf("plain text entry"))] = 'X';
        writeAll(path, z);
        ZipMaster zm;
        zm.setPrompter(&prompter_);
        zm.setZipFileName(path);
        QVERIFY(!zm.extractEntryToStream(QStringLiteral("plain.txt")));
        QCOMPARE(prompter_.messages.size(), 1);
        QVERIFY(prompter_.messages[0].contains(QLatin1String("plain.txt")));
    }
    {
        // We list what libzip refuses to open: the extraction says so in its own words.
        prompter_.messages.clear();
        const QString path = tmp_.filePath(QStringLiteral("counts.zip"));
        writeAll(path, damage(QStringLiteral("both entry counts wrong")));
        ZipMaster zm;
        zm.setPrompter(&prompter_);
        zm.setZipFileName(path);
        zm.setPassword(QStringLiteral("secret"));
        // The component's own reader goes by the headers it finds and lists five entries with a
        // warning. libzip is stricter, so the failure appears only at the extraction.
        QCOMPARE(zm.entryCount(), 5);
        QVERIFY(!zm.extractEntryToStream(QStringLiteral("b.txt")));
        QCOMPARE(prompter_.messages,
                 (QStringList{"Warning - Error in zip structure!",
                              "The entry \"b.txt\" could not be extracted: Zip archive inconsistent"}));
    }
}

// The first entry declares 4294967280 bytes. The size is listed as stored, and qint64 is needed to
// hold it: in a 32-bit int it would turn negative and could slip past a limit.
void TestZipMaster::extractRefusesHugeEntry() {
    const QString path = tmp_.filePath(QStringLiteral("huge.zip"));
    writeAll(path, damage(QStringLiteral("entry claims 4 GB")));
    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    zm.setPassword(QStringLiteral("secret"));
    QCOMPARE(zm.dirEntries().value(0).uncompressedSize, qint64(0xfffffff0u));
    QVERIFY(!zm.extractEntryToStream(QStringLiteral("b.txt")));
    // The refusal comes from the declared size and as a single message. The password is right and
    // no data has been decoded at this point.
    QCOMPARE(prompter_.messages, QStringList{"Requested memory not available"});
}

void TestZipMaster::extractAesRefusesTampered() {
    // One byte of the encrypted data flipped: the authentication code fails, whatever password is
    // typed. A wrong password fails the same way. Neither ever shows text.
    struct Case {
        const char* what;
        const char* file;
        const char* entry;
        const char* password;
        std::optional<QString> answer;
    };
    // The password column is the one set beforehand, the answer is what the box returns. The
    // tampered rows use the right password in both places, so the only thing left to fail is the
    // authentication code.
    const Case cases[] = {
        {"tampered stored, box cancelled", "7z-aes-tampered.zip", "stored.rtf", "secret", std::nullopt},
        {"tampered stored, right password typed", "7z-aes-tampered.zip", "stored.rtf", "secret", "secret"},
        {"tampered deflated, box cancelled", "7z-aes-tampered.zip", "deflated.rtf", "secret", std::nullopt},
        {"tampered deflated, right password typed", "7z-aes-tampered.zip", "deflated.rtf", "secret",
         "secret"},
        {"tampered 20 bytes, right password typed", "7z-aes-tampered.zip", "twenty.txt", "secret", "secret"},
        {"wrong password on stored", "7z-aes-kb.zip", "stored.rtf", "wrong", "also wrong"},
        {"wrong password on deflated", "7z-aes-kb.zip", "deflated.rtf", "wrong", "also wrong"},
    };
    for (const Case& c : cases) {
        TestPrompter p;
        p.passwordAnswer = c.answer;
        ZipMaster zm;
        zm.setPrompter(&p);
        // Takes an entry from a different archive first, so that the stream holds known text while
        // the archive is changed and the second extraction fails.
        zm.setZipFileName(fixture(QStringLiteral("infozip.zip")));
        zm.setPassword(QStringLiteral("secret"));
        archive::ZipStream* s = zm.extractEntryToStream(QStringLiteral("c.txt"));
        QVERIFY(s);
        zm.setZipFileName(fixture(QLatin1String(c.file)));
        zm.setPassword(QLatin1String(c.password));
        QVERIFY2(!zm.extractEntryToStream(QLatin1String(c.entry)), c.what);
        QCOMPARE(s->data(), QByteArray("third\n")); // the stream keeps what it held
        // One box and no message: a failed authentication code cannot be told from a wrong
        // password, so the component asks once and then gives up quietly.
        QVERIFY2(p.passwordBoxes.size() == 1, c.what);
        QVERIFY2(p.messages.isEmpty(), qPrintable(p.messages.join('|')));
    }
}

// Each entry appears with a right and with a wrong CRC. The encrypted bytes are the same in both,
// so a different outcome can only come from the CRC check.
void TestZipMaster::extractAesVendorVersion1_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("crcRight");
    QTest::newRow("stored, right CRC") << "stored.rtf" << aesText(true) << true;
    QTest::newRow("deflated, right CRC") << "deflated.rtf" << aesText(false) << true;
    QTest::newRow("stored, wrong CRC") << "stored.rtf" << aesText(true) << false;
    QTest::newRow("deflated, wrong CRC") << "deflated.rtf" << aesText(false) << false;
}

void TestZipMaster::extractAesVendorVersion1() {
    // AE-1, as WinZip writes most entries: the same encryption, but the CRC is real and checked.
    QFETCH(QString, entry);
    QFETCH(QByteArray, content);
    QFETCH(bool, crcRight);
    // XOR with 1 flips the lowest bit, which gives a value that is surely wrong; XOR with 0 leaves
    // the CRC as it is.
    const quint32 crc = crcOf(content) ^ (crcRight ? 0u : 1u);
    ZipMaster zm;
    archive::ZipStream* s = extractPatchedAes(zm, entry, [crc](QByteArray& z, const EntryAt& e) {
        // The first two bytes of the AES field's body hold the vendor version. Version and CRC are
        // changed in the central and in the local header alike, because a mismatch between the two
        // could be refused for a reason this test is not about.
        put16(z, e.centralAes, 1);
        put16(z, e.localAes, 1);
        put32(z, e.central + 16, crc);
        put32(z, e.local + 14, crc);
    });
    QCOMPARE(zm.entryCount(), 4);
    QVERIFY(prompter_.passwordBoxes.isEmpty());
    if (crcRight) {
        QVERIFY(s);
        QCOMPARE(s->readAll(), content);
        QCOMPARE(prompter_.messages, QStringList{});
    } else {
        // The authentication code has already shown that the password is right, so a wrong CRC
        // means damage. That is why the user gets a message here and no password box.
        QVERIFY(!s);
        QCOMPARE(
            prompter_.messages,
            QStringList{QStringLiteral("The entry \"%1\" could not be extracted: CRC error").arg(entry)});
    }
}

// The sizes are one byte off the true length in either direction, the smallest error there can be.
// The 4 GB row differs in its message, since that size is refused as too large and not found wrong
// after decoding.
void TestZipMaster::extractAesDeclaredSize_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<QString>("message");
    const QString inconsistent = QStringLiteral("could not be extracted: Zip archive inconsistent");
    QTest::newRow("deflated, declared one byte short")
        << "deflated.rtf" << qint64(aesText(false).size() - 1) << inconsistent;
    QTest::newRow("deflated, declared one byte long")
        << "deflated.rtf" << qint64(aesText(false).size() + 1) << inconsistent;
    QTest::newRow("stored, declared one byte short")
        << "stored.rtf" << qint64(aesText(true).size() - 1) << inconsistent;
    QTest::newRow("deflated, declared 4 GB")
        << "deflated.rtf" << qint64(0xfffffff0u) << QStringLiteral("Requested memory not available");
}

// Only the uncompressed size in the central header is changed; the encrypted data and its
// authentication code stay right. The component has to notice that the decoded length and the
// declared length differ.
void TestZipMaster::extractAesDeclaredSize() {
    QFETCH(QString, entry);
    QFETCH(qint64, declared);
    QFETCH(QString, message);
    ZipMaster zm;
    QVERIFY(!extractPatchedAes(zm, entry, [declared](QByteArray& z, const EntryAt& e) {
        put32(z, e.central + 24, quint32(declared));
    }));
    // Shows that the helper really got as far as loading the patched archive, so the null above is
    // the component's refusal.
    QCOMPARE(zm.entryCount(), 4);
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY2(prompter_.messages[0].endsWith(message), qPrintable(prompter_.messages[0]));
    QVERIFY(prompter_.passwordBoxes.isEmpty());
}

// Follows one add from start to end: the archive does not exist yet, two files go in, and the
// result is looked at through the component, its directory reader and libzip.
void TestZipMaster::addCreatesEncryptedEntry() {
    const QString archivePath = tmp_.filePath(QStringLiteral("new-archive.pxo"));
    QFile::remove(archivePath);
    QDir(tmp_.path()).mkpath(QStringLiteral("in"));
    const QString doc = tmp_.filePath(u"in/Öğrenci Notları İşler.rtf"_qs);
    const QByteArray text =
        QByteArray("{\\rtf1\\ansi ").append(QByteArray("some text ").repeated(400)).append("}");
    writeAll(doc, text);
    const QString png = tmp_.filePath(QStringLiteral("in/picture.PNG"));
    // Repeated text would compress well. If this entry is stored all the same, it is because of
    // its suffix and not because deflating gained nothing.
    writeAll(png, QByteArray("not really a picture ").repeated(50));

    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(archivePath);
    zm.setPassword(QStringLiteral("secret"));
    zm.setAddOptions(archive::AddEncrypt);
    zm.setAddCompLevel(9);
    zm.setAddStoreSuffixes({"GIF", "PNG", "ZIP"});
    zm.fSpecArgs() << doc << png;
    QCOMPARE(zm.addFiles(), 0);
    QCOMPARE(prompter_.messages, QStringList{});
    // A successful add empties the list, so the next operation starts without old names. Most
    // refusals keep it, as the failure tests show.
    QVERIFY(zm.fSpecArgs().isEmpty());
    // The directory was read again and shows the names exactly.
    QCOMPARE(names(zm), (QStringList{u"Öğrenci Notları İşler.rtf"_qs, "picture.PNG"}));

    // Reads the file from disk apart from zm, and gives the raw flags and methods that the
    // component's own entries are not asked for here.
    const archive::ZipDirectoryReader::Result dir = archive::ZipDirectoryReader::read(archivePath);
    QVERIFY(dir.records[0].generalFlags & 0x0800);    // UTF-8 name flag
    QCOMPARE(dir.records[0].generalFlags & 0x1, 0x1); // encrypted
    QCOMPARE(dir.records[0].method, quint16(ZIP_CM_DEFLATE));
    QCOMPARE(dir.records[1].method, quint16(ZIP_CM_STORE));
    // The encryption method is asked of libzip: the flag checked above says that an entry is
    // encrypted but not how.
    zip_t* za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, nullptr);
    QVERIFY(za);
    zip_stat_t st;
    QCOMPARE(zip_stat_index(za, 0, 0, &st), 0);
    QCOMPARE(st.encryption_method, quint16(ZIP_EM_TRAD_PKWARE));
    zip_discard(za);

    // Asked in lower case: İşler has to match işler, which again needs the Turkish pairing of İ
    // and i.
    archive::ZipStream* s = zm.extractEntryToStream(u"öğrenci notları işler.rtf"_qs);
    QVERIFY(s);
    QCOMPARE(s->readAll(), text);
    QVERIFY(prompter_.passwordBoxes.isEmpty());
}

// The component reading its own output proves little about the format, so unzip and 7z have to
// return the same bytes. Each is used if it is installed, and one is enough for the test to count.
void TestZipMaster::addedEntryOpensInPeers() {
    const QString archivePath = tmp_.filePath(QStringLiteral("peers.pxo"));
    QFile::remove(archivePath);
    const QString docDir = tmp_.filePath(QStringLiteral("peerdoc"));
    QDir().mkpath(docDir);
    const QString doc = docDir + QStringLiteral("/Belge.rtf");
    QByteArray text;
    // The factor makes the numbers jump, 0, 919, 838 and so on, so the lines differ from their
    // neighbours and a lost or swapped piece would show in the comparison.
    for (int i = 0; i < 2000; ++i)
        text += "{\\rtf1 line " + QByteArray::number(i * 7919 % 1000) + "}\n";
    writeAll(doc, text);
    ZipMaster zm;
    zm.setZipFileName(archivePath);
    zm.setPassword(QStringLiteral("secret"));
    zm.setAddOptions(archive::AddEncrypt);
    zm.fSpecArgs() << doc;
    QCOMPARE(zm.addFiles(), 0);

    bool ranOne = false;
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (!unzip.isEmpty()) {
        QProcess p;
        // With -p the content goes to standard output and nothing is written to disk; -so does the
        // same for 7z below.
        p.start(unzip, {"-p", "-P", "secret", archivePath, "Belge.rtf"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), text);
        ranOne = true;
    }
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (!sevenZip.isEmpty()) {
        QProcess p;
        p.start(sevenZip, {"x", "-so", "-psecret", archivePath, "Belge.rtf"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), text);
        ranOne = true;
    }
    if (!ranOne)
        QSKIP("neither unzip nor 7z is installed");
}

// The expected lists give names and order. A replacement has to keep the entry's place and, as a
// rule, takes the name of the new file.
void TestZipMaster::addReplacesSameName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("same name, Info-ZIP archive")
        << "infozip.zip"
        << "A.rtf" << QStringList{"b.txt", "A.rtf", "c.txt", "Notes.txt", "NOTES.txt"};
    QTest::newRow("case variant replaces the first match in place")
        << "infozip.zip"
        << "notes.TXT" << QStringList{"b.txt", "A.rtf", "c.txt", "notes.TXT", "NOTES.txt"};
    // Notes.txt is the first match and gets the new content. Taking over the new name as well
    // would leave two entries called NOTES.txt, so here it keeps its old one.
    QTest::newRow("exact name held by a later case variant: first match keeps its name")
        << "infozip.zip"
        << "NOTES.txt" << QStringList{"b.txt", "A.rtf", "c.txt", "Notes.txt", "NOTES.txt"};
    QTest::newRow("NTFS 5.0 entry keeps reading back after libzip rewrites its version")
        << "host0-cp857.zip" << u"gider çizelgesi"_qs
        << QStringList{u"00-Program Hakları"_qs, u"ŞİRKET ÖDEMELERİ"_qs, u"gider çizelgesi"_qs,
                       u"Ağaç Işık"_qs, u"Düzeltme Kaydı"_qs};
    QTest::newRow("code page 857 entry of an MS-DOS archive")
        << "host0-cp857.zip" << u"00-Program Hakları"_qs
        << QStringList{u"00-Program Hakları"_qs, u"ŞİRKET ÖDEMELERİ"_qs, u"Gider Çizelgesi"_qs,
                       u"Ağaç Işık"_qs, u"Düzeltme Kaydı"_qs};
}

void TestZipMaster::addReplacesSameName() {
    QFETCH(QString, file);
    QFETCH(QString, newName);
    QFETCH(QStringList, expected);
    const QString path = copy(file);
    const QString docDir = tmp_.filePath(QStringLiteral("replace"));
    QDir().mkpath(docDir);
    // The entry's name comes from the file's own name without the folder, so the document is
    // written under the name that the row wants to add.
    const QString doc = docDir + QLatin1Char('/') + newName;
    writeAll(doc, "new content\n");
    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    zm.setPassword(QStringLiteral("secret"));
    zm.setAddOptions(archive::AddEncrypt);
    zm.fSpecArgs() << doc;
    QCOMPARE(zm.addFiles(), 0);
    QCOMPARE(names(zm), expected);
    // Lookup goes to the first match without regard to case, which is the entry just replaced,
    // even in the row where that entry kept its old name.
    archive::ZipStream* s = zm.extractEntryToStream(newName);
    QVERIFY(s);
    QCOMPARE(s->readAll(), QByteArray("new content\n"));
    // The other entries are untouched.
    s = zm.extractEntryToStream(expected.last());
    QVERIFY(s);
    QVERIFY(!s->data().isEmpty());
    QCOMPARE(prompter_.messages, QStringList{});
}

// Each refusal has its own result code and message. The archives are read before and after the
// whole loop, so a change made by any one of the cases would be found.
void TestZipMaster::addFailures() {
    const QString doc = tmp_.filePath(QStringLiteral("doc.rtf"));
    writeAll(doc, "{\\rtf1 x}");
    struct Case {
        const char* what;
        QString archive;
        QStringList files;
        int result;
        QStringList messages;
    };
    const QString notZip = copy(QStringLiteral("notzip.zip"));
    const QString intact = copy(QStringLiteral("infozip.zip"));
    // Where NotValid is expected twice, the first comes from setting the name and the second from
    // the add. In the folder case a good document stands first in the list: one unreadable file
    // has to stop the whole add, not just its own entry.
    const Case cases[] = {
        {"no archive name", QString(), {doc}, ZipMaster::NoZipFile, {NoZipFile}},
        {"no file names", intact, {}, ZipMaster::NothingToDo, {"Nothing to do: no file names were given"}},
        {"a file that is no archive is never replaced",
         notZip,
         {doc},
         ZipMaster::NotAZip,
         {NotValid, NotValid}},
        {"file to add missing",
         intact,
         {tmp_.filePath(QStringLiteral("absent.rtf"))},
         ZipMaster::FileUnreadable,
         {QStringLiteral("The file to add could not be read: \"%1\"")
              .arg(tmp_.filePath(QStringLiteral("absent.rtf")))}},
        {"a folder is no file to add",
         intact,
         {doc, tmp_.path()},
         ZipMaster::FileUnreadable,
         {QStringLiteral("The file to add could not be read: \"%1\"").arg(tmp_.path())}},
    };
    const QByteArray notZipBefore = readAll(notZip);
    const QByteArray intactBefore = readAll(intact);
    for (const Case& c : cases) {
        TestPrompter p;
        ZipMaster zm;
        zm.setPrompter(&p);
        zm.setZipFileName(c.archive);
        zm.setPassword(QStringLiteral("secret"));
        zm.setAddOptions(archive::AddEncrypt);
        zm.fSpecArgs() = c.files;
        QVERIFY2(zm.addFiles() == c.result, c.what);
        QVERIFY2(p.messages == c.messages, qPrintable(p.messages.join('|')));
    }
    QCOMPARE(readAll(notZip), notZipBefore);
    QCOMPARE(readAll(intact), intactBefore);
    QCOMPARE(QDir(tmp_.path()).entryList({"*.zip.*"}, QDir::Files), QStringList{}); // no temporary left
}

// Deletion takes names as the listing shows them, with backslashes, although the archive itself
// stores slashes.
void TestZipMaster::deleteEntries() {
    const QString path = copy(QStringLiteral("folders.zip"));
    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    zm.fSpecArgs() << QStringLiteral("docs\\top.txt");
    QCOMPARE(zm.deleteEntries(), 0);
    QVERIFY(zm.fSpecArgs().isEmpty());
    QCOMPARE(names(zm), QStringList{"docs\\sub\\deep.txt"});
    QCOMPARE(zm.extractEntryToStream(QStringLiteral("docs\\sub\\deep.txt"))->readAll(), QByteArray("deep\n"));

    // Only the exact name goes; the other case variant stays and still opens.
    const QString cased = copy(QStringLiteral("infozip.zip"));
    zm.setZipFileName(cased);
    zm.setPassword(QStringLiteral("secret"));
    zm.fSpecArgs() << QStringLiteral("Notes.txt");
    QCOMPARE(zm.deleteEntries(), 0);
    // Deleting compares case exactly, unlike extraction, so a user cannot lose an entry whose name
    // merely looks alike. With Notes.txt gone, a search for notes.txt now reaches NOTES.txt.
    QCOMPARE(names(zm), (QStringList{"b.txt", "A.rtf", "c.txt", "NOTES.txt"}));
    QCOMPARE(zm.extractEntryToStream(QStringLiteral("notes.txt"))->readAll(),
             QByteArray("upper case, stored second\n"));
    QCOMPARE(prompter_.messages, QStringList{});
}

// namesKept tells what happens to the list of names. It survives when the archive could not be
// worked on, and is emptied once the names have been looked up, even if none was found.
void TestZipMaster::deleteFailures() {
    const QString intact = copy(QStringLiteral("infozip.zip"));
    const QByteArray before = readAll(intact);
    struct Case {
        const char* what;
        QString archive;
        QStringList names;
        int result;
        QStringList messages;
        bool namesKept;
    };
    const QString spanned = tmp_.filePath(QStringLiteral("spanned.zip"));
    {
        QByteArray z = before;
        put16(z, endRecord(z) + 4, 1); // this disk's number: part of a multi-disk set
        writeAll(spanned, z);
    }
    // A missing archive gives the same result as no name at all, since there is nothing to delete
    // from. B.TXT fails although b.txt is there, because deletion does not ignore case.
    const Case cases[] = {
        {"no archive name", QString(), {"b.txt"}, ZipMaster::NoZipFile, {NoZipFile}, true},
        {"archive missing", tmp_.filePath("absent.zip"), {"b.txt"}, ZipMaster::NoZipFile, {NoZipFile}, true},
        {"archive cannot be opened",
         tmp_.path(),
         {"b.txt"},
         ZipMaster::CannotOpen,
         // the first two come from setting the name
         {CannotOpen, NotValid, CannotOpen},
         true},
        {"no such entry",
         intact,
         {"B.TXT"},
         ZipMaster::EntryNotFound,
         {"No entry named \"B.TXT\" was found in the archive"},
         false},
    };
    for (const Case& c : cases) {
        TestPrompter p;
        ZipMaster zm;
        zm.setPrompter(&p);
        zm.setZipFileName(c.archive);
        zm.fSpecArgs() = c.names;
        QVERIFY2(zm.deleteEntries() == c.result, c.what);
        QVERIFY2(p.messages == c.messages, qPrintable(p.messages.join('|')));
        // The two sides are opposites: the list has to be empty exactly when namesKept is false.
        QVERIFY2(zm.fSpecArgs().isEmpty() != c.namesKept, c.what);
    }
    QCOMPARE(readAll(intact), before);
}

// While it works, the component lets the prompter process events, and in a window that could start
// another operation. The callback plays that part: it calls everything again from inside and notes
// the answers.
void TestZipMaster::busyRefusesSecondOperation() {
    const QString path = copy(QStringLiteral("infozip.zip"));
    const QString other = fixture(QStringLiteral("7z-aes.zip"));
    const QString doc = tmp_.filePath(QStringLiteral("busy.rtf"));
    writeAll(doc, "{\\rtf1 busy}");

    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setPassword(QStringLiteral("secret"));
    // The flags joined with && start as true, so a single wrong answer during an operation turns
    // them false for good. The other fields keep the answer of the last call.
    struct Seen {
        int calls = 0;
        bool busy = true, unzipBusy = false, nameIgnored = true, noStream = true;
        int add = 0, del = 0;
        QStringList argsAfter;
    } seen;
    bool expectUnzipBusy = false;
    // This would call itself without end if a refused operation processed events too, so the test
    // also relies on refusals returning at once.
    prompter_.onEvents = [&] {
        ++seen.calls;
        const QString before = zm.zipFileName();
        zm.setZipFileName(other);
        seen.nameIgnored = seen.nameIgnored && zm.zipFileName() == before;
        seen.busy = seen.busy && zm.busy();
        seen.unzipBusy = zm.unzipBusy();
        seen.noStream = seen.noStream && !zm.extractEntryToStream(QStringLiteral("A.rtf"));
        // The running operation's names are put aside and restored, because the outer add or
        // delete may still need them. The inner names show in between that a refusal leaves the
        // list alone.
        const QStringList saved = zm.fSpecArgs();
        zm.fSpecArgs() = QStringList{QStringLiteral("inner")};
        seen.add = zm.addFiles();
        seen.del = zm.deleteEntries();
        seen.argsAfter = zm.fSpecArgs();
        zm.fSpecArgs() = saved;
    };
    // calls > 0 comes first: the flags start as true and would pass if no event had been
    // processed. Resetting seen at the end prepares the next operation.
    auto check = [&](const char* what) {
        QVERIFY2(seen.calls > 0, what);
        QVERIFY2(seen.busy && seen.nameIgnored && seen.noStream, what);
        QVERIFY2(seen.unzipBusy == expectUnzipBusy, what);
        QVERIFY2(seen.add == ZipMaster::BusyRefused && seen.del == ZipMaster::BusyRefused, what);
        QVERIFY2(seen.argsAfter == QStringList{"inner"}, what); // a refusal keeps the names
        seen = Seen();
    };

    zm.setZipFileName(path);
    // The callback tried to switch to the other archive during the reading; the name given from
    // outside has to win.
    QCOMPARE(zm.zipFileName(), path);
    check("directory read");
    // unzipBusy() is expected to be true during an extraction only, while busy() has to be true in
    // all four operations.
    expectUnzipBusy = true;
    QVERIFY(zm.extractEntryToStream(QStringLiteral("A.rtf")));
    check("extraction");
    expectUnzipBusy = false;
    zm.setAddOptions(archive::AddEncrypt);
    zm.fSpecArgs() << doc;
    QCOMPARE(zm.addFiles(), 0);
    check("add");
    zm.fSpecArgs() << QStringLiteral("busy.rtf");
    QCOMPARE(zm.deleteEntries(), 0);
    check("delete");
    QVERIFY(!zm.busy());
    QCOMPARE(prompter_.messages, QStringList{});
}

// Replacing a file through a new one beside it needs write access to the folder, not to the file.
// The component therefore has to check the file itself, or a protected archive would be replaced
// all the same.
void TestZipMaster::readOnlyArchiveIsRefused() {
    const QString path = copy(QStringLiteral("infozip.zip"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0); // its folder stays writable
    const QByteArray before = readAll(path);
    const QString doc = tmp_.filePath(QStringLiteral("ro.rtf"));
    writeAll(doc, "{\\rtf1 ro}");
    for (const bool add : {true, false}) {
        TestPrompter p;
        ZipMaster zm;
        prepareChange(zm, p, path);
        zm.fSpecArgs() << (add ? doc : QStringLiteral("b.txt"));
        QCOMPARE(add ? zm.addFiles() : zm.deleteEntries(), int(ZipMaster::CannotOpen));
        QCOMPARE(p.messages, QStringList{CannotOpen});
        // Reading is still allowed: the listing has all five entries and the refusal did not clear
        // it.
        QCOMPARE(zm.entryCount(), 5);
    }
    QCOMPARE(readAll(path), before);
    // The write permission has to be missing still. A replaced file could hold the same bytes and
    // yet have gained it.
    QCOMPARE(QFileInfo(path).permissions() & QFile::WriteOwner, QFile::Permissions());
    QCOMPARE(QDir(tmp_.path()).entryList({QFileInfo(path).fileName() + ".*"}, QDir::Files), QStringList{});
}

void TestZipMaster::specialFilesAreNoArchives_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO named like an archive") << "fifo";
    QTest::newRow("link named like an archive to an endless device") << "device";
}

// Opening a FIFO for reading waits until someone writes, and /dev/zero has no end, so careless
// reading would hang. The component has to see what kind of file it is before it reads.
void TestZipMaster::specialFilesAreNoArchives() {
    QFETCH(QString, kind);
    const QString path = tmp_.filePath(QStringLiteral("special-%1.pxo").arg(kind));
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(name.constData(), 0644) == 0);
    else
        QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
    const QString doc = tmp_.filePath(QStringLiteral("special.rtf"));
    writeAll(doc, "{\\rtf1 special}");

    QElapsedTimer clock;
    // The clock covers the listing, the extraction, the add and the delete together. One second is
    // ample for refusals that read nothing.
    clock.start();
    ZipMaster zm;
    prepareChange(zm, prompter_, path);
    QCOMPARE(zm.zipFileName(), path);
    QCOMPARE(zm.entryCount(), 0);
    QVERIFY(!zm.extractEntryToStream(QStringLiteral("A.rtf")));
    zm.fSpecArgs() << doc;
    QCOMPARE(zm.addFiles(), int(ZipMaster::NotAZip));
    // Assigned and not appended, so that the document's path left over from the refused add does
    // not end up among the names to delete.
    zm.fSpecArgs() = QStringList{QStringLiteral("A.rtf")};
    QCOMPARE(zm.deleteEntries(), int(ZipMaster::NotAZip));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // The listing, the extraction's second reading, the add and the delete each say so; nothing
    // replaced the special file.
    QCOMPARE(prompter_.messages, (QStringList{NotValid, NotValid, NotValid, NotValid}));
    struct stat sb {};
    // lstat looks at the link itself; stat would follow it to the device and could not show
    // whether the link is still in place.
    QVERIFY(::lstat(name.constData(), &sb) == 0);
    QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(sb.st_mode) : S_ISLNK(sb.st_mode));

    // Nor is a FIFO ever taken for a file to add.
    if (kind == QLatin1String("fifo")) {
        TestPrompter p;
        ZipMaster adder;
        adder.setPrompter(&p);
        adder.setZipFileName(tmp_.filePath(QStringLiteral("gets-no-fifo.pxo")));
        adder.fSpecArgs() << path;
        QCOMPARE(adder.addFiles(), int(ZipMaster::FileUnreadable));
        QCOMPARE(p.messages,
                 QStringList{QStringLiteral("The file to add could not be read: \"%1\"").arg(path)});
    }
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

// Another process (another window) holds the archive's lock: an add or a delete waits, processing
// events, and gives up with a message after its wait; released during the wait, the change goes on.
void TestZipMaster::changeWaitsForAnotherProcess() {
    // Two parts: first the lock is never released and both kinds of change give up, then it is
    // released during the wait and the add goes through. The lock is held from this same process
    // and stands in for the other window.
    const QString path = copy(QStringLiteral("infozip.zip"));
    const QByteArray before = readAll(path);
    const QString doc = tmp_.filePath(QStringLiteral("Bekleyen.rtf"));
    writeAll(doc, "{\\rtf1 waited}");
    archive::ArchiveLock other;
    int error = 0;
    QVERIFY(other.open(path, &error));
    QVERIFY(other.tryLock());
    const QString inUse = QStringLiteral("The archive \"%1\" is being changed by another window; it was left "
                                         "as it was. Try again in a moment.")
                              .arg(path);
    for (const bool add : {true, false}) {
        TestPrompter p;
        ZipMaster zm;
        prepareChange(zm, p, path);
        // A short wait keeps the test quick. It is set on these components only; the second part
        // uses the default.
        zm.setLockWait(300);
        const QStringList args{add ? doc : QStringLiteral("b.txt")};
        zm.fSpecArgs() = args;
        // Reading the directory has already processed events, so the count starts again here to
        // cover the wait alone.
        p.events = 0;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(add ? zm.addFiles() : zm.deleteEntries(), int(ZipMaster::ArchiveInUse));
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(p.messages, QStringList{inUse});
        // The start and the end of the wait are reported once each, also when it ends in failure,
        // so a busy sign shown at the start is taken down again.
        QCOMPARE(p.waits, (QList<bool>{true, false}));
        QVERIFY(p.events > 3); // the window stayed responsive
        // The names stay, so the same call can be made again once the other window is done.
        QCOMPARE(zm.fSpecArgs(), args);
    }
    QCOMPARE(readAll(path), before);

    TestPrompter p;
    ZipMaster zm;
    prepareChange(zm, p, path);
    zm.fSpecArgs() << doc;
    p.events = 0;
    p.onEvents = [&] {
        // events is raised before the callback runs, so this happens in the third round of the
        // wait. Assigning an empty lock lets go of the one held, and the add has to notice that
        // without being started anew.
        if (p.events == 3)
            other = archive::ArchiveLock(); // the other window is done
    };
    QCOMPARE(zm.addFiles(), 0);
    QCOMPARE(p.waits, (QList<bool>{true, false}));
    QCOMPARE(p.messages, QStringList{});
    QVERIFY(names(zm).contains(QStringLiteral("Bekleyen.rtf")));
    QCOMPARE(zm.lockWait(), ZipMaster::DefaultLockWaitMs);
}

// Each change clears away temporaries of the same archive left by changes that were cut off.
// Deciding which ones may go takes two signs: the exact form of the name and whether somebody
// holds the file locked.
void TestZipMaster::staleTemporariesRemoved() {
    const QString path = copy(QStringLiteral("infozip.zip"));
    const QString base = QFileInfo(path).fileName();
    const QString killed = base + QStringLiteral(".zorlant-Ab12Cd");
    const QString running = base + QStringLiteral(".zorlant-Xy98Zw");
    // Near misses that have to stay: five and seven characters after the dash where a temporary
    // has six, another ending, and the right ending on another archive's name.
    const QStringList others{base + QStringLiteral(".zorlant-Ab12C"),
                             base + QStringLiteral(".zorlant-Ab12Cde"), base + QStringLiteral(".backup"),
                             QStringLiteral("other.zip.zorlant-Ab12Cd")};
    for (const QString& f : QStringList{killed, running} + others)
        writeAll(tmp_.filePath(f), "PK\x03\x04 part of an archive");
    // A change still writing holds its temporary file locked.
    const int held = ::open(QFile::encodeName(tmp_.filePath(running)).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // flock belongs to the opened file and not to the process, so the component meets this lock
    // when it opens the file again, although it runs in the same process.
    QVERIFY(::flock(held, LOCK_EX) == 0);

    ZipMaster zm;
    zm.setPrompter(&prompter_);
    zm.setZipFileName(path);
    zm.fSpecArgs() << QStringLiteral("b.txt");
    // Any change will do to start the clearing; here a delete, further down an add.
    QCOMPARE(zm.deleteEntries(), 0);
    QVERIFY(!QFile::exists(tmp_.filePath(killed)));
    QVERIFY(QFile::exists(tmp_.filePath(running)));
    for (const QString& f : others)
        QVERIFY2(QFile::exists(tmp_.filePath(f)), qPrintable(f));

    ::close(held); // that change has ended without cleaning up
    const QString doc = tmp_.filePath(QStringLiteral("stale.rtf"));
    writeAll(doc, "{\\rtf1 x}");
    // Without the encrypt option the add needs no password, and none has been set on this
    // component.
    zm.setAddOptions(0);
    zm.fSpecArgs() << doc;
    QCOMPARE(zm.addFiles(), 0);
    QVERIFY(!QFile::exists(tmp_.filePath(running)));
    for (const QString& f : others)
        QVERIFY2(QFile::exists(tmp_.filePath(f)), qPrintable(f));
    QCOMPARE(prompter_.messages, QStringList{});
}

// The guiless form starts an application object without a display, so the tests also run where no
// window system is available.
QTEST_GUILESS_MAIN(TestZipMaster)
#include "tst_zipmaster.moc"
