#pragma once

#include <QString>

#include <functional>

#include <zip.h>

namespace archive {

enum class FileOpen {
    Opened,
    Missing,    // no such file
    Unreadable, // present but not to be opened (a folder among them)
    NotRegular, // a FIFO, a device or a socket: no archive, and never read
};

// Opens an archive (or a file to add) for reading without waiting for a writer of a FIFO or a
// device. *fd is the descriptor when Opened; *sysError the system's reason otherwise.
FileOpen openRegularFile(const QString& path, int* fd, int* sysError = nullptr);

// The descriptor of an archive opened through openRegularFile, or -1 and *zipError (ZIP_ER_NOZIP for
// a file that is not a regular file).
int openArchiveForReading(const QString& path, int* zipError);

// Opens an archive read-only through openRegularFile; nullptr and *zipError on failure
// (ZIP_ER_NOZIP for a file that is not a regular file).
zip_t* openForReading(const QString& path, int* zipError);

// An exclusive lock that every add and delete of this program holds on an archive for its whole
// read, change and rename. The lock is a hidden file beside the archive, so that it holds from
// before the archive exists and across the renames that replace it; the system drops it when its
// holder ends, however it ends.
class ArchiveLock {
public:
    ArchiveLock() = default;
    ~ArchiveLock();
    ArchiveLock(ArchiveLock&& other) noexcept;
    ArchiveLock& operator=(ArchiveLock&& other) noexcept;
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

    static QString lockPath(const QString& archivePath);

    // Opens (creates) the lock file; false and *sysError when the folder does not allow it.
    bool open(const QString& archivePath, int* sysError);
    // Takes the lock if nobody holds it; never waits.
    bool tryLock();
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

// Removes temporary archives that a change of this archive left when its process was killed:
// files named like ours beside it that no running change holds. Call with the archive's lock held.
void removeStaleTemporaries(const QString& archivePath);

// Opens an archive for changing through a file source of our own, reading the archive through
// archiveFd (taken over; -1 to create the archive at path). libzip writes the new archive through it
// into a temporary file beside the old one (locked while it is written); the temporary file is
// flushed to disk before it is renamed over the old archive, and removed when the change fails.
// Unchanged data at the start of the archive is copied by the kernel instead of being read and
// written again. progress runs between chunks of that copy. Returns nullptr and sets *zipError on
// failure.
zip_t* openForWriting(int archiveFd, const QString& path, const std::function<void()>& progress,
                      int* zipError);

} // namespace archive
