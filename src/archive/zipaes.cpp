/*
 * Reads one AES-encrypted zip entry into memory, leaving the decryption to libzip and doing the
 * inflating and size checks here. An entry has to pass readsAsAes first; openForAes then opens the
 * archive, and readAesEntry pulls decrypted blocks from it and copies or inflates them. For a
 * stored entry the archive is opened through PatchedView, which shows libzip a deflated label in
 * place of the stored one. The true method stays in the ZipRecord, and readAesEntry goes by that,
 * so the same record must be passed to each step.
 */
#include "zipaes.h"

#include "zipfilesource.h"
#include "zipmessages.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace archive {

namespace {

constexpr quint16 MethodStored = 0;
constexpr quint16 MethodDeflated = 8;
constexpr qint64 BlockSize = 64 * 1024;

// The archive file as libzip reads it, with the two bytes of one AES extra field's compression
// method replaced.
class PatchedView {
public:
    // Takes over the descriptor and closes it when destroyed. The method is kept low byte first,
    // as zip fields are: 8 becomes the bytes 08 00.
    PatchedView(int fd, qint64 size, qint64 patchAt, quint16 method)
        : fd_(fd), size_(size), patchAt_(patchAt) {
        patch_[0] = char(method & 0xff);
        patch_[1] = char(method >> 8);
        zip_error_init(&error_);
    }
    ~PatchedView() {
        ::close(fd_);
        zip_error_fini(&error_);
    }
    PatchedView(const PatchedView&) = delete;
    PatchedView& operator=(const PatchedView&) = delete;

    // libzip sends ZIP_SOURCE_FREE last, so the view deletes itself there; the result is taken
    // beforehand because the object is gone afterwards.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<PatchedView*>(state);
        const zip_int64_t r = self->call(data, len, cmd);
        if (cmd == ZIP_SOURCE_FREE)
            delete self;
        return r;
    }

private:
    int fd_;
    qint64 size_;
    qint64 patchAt_;
    char patch_[2];
    // Every read goes through pread at this offset, so the descriptor's own position, left at the
    // end by openForAes, does not matter.
    qint64 pos_ = 0;
    zip_error_t error_;

    zip_int64_t read(char* data, zip_uint64_t len) {
        // At most 1 MiB per call, and never past the size measured at opening; at the end this
        // gives 0, which libzip takes as end of file.
        const qint64 want = qMin<qint64>(qint64(qMin<zip_uint64_t>(len, zip_uint64_t(BlockSize * 16))),
                                         qMax<qint64>(0, size_ - pos_));
        ssize_t n;
        do
            n = ::pread(fd_, data, size_t(want), off_t(pos_));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            zip_error_set(&error_, ZIP_ER_READ, errno);
            return -1;
        }
        // Each patched byte is placed separately, since a read may begin or end between the two.
        // With patchAt_ 1000 and a read from 1001, the first byte falls at -1 and is skipped, the
        // second lands in data[0]. This must come before pos_ moves on.
        for (int i = 0; i < 2; ++i) {
            const qint64 at = patchAt_ + i - pos_;
            if (at >= 0 && at < n)
                data[at] = patch_[i];
        }
        pos_ += n;
        return n;
    }

    zip_int64_t call(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            pos_ = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), len);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = zip_uint64_t(size_);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to =
                zip_source_seek_compute_offset(zip_uint64_t(pos_), zip_uint64_t(size_), data, len, &error_);
            if (to < 0)
                return -1;
            pos_ = to;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return pos_;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// Inflates raw deflate data into a buffer of the declared size; output beyond it is an error.
class Inflater {
public:
    Inflater() {
        // Negative window bits select raw deflate, without the zlib header and checksum that zip
        // entries do not carry.
        if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&zs_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    enum class Fed { Ok, Bad, TooLong };

    // Consumes one block and appends at `produced`, which the caller carries from call to call.
    // Input after the end of the stream is ignored.
    Fed feed(const char* in, qint64 n, QByteArray& out, qint64& produced) {
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        zs_.avail_in = uInt(n);
        while (zs_.avail_in > 0 && !ended_) {
            // A full buffer does not mean the stream is over: its end marker may still be unread.
            // One spare byte lets inflate go on to it, and only if that byte gets filled is the
            // output too long. This also covers an entry declared as empty.
            char spare;
            const bool full = produced == out.size();
            zs_.next_out = reinterpret_cast<Bytef*>(full ? &spare : out.data() + produced);
            zs_.avail_out = full ? 1u : uInt(qMin<qint64>(out.size() - produced, 1 << 30));
            const uInt room = zs_.avail_out;
            const int rc = inflate(&zs_, Z_NO_FLUSH);
            if (rc == Z_MEM_ERROR)
                throw std::bad_alloc();
            if (full && zs_.avail_out == 0)
                return Fed::TooLong;
            produced += room - zs_.avail_out;
            if (rc == Z_STREAM_END)
                ended_ = true;
            else if (rc != Z_OK)
                return Fed::Bad;
        }
        return Fed::Ok;
    }
    bool ended() const { return ended_; }

private:
    z_stream zs_{};
    bool ended_ = false;
};

} // namespace

bool readsAsAes(const ZipRecord& rec) {
    // The offset is required because openForAes may patch there, and the two methods are the ones
    // readAesEntry can unpack.
    return rec.method == 99 && (rec.aesVersion == 1 || rec.aesVersion == 2) && rec.aesMethodAt >= 0 &&
           (rec.aesMethod == MethodStored || rec.aesMethod == MethodDeflated);
}

zip_t* openForAes(const QString& path, const ZipRecord& rec, int* zipError) {
    if (rec.aesMethod != MethodStored)
        return openForReading(path, zipError);
    const int fd = openArchiveForReading(path, zipError);
    if (fd < 0)
        return nullptr;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        ::close(fd);
        *zipError = ZIP_ER_READ;
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    auto fini = qScopeGuard([&error] { zip_error_fini(&error); });
    auto* view = new PatchedView(fd, qint64(size), rec.aesMethodAt, MethodDeflated);
    zip_source_t* src = zip_source_function_create(&PatchedView::callback, view, &error);
    if (!src) {
        // No source exists yet to own the view, so it is deleted here, which also closes the
        // descriptor.
        delete view;
        *zipError = zip_error_code_zip(&error);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za) {
        // A failed open leaves the source with the caller; freeing it reaches the callback, which
        // deletes the view. After success the archive owns both.
        zip_source_free(src);
        *zipError = zip_error_code_zip(&error);
    }
    return za;
}

ReadOutcome readAesEntry(zip_t* za, const ZipRecord& rec, const QByteArray& password,
                         const std::function<void()>& progress, QByteArray& out, QString& reason) {
    // ZIP_FL_COMPRESSED makes libzip decrypt without inflating, so the patched label never causes
    // a stored entry to be inflated.
    zip_file_t* zf =
        zip_fopen_index_encrypted(za, zip_uint64_t(rec.index), ZIP_FL_COMPRESSED, password.constData());
    if (!zf) {
        const int code = zip_error_code_zip(zip_get_error(za));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            return ReadOutcome::WrongPassword;
        reason = QString::fromLocal8Bit(zip_strerror(za));
        return ReadOutcome::Failed;
    }
    auto closeFile = qScopeGuard([zf] { zip_fclose(zf); });
    out = QByteArray(rec.uncompressedSize, Qt::Uninitialized);
    std::optional<Inflater> inflater;
    if (rec.aesMethod == MethodDeflated)
        inflater.emplace();
    QByteArray block(BlockSize, Qt::Uninitialized);
    qint64 produced = 0;
    Inflater::Fed fed = Inflater::Fed::Ok;
    // Read to the end whatever the data holds: only there does libzip check the authentication
    // code, which tells a wrong password from a damaged entry.
    for (;;) {
        const zip_int64_t n = zip_fread(zf, block.data(), zip_uint64_t(block.size()));
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(zf));
            // The password check at opening is only two bytes long, so a wrong password can slip
            // through it and show up here, when the authentication code does not match.
            if (code == ZIP_ER_CRC)
                return ReadOutcome::WrongPassword;
            reason = QString::fromLocal8Bit(zip_file_strerror(zf));
            return ReadOutcome::Failed;
        }
        if (n == 0)
            break;
        // After a failure neither branch runs, but the loop keeps reading so that a wrong password
        // is reported ahead of bad data.
        if (fed == Inflater::Fed::Ok && inflater) {
            fed = inflater->feed(block.constData(), n, out, produced);
        } else if (fed == Inflater::Fed::Ok) {
            if (produced + n > out.size()) {
                fed = Inflater::Fed::TooLong;
            } else {
                std::memcpy(out.data() + produced, block.constData(), size_t(n));
                produced += n;
            }
        }
        if (progress)
            progress();
    }
    // A stream that ran out of input before its end marker counts as damaged too, even if the byte
    // count happens to fit.
    if (fed == Inflater::Fed::Bad || (fed == Inflater::Fed::Ok && inflater && !inflater->ended())) {
        reason = zipmsg::libzipText(ZIP_ER_COMPRESSED_DATA);
        return ReadOutcome::Failed;
    }
    // More or fewer bytes than the directory declares.
    if (fed == Inflater::Fed::TooLong || produced != out.size()) {
        reason = zipmsg::libzipText(ZIP_ER_INCONS);
        return ReadOutcome::Failed;
    }
    // Version 1 entries carry a CRC of the plain data, which libzip does not compare when handing
    // out compressed data. Version 2 relies on the authentication code alone.
    if (rec.aesVersion == 1) {
        const uLong crc = crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData()),
                                  size_t(out.size()));
        if (quint32(crc) != rec.crc) {
            reason = zipmsg::libzipText(ZIP_ER_CRC);
            return ReadOutcome::Failed;
        }
    }
    return ReadOutcome::Ok;
}

} // namespace archive
