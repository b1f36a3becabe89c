#pragma once

#include "zipmaster.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace archive {

// What the directory keeps of one central directory record beyond the listing's fields.
struct ZipRecord {
    QByteArray rawName;
    quint16 versionMadeBy = 0;
    quint16 generalFlags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    int index = -1;
    // From the WinZip AES extra field (method 99): vendor version (1 or 2, 0 without the field),
    // the real compression method, and where in the file that method's two bytes stand.
    quint16 aesVersion = 0;
    quint16 aesMethod = 0;
    qint64 aesMethodAt = -1;
};

// Reads an archive's central directory by itself, so that every failure has its own message and
// the raw bytes of each record (version made by, flags, stored name) are at hand.
class ZipDirectoryReader {
public:
    enum class Outcome {
        Read,       // a directory, maybe with warnings
        Missing,    // no such file
        Unreadable, // present but not to be opened
        NotZip,     // no end-of-central-directory record
        Damaged,    // end record found, central directory unreadable
    };

    // Bounds on what an archive can make us allocate.
    static constexpr qint64 MaxDirectoryBytes = 256LL * 1024 * 1024;
    static constexpr int MaxEntries = 1000000;

    struct Result {
        Outcome outcome = Outcome::Missing;
        QStringList messages; // in the order the component shows them
        QList<ZipDirEntry> entries;
        QList<ZipRecord> records; // every record, folders included, in central-directory order
        bool spanned = false;
        bool outOfMemory = false;
    };

    // progress runs after every record read. A file that is not a regular file is no zip archive
    // and is never read.
    static Result read(const QString& path, const std::function<void()>& progress = {});
    // The same from an archive already open for reading (a regular file); fd stays open.
    static Result read(int fd, const std::function<void()>& progress = {});
    static Result unreadable(); // the outcome and messages of a file that cannot be opened
    static Result notZip();     // those of a file that is no zip archive
};

} // namespace archive
