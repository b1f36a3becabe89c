#include "zipfilesource.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

constexpr size_t ReadBufferSize = 256 * 1024;
constexpr size_t WriteBufferSize = 1024 * 1024;
constexpr off_t CloneChunk = 8 * 1024 * 1024;

class SafeFileSource {
public:
    SafeFileSource(const QString& path, std::function<void()> progress)
        : path_(QFile::encodeName(path)), progress_(std::move(progress)) {
        zip_error_init(&error_);
    }
    ~SafeFileSource() {
        closeRead();
        discardTemp();
        zip_error_fini(&error_);
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<SafeFileSource*>(state);
        const zip_int64_t r = self->call(data, len, cmd);
        if (cmd == ZIP_SOURCE_FREE)
            delete self;
        return r;
    }

private:
    QByteArray path_;
    QByteArray tempPath_;
    std::function<void()> progress_;
    zip_error_t error_;
    int readFd_ = -1;
    zip_uint64_t readSize_ = 0;
    zip_uint64_t readPos_ = 0;
    QByteArray readBuf_;
    zip_uint64_t readBufStart_ = 0;
    size_t readBufLen_ = 0;
    int writeFd_ = -1;
    QByteArray writeBuf_;
    zip_uint64_t writeBufStart_ = 0; // file offset of the buffer's first byte
    zip_uint64_t writeSize_ = 0;     // bytes of the temporary file so far
    mode_t mode_ = 0644;

    zip_int64_t fail(int zipError, int sysError = 0) {
        zip_error_set(&error_, zipError, sysError);
        return -1;
    }

    zip_int64_t call(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE,
                ZIP_SOURCE_BEGIN_WRITE_CLONING, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_SUPPORTS,
                ZIP_SOURCE_REMOVE, -1);
        case ZIP_SOURCE_STAT: {
            struct stat sb;
            if (::stat(path_.constData(), &sb) != 0)
                return fail(ZIP_ER_READ, errno); // ENOENT tells libzip to create the archive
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
            closeRead();
            readFd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
            if (readFd_ < 0)
                return fail(ZIP_ER_OPEN, errno);
            struct stat sb;
            if (::fstat(readFd_, &sb) != 0)
                return fail(ZIP_ER_READ, errno);
            readSize_ = zip_uint64_t(sb.st_size);
            readPos_ = 0;
            readBufLen_ = 0;
            return 0;
        }
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), len);
        case ZIP_SOURCE_CLOSE:
            closeRead();
            return 0;
        case ZIP_SOURCE_SEEK: {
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
            return zip_int64_t(writeBufStart_ + zip_uint64_t(writeBuf_.size()));
        case ZIP_SOURCE_COMMIT_WRITE:
            return commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            discardTemp();
            return 0;
        case ZIP_SOURCE_REMOVE:
            if (::unlink(path_.constData()) != 0 && errno != ENOENT)
                return fail(ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    void closeRead() {
        if (readFd_ >= 0)
            ::close(readFd_);
        readFd_ = -1;
    }

    zip_int64_t read(char* out, zip_uint64_t len) {
        if (readFd_ < 0)
            return fail(ZIP_ER_INTERNAL);
        zip_uint64_t done = 0;
        while (done < len && readPos_ < readSize_) {
            if (readPos_ >= readBufStart_ && readPos_ < readBufStart_ + readBufLen_) {
                const size_t at = size_t(readPos_ - readBufStart_);
                const size_t n = size_t(qMin<zip_uint64_t>(len - done, readBufLen_ - at));
                std::memcpy(out + done, readBuf_.constData() + at, n);
                done += n;
                readPos_ += n;
                continue;
            }
            if (len - done >= ReadBufferSize) { // large reads go straight through
                const ssize_t n = ::pread(readFd_, out + done, len - done, off_t(readPos_));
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
            const ssize_t n = ::pread(readFd_, readBuf_.data(), ReadBufferSize, off_t(readPos_));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(ZIP_ER_READ, errno);
            if (n == 0)
                break;
            readBufStart_ = readPos_;
            readBufLen_ = size_t(n);
        }
        return zip_int64_t(done);
    }

    zip_int64_t beginWrite(zip_uint64_t keep) {
        discardTemp();
        struct stat sb;
        if (::stat(path_.constData(), &sb) == 0) {
            mode_ = sb.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode_ = 0666 & ~mask;
        }
        tempPath_ = path_ + ".XXXXXX";
        writeFd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
        if (writeFd_ < 0) {
            tempPath_.clear();
            return fail(ZIP_ER_TMPOPEN, errno);
        }
        writeBuf_.clear();
        writeBuf_.reserve(WriteBufferSize);
        writeBufStart_ = 0;
        writeSize_ = 0;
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
        const int src = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (src < 0)
            return fail(ZIP_ER_OPEN, errno);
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
                if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                    kernelCopy = false;
                    continue;
                }
            } else {
                buf.resize(qsizetype(qMin<size_t>(want, WriteBufferSize)));
                n = ::pread(src, buf.data(), size_t(buf.size()), in);
                if (n > 0) {
                    const ssize_t w = ::pwrite(writeFd_, buf.constData(), size_t(n), out);
                    if (w != n) {
                        const int e = w < 0 ? errno : ENOSPC;
                        ::close(src);
                        return fail(ZIP_ER_WRITE, e);
                    }
                    in += n;
                    out += n;
                }
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int e = n < 0 ? errno : EIO;
                ::close(src);
                return fail(n < 0 && e != EIO ? ZIP_ER_WRITE : ZIP_ER_READ, e);
            }
            if (progress_)
                progress_();
        }
        ::close(src);
        writeBufStart_ = keep;
        writeSize_ = keep;
        return 0;
    }

    zip_int64_t write(const char* in, zip_uint64_t len) {
        if (writeFd_ < 0)
            return fail(ZIP_ER_INTERNAL);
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
        writeSize_ = qMax(writeSize_, pos);
        return 0;
    }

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
        if (writeFd_ < 0)
            return fail(ZIP_ER_INTERNAL);
        zip_int64_t r = flush();
        if (r == 0 && ::ftruncate(writeFd_, off_t(writeSize_)) != 0)
            r = fail(ZIP_ER_WRITE, errno);
        if (r == 0 && ::fchmod(writeFd_, mode_) != 0)
            r = fail(ZIP_ER_WRITE, errno);
        if (r == 0 && ::fsync(writeFd_) != 0)
            r = fail(ZIP_ER_WRITE, errno);
        if (r == 0) {
            const int fd = writeFd_;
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
        tempPath_.clear();
        const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path_)).absolutePath());
        const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return 0;
    }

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

zip_t* openForWriting(const QString& path, bool create, const std::function<void()>& progress,
                      int* zipError) {
    zip_error_t error;
    zip_error_init(&error);
    auto* state = new SafeFileSource(path, progress);
    zip_source_t* src = zip_source_function_create(&SafeFileSource::callback, state, &error);
    if (!src) {
        delete state;
        *zipError = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(src, create ? ZIP_CREATE : 0, &error);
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
