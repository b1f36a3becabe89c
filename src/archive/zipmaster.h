#pragma once

#include <QBuffer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace archive {

// What the component needs from the program's user interface. The window binds it to its dialog
// seam; tests answer it directly. Keeps this library free of widgets.
class ZipPrompter {
public:
    virtual ~ZipPrompter() = default;
    // The component's own message box (English text, titled with the application title, one OK).
    virtual void showMessage(const QString& text) = 0;
    // The component's password box; no value when the user cancels.
    virtual std::optional<QString> askPassword(const QString& title, const QString& prompt) = 0;
    // Called after every progress step while an operation runs: the window processes pending events.
    virtual void processEvents() = 0;
    // An add or a delete starts (true) and ends (false) waiting for another process's change of the
    // same archive; processEvents runs meanwhile. The window shows its busy cursor.
    virtual void waitingForArchive(bool waiting) { (void)waiting; }
};

// One entry of the archive's directory, as the listing shows it.
struct ZipDirEntry {
    QString fileName; // converted name, every "/" turned into "\"
    qint64 uncompressedSize = 0;
    qint64 compressedSize = 0;
    bool encrypted = false;
    int index = -1; // index in the archive's central directory
};

// The memory stream an extraction yields.
using ZipStream = QBuffer;

// AddDirNames is not acted on: every file is stored under its own file name.
enum AddOption { AddEncrypt = 0x1, AddDirNames = 0x2 };

// The zip component: reads an archive's directory, extracts one entry into a memory stream,
// adds files encrypted with a password and deletes named entries.
class ZipMaster : public QObject {
    Q_OBJECT
public:
    static constexpr int BusyRefused = -255;

    // The numbers addFiles and deleteEntries return besides BusyRefused; each but Cancelled comes
    // with a message in the component's box. EntryNotFound from a delete that named several
    // entries still removed the ones it found.
    enum ZipError {
        NoError = 0,
        NoZipFile = 1,        // no archive name, or (delete) no such archive
        CannotOpen = 2,       // the archive exists but cannot be opened
        NotAZip = 3,          // the file is no zip archive
        DirectoryDamaged = 4, // the archive's central directory cannot be read
        OutOfMemory = 5,      // the archive claims more than we allocate
        NothingToDo = 6,      // no names given
        FileUnreadable = 7,   // a file to add cannot be read
        EntryNotFound = 8,    // a name to delete is not in the archive
        WriteFailed = 9,      // writing the new archive failed; the old one is untouched
        SpannedArchive = 10,  // delete from a multi-disk archive
        Cancelled = 11,       // the user cancelled the password box (no message)
        ArchiveInUse = 12,    // another process kept changing the archive for the whole wait
    };

    // How long an add or a delete waits for another process (another window of the program) to finish
    // its change of the same archive before it gives up with ArchiveInUse.
    static constexpr int DefaultLockWaitMs = 10000;

    explicit ZipMaster(QObject* parent = nullptr);
    ~ZipMaster() override;

    void setPrompter(ZipPrompter* prompter);

    // Setting the name reads that archive's directory at once; ignored while another operation runs.
    QString zipFileName() const;
    void setZipFileName(const QString& name);

    int entryCount() const;
    const QList<ZipDirEntry>& dirEntries() const;

    void setPassword(const QString& password);

    bool unzipBusy() const; // an extraction is running
    bool busy() const;      // any operation is running

    // The component's stream holding the entry (the same object every time, owned by the component,
    // at position 0), or nullptr.
    ZipStream* extractEntryToStream(const QString& name);

    QStringList& fSpecArgs();
    void setAddOptions(int options);
    int addOptions() const;
    void setAddCompLevel(int level);
    int addCompLevel() const;
    void setAddStoreSuffixes(const QStringList& suffixes);
    void setLockWait(int ms);
    int lockWait() const;

    // 0 when no error was reported, BusyRefused while another operation runs, else an error number.
    int addFiles();
    int deleteEntries();

    struct Impl; // the component's state, opaque outside its own sources

private:
    Impl* d;
};

} // namespace archive
