#include "zipmaster.h"

#include "zipfilesource.h"
#include "zipmaster_p.h"
#include "zipmessages.h"
#include "zipnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace archive {

namespace {

void onProgress(zip_t*, double, void* state) {
    static_cast<const ZipMaster::Impl*>(state)->step();
}

// The source of openForWriting writes the new archive beside the old one and moves it over the
// old one only when complete; a failed close leaves the old archive as it was.
bool commit(zip_t* za, const ZipMaster::Impl* d, QString& reason) {
    zip_register_progress_callback_with_state(za, 0.01, onProgress, nullptr, const_cast<ZipMaster::Impl*>(d));
    if (zip_close(za) == 0)
        return true;
    reason = QString::fromLocal8Bit(zip_strerror(za));
    zip_discard(za);
    return false;
}

// Writes the changes (za is closed or discarded either way) and reads the new directory; the
// error number, or 0.
int commitAndReread(zip_t*& za, ZipMaster::Impl* d) {
    QString reason;
    const bool written = commit(std::exchange(za, nullptr), d, reason);
    if (!written) {
        d->message(zipmsg::writeFailed(reason));
        return ZipMaster::WriteFailed;
    }
    d->readDirectory();
    return ZipMaster::NoError;
}

struct Opened {
    ArchiveLock lock; // held until the change is written and the directory read again
    zip_t* za = nullptr;
    ZipDirectoryReader::Result dir;
    int error = ZipMaster::NoError;
};

constexpr int LockPollMs = 20;

// Takes the archive's lock; while another process holds it, waits up to the component's lock wait,
// letting the window process its events.
int lockArchive(ZipMaster::Impl* d, ArchiveLock& lock) {
    int sys = 0;
    if (!lock.open(d->name, &sys)) {
        d->message(zipmsg::writeFailed(QString::fromLocal8Bit(std::strerror(sys))));
        return ZipMaster::WriteFailed;
    }
    if (lock.tryLock())
        return ZipMaster::NoError;
    d->waiting(true);
    auto done = qScopeGuard([d] { d->waiting(false); });
    QElapsedTimer clock;
    clock.start();
    while (!lock.tryLock() && clock.elapsed() < d->lockWaitMs) {
        d->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
    }
    done.dismiss();
    d->waiting(false);
    if (lock.locked())
        return ZipMaster::NoError;
    d->message(zipmsg::archiveInUse(d->name));
    return ZipMaster::ArchiveInUse;
}

// A file marked read-only stays as it is, although its folder would let a rename replace it; the
// write permission bits count even where the process could override them.
bool writable(const QString& path, int fd) {
    struct stat sb {};
    return ::fstat(fd, &sb) == 0 && (sb.st_mode & 0222) != 0 &&
           ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Under the archive's lock, reads the archive as it is now (it is what libzip's indices refer to)
// and opens that same file for changing. A missing archive is created only when `create` (an add);
// a delete refuses a multi-disk archive with its own message.
Opened openForChange(ZipMaster::Impl* d, bool create) {
    Opened o;
    if ((o.error = lockArchive(d, o.lock)))
        return o;
    removeStaleTemporaries(d->name);
    int fd = -1;
    auto closeFd = qScopeGuard([&fd] {
        if (fd >= 0)
            ::close(fd);
    });
    switch (openRegularFile(d->name, &fd)) {
    case FileOpen::Opened:
        if (!writable(d->name, fd)) {
            d->message(zipmsg::CannotOpen);
            o.error = ZipMaster::CannotOpen;
            return o;
        }
        o.dir = ZipDirectoryReader::read(fd, [d] { d->step(); });
        break;
    case FileOpen::Missing:
        o.dir = ZipDirectoryReader::Result{};
        break;
    case FileOpen::Unreadable:
        o.dir = ZipDirectoryReader::unreadable();
        break;
    case FileOpen::NotRegular:
        o.dir = ZipDirectoryReader::notZip();
        break;
    }
    using O = ZipDirectoryReader::Outcome;
    switch (o.dir.outcome) {
    case O::Missing:
        if (!create) {
            d->message(zipmsg::NoZipFile);
            o.error = ZipMaster::NoZipFile;
            return o;
        }
        break;
    case O::Unreadable:
        d->message(zipmsg::CannotOpen);
        o.error = ZipMaster::CannotOpen;
        return o;
    case O::NotZip:
        // Never replace a file that is no archive.
        d->message(zipmsg::NotValidZip);
        o.error = ZipMaster::NotAZip;
        return o;
    case O::Damaged:
        for (const QString& text : o.dir.messages)
            d->message(text);
        o.error = o.dir.outOfMemory ? ZipMaster::OutOfMemory : ZipMaster::DirectoryDamaged;
        return o;
    case O::Read:
        break; // its warnings were shown when the directory was read
    }
    if (o.dir.spanned && !create) {
        d->message(zipmsg::SpannedDelete);
        o.error = ZipMaster::SpannedArchive;
        return o;
    }
    int err = 0;
    o.za = openForWriting(
        std::exchange(fd, -1), d->name, [d] { d->step(); }, &err);
    if (!o.za) {
        d->message(zipmsg::archiveFailed(zipmsg::libzipText(err)));
        o.error = err == ZIP_ER_MEMORY ? ZipMaster::OutOfMemory : ZipMaster::CannotOpen;
        return o;
    }
    if (zip_get_num_entries(o.za, 0) != zip_int64_t(o.dir.records.size())) {
        zip_discard(o.za);
        o.za = nullptr;
        d->message(zipmsg::archiveFailed(zipmsg::libzipText(ZIP_ER_INCONS)));
        o.error = ZipMaster::DirectoryDamaged;
    }
    return o;
}

// A source that reads the file to add from the descriptor it was checked through.
zip_source_t* fileToAdd(zip_t* za, const QString& file) {
    int fd = -1;
    if (openRegularFile(file, &fd) != FileOpen::Opened)
        return nullptr;
    FILE* fp = ::fdopen(fd, "rb");
    if (!fp) {
        ::close(fd);
        return nullptr;
    }
    zip_source_t* src = zip_source_filep(za, fp, 0, -1);
    if (!src)
        std::fclose(fp);
    return src;
}

bool storedBySuffix(const QString& path, const QStringList& suffixes) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return false;
    for (const QString& s : suffixes) {
        QString bare = s;
        if (bare.startsWith(QLatin1Char('.')))
            bare.remove(0, 1);
        if (bare.compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

int ZipMaster::addFiles() {
    if (busy())
        return BusyRefused;
    BusyScope scope(d, Impl::Op::Add);
    if (d->name.isEmpty()) {
        d->message(zipmsg::NoZipFile);
        return NoZipFile;
    }
    if (d->specArgs.isEmpty()) {
        d->message(zipmsg::nothingToDo());
        return NothingToDo;
    }
    Opened o = openForChange(d, true);
    if (!o.za)
        return o.error;
    zip_t* za = o.za;
    auto discard = qScopeGuard([&za] {
        if (za)
            zip_discard(za);
    });
    const QStringList files = std::exchange(d->specArgs, {});

    QByteArray password;
    auto wipePassword = qScopeGuard([&password] { wipe(password); });
    if (d->options & AddEncrypt) {
        QList<QByteArray> encodings = passwordEncodings(d->password);
        password = encodings.value(0);
        for (qsizetype i = 1; i < encodings.size(); ++i)
            wipe(encodings[i]);
        if (password.isEmpty()) {
            const std::optional<QString> typed =
                d->prompter ? d->prompter->askPassword(zipmsg::PasswordTitle, zipmsg::PasswordPrompt)
                            : std::nullopt;
            if (!typed || typed->isEmpty())
                return Cancelled; // never store an entry unencrypted that was asked to be encrypted
            QList<QByteArray> typedEnc = passwordEncodings(*typed);
            password = typedEnc.value(0);
            for (qsizetype i = 1; i < typedEnc.size(); ++i)
                wipe(typedEnc[i]);
        }
    }

    // Names as the listing shows them, by libzip index; entries added here join the list.
    QList<QPair<QString, zip_int64_t>> names;
    for (const ZipDirEntry& e : std::as_const(o.dir.entries))
        names.append({e.fileName, e.index});

    for (const QString& file : files) {
        const QString entryName = QFileInfo(file).fileName();
        const QByteArray utf8 = entryName.toUtf8();
        zip_source_t* src = fileToAdd(za, file);
        if (!src) {
            d->message(zipmsg::fileToAddUnreadable(file));
            return FileUnreadable;
        }
        // Same name (as the lookup compares them): replace in place, so that the first match,
        // which extraction takes, is the new data. libzip's own lookup ignores the raw-name
        // flag, so names are compared here, by index.
        zip_int64_t index = -1;
        for (const auto& [name, idx] : std::as_const(names)) {
            if (ZipNameRule::sameName(name, entryName)) {
                index = idx;
                break;
            }
        }
        bool ok;
        if (index >= 0) {
            ok = zip_file_replace(za, zip_uint64_t(index), src, 0) == 0;
            if (!ok)
                zip_source_free(src);
            // Written again under the new name as UTF-8, so the listing reads it back exactly
            // (libzip keeps the host byte but writes its own version, which can change the code
            // page the old name is read in). When a later case variant holds exactly the new
            // name, the entry keeps its own name, written as UTF-8.
            if (ok && zip_file_rename(za, zip_uint64_t(index), utf8.constData(), ZIP_FL_ENC_UTF_8) != 0) {
                ok = zip_error_code_zip(zip_get_error(za)) == ZIP_ER_EXISTS;
                if (ok) {
                    zip_error_clear(za);
                    QString own;
                    for (const auto& [name, idx] : std::as_const(names))
                        if (idx == index)
                            own = name;
                    ok = zip_file_rename(za, zip_uint64_t(index), own.toUtf8().constData(),
                                         ZIP_FL_ENC_UTF_8) == 0;
                }
            }
        } else {
            index = zip_file_add(za, utf8.constData(), src, ZIP_FL_ENC_UTF_8);
            ok = index >= 0;
            if (!ok)
                zip_source_free(src);
            else
                names.append({entryName, index});
        }
        const bool stored = d->level == 0 || storedBySuffix(file, d->storeSuffixes);
        ok = ok && zip_set_file_compression(za, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                            stored ? 0 : zip_uint32_t(d->level)) == 0;
        // No modification time is set: libzip 1.7 then writes traditionally encrypted entries
        // that no reader opens.
        if (ok && (d->options & AddEncrypt))
            ok = zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.constData()) ==
                 0;
        if (!ok) {
            d->message(zipmsg::writeFailed(QString::fromLocal8Bit(zip_strerror(za))));
            return WriteFailed;
        }
    }

    if (const int error = commitAndReread(za, d))
        return error;
    return NoError;
}

int ZipMaster::deleteEntries() {
    if (busy())
        return BusyRefused;
    BusyScope scope(d, Impl::Op::Delete);
    if (d->name.isEmpty() || !QFileInfo::exists(d->name)) {
        d->message(zipmsg::NoZipFile);
        return NoZipFile;
    }
    Opened o = openForChange(d, false);
    if (!o.za)
        return o.error;
    zip_t* za = o.za;
    auto discard = qScopeGuard([&za] {
        if (za)
            zip_discard(za);
    });
    if (d->specArgs.isEmpty()) {
        d->message(zipmsg::nothingToDo());
        return NothingToDo;
    }
    const QStringList names = std::exchange(d->specArgs, {});
    QStringList notFound;
    int deleted = 0;
    for (const QString& name : names) {
        bool found = false;
        for (const ZipDirEntry& e : std::as_const(o.dir.entries)) {
            if (e.fileName == name) {
                if (zip_delete(za, zip_uint64_t(e.index)) == 0)
                    ++deleted;
                found = true;
            }
        }
        if (!found)
            notFound << name;
    }
    if (deleted == 0) {
        d->message(zipmsg::entryNotFound(notFound.join(QStringLiteral("\", \""))));
        return EntryNotFound;
    }
    if (const int error = commitAndReread(za, d))
        return error;
    if (!notFound.isEmpty()) {
        d->message(zipmsg::entryNotFound(notFound.join(QStringLiteral("\", \""))));
        return EntryNotFound;
    }
    return NoError;
}

} // namespace archive
