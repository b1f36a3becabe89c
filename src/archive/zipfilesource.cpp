/*
 * Gives libzip a source that reads an archive through one open descriptor and builds its
 * replacement in a temporary file beside it. libzip drives it through the callback: begin write,
 * writes and seeks, then commit, which renames the temporary over the archive, or rollback, which
 * deletes it. Reading and writing have separate descriptors, buffers and positions, so the old
 * archive stays readable while the new one grows. The other functions open regular files, keep a
 * lock on a separate file, and clear leftover temporaries, skipping those whose lock beginWrite()
 * still holds.
 */
#include "zipfilesource.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

constexpr size_t ReadBufferSize = 256 * 1024;
constexpr size_t WriteBufferSize = 1024 * 1024;
constexpr off_t CloneChunk = 8 * 1024 * 1024;

// A temporary archive is named after its archive with this and six letters or digits appended, a
// form no user file beside the archive is likely to have.
const QByteArray TempInfix = QByteArrayLiteral(".zorlant-");
// Must match the run of X that mkostemp replaces, and removeStaleTemporaries() counts on the same
// length.
constexpr int TempRandomChars = 6;

// State behind one libzip source. It lives on the heap and deletes itself when libzip sends
// ZIP_SOURCE_FREE. A failing command leaves its reason in error_, which libzip fetches with
// ZIP_SOURCE_ERROR.
class SafeFileSource {
public:
    // Takes over archiveFd, which is -1 when there is no archive yet.
    SafeFileSource(int archiveFd, const QString& path, std::function<void()> progress)
        : path_(QFile::encodeName(path)), progress_(std::move(progress)), archiveFd_(archiveFd) {
        zip_error_init(&error_);
    }
    // A source dropped before its commit takes its temporary file along. After a commit tempPath_
    // is empty, so the new archive is not touched.
    ~SafeFileSource() {
        discardTemp();
        if (archiveFd_ >= 0)
            ::close(archiveFd_);
        zip_error_fini(&error_);
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<SafeFileSource*>(state);
        const zip_int64_t r = self->call(data, len, cmd);
        // The object is gone after this, so the result has to be in a local by now.
        if (cmd == ZIP_SOURCE_FREE)
            delete self;
        return r;
    }

private:
    QByteArray path_;
    QByteArray tempPath_;
    std::function<void()> progress_;
    zip_error_t error_;
    int archiveFd_ = -1; // the archive that was read under the lock; all reading and copying uses it
    bool readOpen_ = false;
    zip_uint64_t readSize_ = 0;
    // Where the next read starts. A seek moves only this and leaves the buffer alone; read() works
    // out whether the buffer still covers the position.
    zip_uint64_t readPos_ = 0;
    QByteArray readBuf_;
    zip_uint64_t readBufStart_ = 0;
    size_t readBufLen_ = 0;
    int writeFd_ = -1;
    // Bytes not yet in the file; they belong at writeBufStart_, so the logical write position is
    // that plus the buffer's size.
    QByteArray writeBuf_;
    zip_uint64_t writeBufStart_ = 0; // file offset of the buffer's first byte
    zip_uint64_t writeSize_ = 0;     // bytes of the temporary file so far
    mode_t mode_ = 0644;

    // Returns -1 so that a command can record its error and report failure in one statement.
    zip_int64_t fail(int zipError, int sysError = 0) {
        zip_error_set(&error_, zipError, sysError);
        return -1;
    }

    zip_int64_t call(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            // The closing -1 ends the variable argument list and must stay last.
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE,
                ZIP_SOURCE_BEGIN_WRITE_CLONING, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_SUPPORTS,
                ZIP_SOURCE_REMOVE, -1);
        case ZIP_SOURCE_STAT: {
            struct stat sb;
            if (archiveFd_ < 0)
                return fail(ZIP_ER_READ, ENOENT); // tells libzip to create the archive
            if (::fstat(archiveFd_, &sb) != 0)
                return fail(ZIP_ER_READ, errno);
            auto* st = static_cast<zip_stat_t*>(data);
            if (len < sizeof(*st))
                return fail(ZIP_ER_INVAL);
            zip_stat_init(st);
            st->size = zip_uint64_t(sb.st_size);
            st->mtime = sb.st_mtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_OPEN: {
            if (archiveFd_ < 0)
                return fail(ZIP_ER_OPEN, ENOENT);
            struct stat sb;
            if (::fstat(archiveFd_, &sb) != 0)
                return fail(ZIP_ER_READ, errno);
            readOpen_ = true;
            readSize_ = zip_uint64_t(sb.st_size);
            readPos_ = 0;
            // Drops what was buffered during an earlier open.
            readBufLen_ = 0;
            return 0;
        }
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), len);
        case ZIP_SOURCE_CLOSE:
            readOpen_ = false;
            return 0;
        case ZIP_SOURCE_SEEK: {
            // The helper sets error_ itself when the target lies outside the file, so a bare -1 is
            // enough here.
            const zip_int64_t pos = zip_source_seek_compute_offset(readPos_, readSize_, data, len, &error_);
            if (pos < 0)
                return -1;
            readPos_ = zip_uint64_t(pos);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(readPos_);
        case ZIP_SOURCE_BEGIN_WRITE:
            return beginWrite(0);
        case ZIP_SOURCE_BEGIN_WRITE_CLONING:
            return beginWrite(len);
        case ZIP_SOURCE_WRITE:
            return write(static_cast<const char*>(data), len);
        case ZIP_SOURCE_SEEK_WRITE: {
            // Buffered bytes belong at the old position, and writeSize_ does not count them yet.
            // With 100 bytes buffered in an empty file, a seek to the end would land at 0 without
            // the flush, and lands at 100 with it.
            if (flush() < 0)
                return -1;
            const zip_int64_t pos =
                zip_source_seek_compute_offset(writeBufStart_, writeSize_, data, len, &error_);
            if (pos < 0)
                return -1;
            writeBufStart_ = zip_uint64_t(pos);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            // Counts the pending bytes too: a buffer that starts at 4,096 and holds 10 bytes gives
            // 4,106.
            return zip_int64_t(writeBufStart_ + zip_uint64_t(writeBuf_.size()));
        case ZIP_SOURCE_COMMIT_WRITE:
            return commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            discardTemp();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // A file that is already gone counts as removed.
            if (::unlink(path_.constData()) != 0 && errno != ENOENT)
                return fail(ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_FREE:
            // Nothing to do here: callback() deletes the object once this call has returned.
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    // Returns fewer bytes than asked for only at the end of the data, and 0 when already there. An
    // error returns -1, even if some bytes were copied before it.
    zip_int64_t read(char* out, zip_uint64_t len) {
        if (!readOpen_)
            return fail(ZIP_ER_INTERNAL);
        zip_uint64_t done = 0;
        while (done < len && readPos_ < readSize_) {
            // For a buffer that covers 1,000 to 1,499 and a position of 1,200, "at" is 200 and up
            // to 300 bytes come from memory.
            if (readPos_ >= readBufStart_ && readPos_ < readBufStart_ + readBufLen_) {
                const size_t at = size_t(readPos_ - readBufStart_);
                const size_t n = size_t(qMin<zip_uint64_t>(len - done, readBufLen_ - at));
                std::memcpy(out + done, readBuf_.constData() + at, n);
                done += n;
                readPos_ += n;
                continue;
            }
            // This looks at what is left to read, not at len: a 300 KiB read that finds 10 KiB in
            // the buffer takes those first and reads the other 290 KiB directly. The buffer is not
            // touched and stays valid for its range.
            if (len - done >= ReadBufferSize) { // large reads go straight through
                const ssize_t n = ::pread(archiveFd_, out + done, len - done, off_t(readPos_));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return fail(ZIP_ER_READ, errno);
                if (n == 0)
                    break;
                done += zip_uint64_t(n);
                readPos_ += zip_uint64_t(n);
                continue;
            }
            readBuf_.resize(ReadBufferSize);
            const ssize_t n = ::pread(archiveFd_, readBuf_.data(), ReadBufferSize, off_t(readPos_));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(ZIP_ER_READ, errno);
            if (n == 0)
                break;
            // The position does not move here; the next pass copies from the fresh buffer and
            // advances it.
            readBufStart_ = readPos_;
            readBufLen_ = size_t(n);
        }
        return zip_int64_t(done);
    }

    // Starts a new temporary file, empty or with the first keep bytes of the old archive, after
    // dropping one that is still pending. The mode is only noted here; commit() applies it.
    zip_int64_t beginWrite(zip_uint64_t keep) {
        discardTemp();
        struct stat sb;
        if (archiveFd_ >= 0 && ::fstat(archiveFd_, &sb) == 0) {
            // Keeps the permission bits along with setuid, setgid and sticky, and drops the file
            // type.
            mode_ = sb.st_mode & 07777;
        } else {
            // The mask can only be read by setting it, so it is put back at once. With a mask of
            // 022 a new archive gets 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode_ = 0666 & ~mask;
        }
        // The temporary stands in the archive's own directory because rename() cannot cross file
        // systems. mkostemp writes the chosen letters into tempPath_ in place.
        tempPath_ = path_ + TempInfix + QByteArray(TempRandomChars, 'X');
        writeFd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
        if (writeFd_ < 0) {
            // No file was made, so the name must not be left for discardTemp() to unlink.
            tempPath_.clear();
            return fail(ZIP_ER_TMPOPEN, errno);
        }
        // Held while the file is written: what a running change holds is never taken for a leftover.
        ::flock(writeFd_, LOCK_EX | LOCK_NB);
        writeBuf_.clear();
        writeBuf_.reserve(WriteBufferSize);
        writeBufStart_ = 0;
        writeSize_ = 0;
        // If the copy fails, the half-filled temporary goes away at once and libzip gets the
        // copy's error.
        if (keep > 0 && clone(keep) < 0) {
            const zip_error_t saved = error_;
            discardTemp();
            error_ = saved;
            return -1;
        }
        return 0;
    }

    // Copies the first `keep` bytes of the old archive, in chunks, letting events run between them.
    zip_int64_t clone(zip_uint64_t keep) {
        const int src = archiveFd_;
        if (src < 0)
            return fail(ZIP_ER_OPEN, ENOENT);
        // Both offsets advance together. copy_file_range moves them itself, while the fallback has
        // to add n by hand.
        loff_t in = 0;
        loff_t out = 0;
        bool kernelCopy = true;
        QByteArray buf;
        while (zip_uint64_t(out) < keep) {
            const size_t want =
                size_t(qMin<zip_uint64_t>(keep - zip_uint64_t(out), zip_uint64_t(CloneChunk)));
            ssize_t n = -1;
            if (kernelCopy) {
                n = ::copy_file_range(src, &in, writeFd_, &out, want, 0);
                // These errors mean that the kernel or the file system cannot do this kind of
                // copy. A failed call leaves the offsets alone, so the plain copy goes on from the
                // same place.
                if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                    kernelCopy = false;
                    continue;
                }
            } else {
                buf.resize(qsizetype(qMin<size_t>(want, WriteBufferSize)));
                n = ::pread(src, buf.data(), size_t(buf.size()), in);
                if (n > 0) {
                    const ssize_t w = ::pwrite(writeFd_, buf.constData(), size_t(n), out);
                    // A short write sets no errno, so it is reported as a full disk.
                    if (w != n) {
                        const int e = w < 0 ? errno : ENOSPC;
                        return fail(ZIP_ER_WRITE, e);
                    }
                    in += n;
                    out += n;
                }
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means that the old archive ended before keep bytes were copied, which is
            // reported as a read error with EIO. Other errors count as write errors, for instance
            // ENOSPC, except EIO itself.
            if (n <= 0) {
                const int e = n < 0 ? errno : EIO;
                return fail(n < 0 && e != EIO ? ZIP_ER_WRITE : ZIP_ER_READ, e);
            }
            if (progress_)
                progress_();
        }
        // The next write follows directly after the copied bytes.
        writeBufStart_ = keep;
        writeSize_ = keep;
        return 0;
    }

    zip_int64_t write(const char* in, zip_uint64_t len) {
        if (writeFd_ < 0)
            return fail(ZIP_ER_INTERNAL);
        // Flushing first keeps the bytes in order. With 900 KiB pending, a 200 KiB write sends the
        // 900 to the file and then starts a new buffer. It also means that the buffer is empty
        // whenever the direct write below runs, so writeBufStart_ is the right position for it.
        if (writeBuf_.size() + qsizetype(len) > qsizetype(WriteBufferSize) && flush() < 0)
            return -1;
        if (len >= WriteBufferSize) {
            if (writeAt(in, size_t(len), writeBufStart_) < 0)
                return -1;
            writeBufStart_ += len;
        } else {
            writeBuf_.append(in, qsizetype(len));
        }
        return zip_int64_t(len);
    }

    // Writes all of len at pos or fails, going on after short writes. It leaves writeBufStart_ to
    // the caller.
    zip_int64_t writeAt(const char* p, size_t len, zip_uint64_t pos) {
        while (len > 0) {
            const ssize_t n = ::pwrite(writeFd_, p, len, off_t(pos));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
            p += n;
            len -= size_t(n);
            pos += zip_uint64_t(n);
        }
        // pos is now the end of what was written. Rewriting 30 bytes at 100 in a 5,000-byte file
        // ends at 130, and the size must stay 5,000.
        writeSize_ = qMax(writeSize_, pos);
        return 0;
    }

    // On failure the buffer and its position stay as they were.
    zip_int64_t flush() {
        if (writeBuf_.isEmpty())
            return 0;
        if (writeAt(writeBuf_.constData(), size_t(writeBuf_.size()), writeBufStart_) < 0)
            return -1;
        writeBufStart_ += zip_uint64_t(writeBuf_.size());
        writeBuf_.clear();
        return 0;
    }

    // The new archive reaches the disk before it replaces the old one.
    zip_int64_t commit() {
        // Each step below runs only while r is 0, so the first error is the one reported, and a
        // failure before the rename leaves the old archive in place.
        if (writeFd_ < 0)
            return fail(ZIP_ER_INTERNAL);
        zip_int64_t r = flush();
        if (r == 0 && ::ftruncate(writeFd_, off_t(writeSize_)) != 0)
            r = fail(ZIP_ER_WRITE, errno);
        // mkostemp creates the file readable and writable by its owner alone, so the intended mode
        // has to be set before the file takes the archive's name.
        if (r == 0 && ::fchmod(writeFd_, mode_) != 0)
            r = fail(ZIP_ER_WRITE, errno);
        if (r == 0 && ::fsync(writeFd_) != 0)
            r = fail(ZIP_ER_WRITE, errno);
        if (r == 0) {
            const int fd = writeFd_;
            // Cleared before the close, so that discardTemp() does not close the same number a
            // second time if close() reports an error.
            writeFd_ = -1;
            if (::close(fd) != 0)
                r = fail(ZIP_ER_CLOSE, errno);
        }
        if (r == 0 && ::rename(tempPath_.constData(), path_.constData()) != 0)
            r = fail(ZIP_ER_RENAME, errno);
        if (r != 0) {
            const zip_error_t saved = error_;
            discardTemp();
            error_ = saved;
            return -1;
        }
        // The temporary name no longer exists; forgetting it keeps discardTemp() from unlinking
        // anything later.
        tempPath_.clear();
        const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path_)).absolutePath());
        // Syncing the directory makes the rename itself durable. Its result is ignored because the
        // archive has already been replaced by then.
        const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return 0;
    }

    // Can be called at any point and more than once: a descriptor of -1 and an empty path make it
    // do nothing.
    void discardTemp() {
        if (writeFd_ >= 0)
            ::close(writeFd_);
        writeFd_ = -1;
        if (!tempPath_.isEmpty())
            ::unlink(tempPath_.constData());
        tempPath_.clear();
        writeBuf_.clear();
    }
};

} // namespace

FileOpen openRegularFile(const QString& path, int* fd, int* sysError) {
    int ignored = 0;
    // Lets the rest of the function set an error without testing for a null sysError each time.
    int& error = sysError ? *sysError : ignored;
    *fd = -1;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        error = ENOENT;
        return FileOpen::Missing;
    }
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int f = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f < 0) {
        error = errno;
        // ENOTDIR means that a part of the path is not a directory, so the file cannot exist
        // either.
        return error == ENOENT || error == ENOTDIR ? FileOpen::Missing : FileOpen::Unreadable;
    }
    struct stat sb {};
    const bool statted = ::fstat(f, &sb) == 0;
    // The check uses the open descriptor, not the path, so it holds for the very file that will be
    // read.
    if (!statted || !S_ISREG(sb.st_mode)) {
        error = !statted ? errno : S_ISDIR(sb.st_mode) ? EISDIR : ENODEV;
        ::close(f);
        // A directory is reported as Unreadable, while pipes, sockets and devices are NotRegular.
        return statted && !S_ISDIR(sb.st_mode) ? FileOpen::NotRegular : FileOpen::Unreadable;
    }
    // Reads of a regular file never wait; later readers of the descriptor expect blocking reads.
    ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
    error = 0;
    *fd = f;
    return FileOpen::Opened;
}

// Turns the outcome of the open into a libzip error code. zipError is written only on failure, and
// the caller owns the descriptor returned.
int openArchiveForReading(const QString& path, int* zipError) {
    int fd = -1;
    int sys = 0;
    switch (openRegularFile(path, &fd, &sys)) {
    case FileOpen::Opened:
        return fd;
    case FileOpen::Missing:
        *zipError = ZIP_ER_NOENT;
        break;
    case FileOpen::Unreadable:
        *zipError = ZIP_ER_OPEN;
        break;
    case FileOpen::NotRegular:
        *zipError = ZIP_ER_NOZIP;
        break;
    }
    return -1;
}

// On success the descriptor belongs to the returned archive and is closed with it.
zip_t* openForReading(const QString& path, int* zipError) {
    const int fd = openArchiveForReading(path, zipError);
    if (fd < 0)
        return nullptr;
    zip_t* za = zip_fdopen(fd, 0, zipError);
    if (!za)
        ::close(fd); // zip_fdopen takes the descriptor only when it succeeds
    return za;
}

ArchiveLock::~ArchiveLock() {
    if (fd_ >= 0)
        ::close(fd_); // drops the lock
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock
// that has moved here.
ArchiveLock::ArchiveLock(ArchiveLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), locked_(std::exchange(other.locked_, false)) {}

ArchiveLock& ArchiveLock::operator=(ArchiveLock&& other) noexcept {
    if (this != &other) {
        // A lock held so far is given up before the other one is taken over.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

// The lock has a file of its own because commit() renames a new file over the archive, and a flock
// on the archive would stay with the replaced one. For a.zip the name is .a.zip.lock in the same
// directory.
QString ArchiveLock::lockPath(const QString& archivePath) {
    const QFileInfo info(archivePath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

// Opens the lock file, creating it if needed, but does not lock it; tryLock() does that. Once
// open, later calls return true and keep the first file, whatever path they pass.
bool ArchiveLock::open(const QString& archivePath, int* sysError) {
    if (fd_ >= 0)
        return true;
    const QByteArray name = QFile::encodeName(lockPath(archivePath));
    // Not following a link keeps the lock from creating or truncating a file elsewhere.
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0 && errno == EACCES) // an existing lock file of another user: reading it is enough
        fd_ = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        *sysError = errno;
        return false;
    }
    struct stat sb {};
    // O_NONBLOCK lets the open succeed on a pipe or a device, so the type is checked afterwards
    // and anything but a regular file is turned down.
    if (::fstat(fd_, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        *sysError = EINVAL;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// Does not wait: false means that the lock is held elsewhere, that flock failed or that open() has
// not succeeded, and the caller may try again. Once held, further calls return true without asking
// the system.
bool ArchiveLock::tryLock() {
    if (!locked_ && fd_ >= 0)
        locked_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    return locked_;
}

void removeStaleTemporaries(const QString& archivePath) {
    const QFileInfo info(archivePath);
    const QDir dir = info.dir();
    const QString prefix = info.fileName() + QString::fromLatin1(TempInfix);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // For a.zip the prefix a.zip.zorlant- has 14 characters, so only names of exactly 20 are
        // considered.
        if (name.size() != prefix.size() + TempRandomChars || !name.startsWith(prefix))
            continue;
        bool ours = true;
        // isLetterOrNumber() also accepts letters outside ASCII, which mkostemp does not produce,
        // hence the second test.
        for (qsizetype i = prefix.size(); i < name.size(); ++i)
            ours = ours && name[i].isLetterOrNumber() && name[i].unicode() < 0x80;
        if (!ours)
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        // "held" describes the file behind the descriptor, "now" whatever the name refers to once
        // the lock is ours. Equal device and inode numbers show that the two are the same file.
        struct stat held;
        struct stat now;
        // Only a regular file of our own that no running change holds, and still the one at that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &now) == 0 &&
            now.st_dev == held.st_dev && now.st_ino == held.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Takes over archiveFd in all cases: it is closed with the state on failure and with the returned
// archive on success, so the caller must not close it.
zip_t* openForWriting(int archiveFd, const QString& path, const std::function<void()>& progress,
                      int* zipError) {
    zip_error_t error;
    zip_error_init(&error);
    auto* state = new SafeFileSource(archiveFd, path, progress);
    zip_source_t* src = zip_source_function_create(&SafeFileSource::callback, state, &error);
    if (!src) {
        // Without a source libzip will not send ZIP_SOURCE_FREE, so the state is deleted by hand.
        delete state;
        *zipError = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    // ZIP_CREATE is passed only when there is no archive; an existing file has to open as a valid
    // one. On success the archive owns the source, and on failure the source is still ours to
    // free.
    zip_t* za = zip_open_from_source(src, archiveFd < 0 ? ZIP_CREATE : 0, &error);
    if (!za) {
        zip_source_free(src); // frees the state too
        *zipError = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return za;
}

} // namespace archive
