// The counter file's INI reader-writer: defaults, blanks, names regardless of case, and writes that
// change one value and leave every other byte of the file alone.
#include "failure.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorlant;

namespace {

// A missing file and an empty one both give an empty array, so a comparison tells something only
// when the expected content is not empty.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check leaves this helper only: the test is marked as failed, but its function runs on
// after the call.
void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

bool setImmutable(const QString& path, bool on) {
    // Opening for reading is enough to change the attributes and works for folders too. O_NONBLOCK
    // keeps the call from waiting on special files such as a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    // Fails on file systems that have no such attributes; the result is then false and nothing has
    // been changed.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are written back as a whole, so the ones just read are kept and a single bit
        // is set or cleared.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Makes a file or folder unwritable for this process: by its permission bits, and where those do
// not bind (root) by the file system's immutable attribute. Undone when it goes out of scope.
class ReadOnly {
public:
    explicit ReadOnly(QString path) : m_path(std::move(path)) {
        const QByteArray p = QFile::encodeName(m_path);
        struct stat st {};
        // With no such path nothing is changed and active() stays false.
        if (::stat(p.constData(), &st) != 0)
            return;
        // Keeps the permission bits along with setuid, setgid and sticky, and drops the file type.
        // The chmod that follows removes the write bits for everyone: 0644 becomes 0444, a
        // folder's 0700 becomes 0500.
        m_mode = st.st_mode & 07777;
        ::chmod(p.constData(), m_mode & ~0222);
        // Asks the system whether writing is still allowed instead of trusting the mode, since
        // root passes whatever the bits say. Only then is the attribute tried.
        if (::access(p.constData(), W_OK) == 0)
            m_immutable = setImmutable(m_path, true);
        // Measured again after both attempts, so it reports the real outcome, including an
        // attribute that could not be set.
        m_active = ::access(p.constData(), W_OK) != 0;
    }
    // The attribute has to go first: while a file is immutable the system refuses to change its
    // mode, and the old permissions could not be put back.
    ~ReadOnly() {
        if (m_immutable)
            setImmutable(m_path, false);
        ::chmod(QFile::encodeName(m_path).constData(), m_mode);
    }
    // A caller must check this before expecting a write to fail, and skip its test when it is
    // false.
    bool active() const { return m_active; }

private:
    QString m_path;
    mode_t m_mode = 0644;
    // Records that this object set the attribute, so the destructor clears it only in that case.
    bool m_immutable = false;
    bool m_active = false;
};

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only the path is prepared. Each test decides what stands there: nothing, a file, a folder, a
    // FIFO or a link.
    QString m_path;

private slots:
    // Runs before every test function and every data row, so no row sees files left by another.
    void init() {
        // Inside the test's own folder: on the build's file system, where attributes can be set.
        m_dir = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/ini-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("detaz.pxo"));
    }
    // Deletes the folder with its content, also after a failed row. A ReadOnly made by a test is a
    // local of that test and is already undone by then, which the deletion depends on.
    void cleanup() { m_dir.reset(); }

    void read_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file gives the default") << QByteArray() << "dflt";
        QTest::newRow("no such section") << QByteArray("[Other]\nAdi=3\n") << "dflt";
        QTest::newRow("no such key in the section") << QByteArray("[RaN]\nSoyadi=3\n") << "dflt";
        QTest::newRow("key before any section") << QByteArray("Adi=3\n[RaN]\n") << "dflt";
        QTest::newRow("commented-out key") << QByteArray("[RaN]\n;Adi=3\n") << "dflt";
        QTest::newRow("plain value") << QByteArray("[RaN]\nAdi=6\n") << "6";
        // The key is present, so its empty value counts and the default is not used.
        QTest::newRow("empty value is not the default") << QByteArray("[RaN]\nAdi=\n") << "";
        QTest::newRow("blanks around key and value removed")
            << QByteArray("[RaN]\n  Adi \t=  4,5 \t\n") << "4,5";
        QTest::newRow("blanks inside the value kept") << QByteArray("[RaN]\nAdi= 1 2 \n") << "1 2";
        QTest::newRow("names regardless of case") << QByteArray("[ran]\nADI=7\n") << "7";
        QTest::newRow("blanks around the header") << QByteArray("  [ RaN ]  \nAdi=8\n") << "8";
        QTest::newRow("crlf lines") << QByteArray("[A]\r\nx=1\r\n[RaN]\r\nAdi=9\r\n") << "9";
        QTest::newRow("last line without ending") << QByteArray("[RaN]\nAdi=10") << "10";
        QTest::newRow("first of two keys") << QByteArray("[RaN]\nAdi=1\nAdi=2\n") << "1";
        QTest::newRow("first of two sections") << QByteArray("[RaN]\nAdi=1\n[RaN]\nAdi=2\n") << "1";
        QTest::newRow("equals sign inside the value") << QByteArray("[RaN]\nAdi=a=b\n") << "a=b";
        // Trimmed, the value has 2048 characters: 2046 sevens, then 8 and 9. The cut at 2047
        // leaves the 8 and drops the 9. The blank after the equals sign does not count towards the
        // limit; if it did, the 8 would be lost too.
        QTest::newRow("a long value reads as its first 2047 characters")
            << "[RaN]\nAdi= " + QByteArray(2046, '7') + "89 \n"
            << QString(2046, QLatin1Char('7')) + "8";
        QTest::newRow("a value of 2047 characters reads whole")
            << "[RaN]\nAdi=" + QByteArray(2047, '7') + "\n"
            << QString(2047, QLatin1Char('7'));
        // The two lines before the filler take 12 bytes, so the file is exactly MaxFileSize long.
        // The filler is one long comment line.
        QTest::newRow("a file at the size bound is read")
            << "[RaN]\nAdi=3\n" + QByteArray(IniFile::MaxFileSize - 12, ';') << "3";
    }
    void read() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // Empty content stands for a missing file, so these rows cannot describe a file that
        // exists but is empty.
        if (!content.isEmpty())
            writeBytes(m_path, content);
        // No row stores "dflt" in its file, so that result can only be the fallback.
        QCOMPARE(
            IniFile(m_path).readString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("dflt")),
            expected);
    }

    void readOfAFolderGivesTheDefault() {
        QVERIFY(QDir().mkdir(m_path));
        QCOMPARE(
            IniFile(m_path).readString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("d")),
            QStringLiteral("d"));
    }

    // Files that are not read: a FIFO (opening it to read would wait for a writer), a link to a
    // device that never ends, a file over the size bound. The read gives the default at once; a
    // write fails and leaves the file as it was.
    void unusableFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("one byte over the size bound") << "big";
    }
    void unusableFiles() {
        QFETCH(QString, kind);
        // 12 bytes of text and MaxFileSize - 11 of filler come to one byte over the bound. The key
        // lies within the first bytes, so getting the default proves that the file is refused
        // whole and not read up to the limit.
        const QByteArray big = "[RaN]\nAdi=3\n" + QByteArray(IniFile::MaxFileSize - 11, ';');
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_path));
        else
            writeBytes(m_path, big);

        IniFile ini(m_path);
        QCOMPARE(ini.readString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // The write has to throw Failure. Returning normally reaches QFAIL, and an exception of
        // another type is not caught here.
        try {
            ini.writeString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("1"));
            QFAIL("the write succeeded");
        } catch (const Failure& e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + m_path);
        }
        const QFileInfo after(m_path);
        if (kind == QLatin1String("fifo")) {
            // lstat() looks at the path itself without following a link, so this proves that the
            // FIFO is still there and was not replaced by a regular file.
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(m_path).constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        } else if (kind == QLatin1String("zero")) {
            // A write that renamed a new file over the path would have replaced the link; the
            // target shows that it is still in place.
            QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
        } else {
            QCOMPARE(readBytes(m_path), big);
        }
        // QDir::System is needed to list FIFOs and devices, and Hidden brings out a temporary file
        // with a leading dot. The single name proves that the refused write left nothing beside
        // the file.
        QCOMPARE(QDir(m_dir->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("detaz.pxo")});
    }

    void write_data() {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("creates the file") << QByteArray() << QByteArray("[RaN]\nAdi=6\n");
        // The changed line is rewritten without its blanks, "  Adi = 5  " becoming "Adi=6", while
        // "x = 1" in the other section keeps its own.
        QTest::newRow("replaces only the value")
            << QByteArray("; kept as is\n[A]\nx = 1\n\n[RaN]\nZ=9\n  Adi = 5  \nY=8\n\n[B]\ny=2\n")
            << QByteArray("; kept as is\n[A]\nx = 1\n\n[RaN]\nZ=9\nAdi=6\nY=8\n\n[B]\ny=2\n");
        QTest::newRow("keeps the spelling found in the file")
            << QByteArray("[ran]\nadi=5\n") << QByteArray("[ran]\nadi=6\n");
        // The new line follows the last line with content, ahead of the blank line that separates
        // the sections.
        QTest::newRow("adds the key at the end of its section")
            << QByteArray("[RaN]\nZ=9\n\n[B]\ny=2\n") << QByteArray("[RaN]\nZ=9\nAdi=6\n\n[B]\ny=2\n");
        QTest::newRow("adds the key under a lone header without ending")
            << QByteArray("[RaN]") << QByteArray("[RaN]\nAdi=6\n");
        QTest::newRow("appends the section after a last line without ending")
            << QByteArray("[Other]\nk=v") << QByteArray("[Other]\nk=v\n[RaN]\nAdi=6\n");
        QTest::newRow("keeps crlf endings and uses them for new lines")
            << QByteArray("[A]\r\nx=1\r\n") << QByteArray("[A]\r\nx=1\r\n[RaN]\r\nAdi=6\r\n");
        QTest::newRow("replaces in a crlf file")
            << QByteArray("[RaN]\r\nAdi=5\r\n") << QByteArray("[RaN]\r\nAdi=6\r\n");
        // These bytes are not valid UTF-8. Decoding the whole file and encoding it again would
        // change them, so the row guards the byte-for-byte copy of untouched lines.
        QTest::newRow("other bytes kept though not utf-8")
            << QByteArray("[A]\nx=\xFE\xFD\xF0\n[RaN]\nAdi=1\n")
            << QByteArray("[A]\nx=\xFE\xFD\xF0\n[RaN]\nAdi=6\n");
        QTest::newRow("only the first of two keys")
            << QByteArray("[RaN]\nAdi=1\nAdi=2\n") << QByteArray("[RaN]\nAdi=6\nAdi=2\n");
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            writeBytes(m_path, before);
        IniFile ini(m_path);
        ini.writeString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("6"));
        QCOMPARE(readBytes(m_path), after);
        // Read through the same object that wrote, so a value remembered from before the write
        // would show up here.
        QCOMPARE(ini.readString(QStringLiteral("RaN"), QStringLiteral("Adi"), {}), QStringLiteral("6"));
        // the temporary file went into the rename
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("detaz.pxo")});
    }

    void writeKeepsTheFilesPermissions() {
        writeBytes(m_path, "[RaN]\nAdi=1\n");
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Read back from the file instead of reusing the constant, because permissions() also
        // reports the flags of the current user, which were not in the value set above.
        const QFile::Permissions before = QFile::permissions(m_path);
        // The write renames a new file into place, and that file would have its own mode unless
        // the old one is carried over.
        IniFile(m_path).writeString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("2"));
        QCOMPARE(QFile::permissions(m_path), before);
    }

    void writeFailures_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the path is a folder") << "folder";
        QTest::newRow("the folder does not exist") << "nofolder";
        QTest::newRow("read-only file") << "rofile";
        QTest::newRow("read-only folder, file there") << "rofolder";
        QTest::newRow("read-only folder, no file yet") << "rofolder-new";
    }
    void writeFailures() {
        QFETCH(QString, how);
        const QByteArray before("[A]\nx=1\n[RaN]\nAdi=5\n");
        QString path = m_path;
        // Behind a pointer because only some rows need it, and so that it can be undone before the
        // final checks.
        std::unique_ptr<ReadOnly> readOnly;
        if (how == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (how == QLatin1String("nofolder")) {
            path = m_dir->filePath(QStringLiteral("missing/detaz.pxo"));
        } else {
            // The content is written before the folder is locked; afterwards the file could no
            // longer be created.
            if (how != QLatin1String("rofolder-new"))
                writeBytes(path, before);
            // For "rofile" the file itself is locked, for the other two the folder around it. In
            // "rofolder" the file keeps its write permission, and the write must still fail.
            readOnly = std::make_unique<ReadOnly>(how == QLatin1String("rofile") ? path : m_dir->path());
            if (!readOnly->active())
                QSKIP("cannot make a file unwritable for this user here");
        }
        try {
            IniFile(path).writeString(QStringLiteral("RaN"), QStringLiteral("Adi"), QStringLiteral("6"));
            QFAIL("the write succeeded");
        } catch (const Failure& e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + path);
        }
        // Gives the permissions back before the checks below. If QFAIL leaves the function
        // earlier, the destructor does the same on the way out.
        readOnly.reset();
        if (how == QLatin1String("rofile") || how == QLatin1String("rofolder"))
            QCOMPARE(readBytes(path), before);
        // nothing half-written left behind
        QStringList expected;
        // The folder made at the path counts as an entry too. The two remaining rows expect an
        // empty listing, which also proves that the folder "missing" was not created on the way.
        if (how == QLatin1String("rofile") || how == QLatin1String("rofolder") ||
            how == QLatin1String("folder"))
            expected << QStringLiteral("detaz.pxo");
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 expected);
    }
};

// No GUI is needed, but an application object is: init() asks it for the program's own folder.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
