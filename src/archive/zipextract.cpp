#include "zipmaster.h"

#include "zipaes.h"
#include "zipfilesource.h"
#include "zipmaster_p.h"
#include "zipmessages.h"
#include "zipnames.h"

#include <QFile>
#include <QScopeGuard>

#include <new>

#include <zip.h>

namespace archive {

namespace {

// The largest entry we hold in memory; an entry claiming more is refused.
constexpr qint64 MaxEntryBytes = 256LL * 1024 * 1024;
constexpr qint64 BlockSize = 64 * 1024;

// Reads the whole entry, up to the end of its data, so that libzip checks the CRC (and, for AES
// entries neither stored nor deflated, the authentication code). With a password, damaged data
// means the password was wrong: a wrong password passes the one-byte check of traditional
// encryption about 2 times in 256.
ReadOutcome readEntry(zip_t* za, zip_uint64_t index, const QByteArray* password, qint64 expected,
                      const ZipMaster::Impl* d, QByteArray& out, QString& reason) {
    zip_file_t* zf = password ? zip_fopen_index_encrypted(za, index, 0, password->constData())
                              : zip_fopen_index(za, index, 0);
    if (!zf) {
        const int code = zip_error_code_zip(zip_get_error(za));
        if (password && (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD))
            return ReadOutcome::WrongPassword;
        reason = QString::fromLocal8Bit(zip_strerror(za));
        return ReadOutcome::Failed;
    }
    auto closeFile = qScopeGuard([zf] { zip_fclose(zf); });
    out = QByteArray(expected, Qt::Uninitialized);
    qint64 got = 0;
    char extra = 0;
    for (;;) {
        const qint64 want = qMin(BlockSize, expected - got);
        // Past the expected size we ask for one byte more: the read must report the end.
        const zip_int64_t n =
            want > 0 ? zip_fread(zf, out.data() + got, zip_uint64_t(want)) : zip_fread(zf, &extra, 1);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(zf));
            if (password && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA))
                return ReadOutcome::WrongPassword;
            reason = QString::fromLocal8Bit(zip_file_strerror(zf));
            return ReadOutcome::Failed;
        }
        if (n == 0) {
            if (got == expected)
                return ReadOutcome::Ok;
            break;
        }
        if (want == 0)
            break; // more data than the directory says
        got += n;
        d->step();
    }
    if (password)
        return ReadOutcome::WrongPassword;
    reason = zipmsg::libzipText(ZIP_ER_INCONS);
    return ReadOutcome::Failed;
}

// What a failed open of an archive that we could list means to the user.
QString openFailureText(int code, const QString& entryName) {
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return zipmsg::CannotOpen;
    case ZIP_ER_NOZIP:
        return zipmsg::NotValidZip;
    case ZIP_ER_MEMORY:
        return zipmsg::NoMemory;
    default:
        return zipmsg::extractFailed(entryName, zipmsg::libzipText(code));
    }
}

} // namespace

ZipStream* ZipMaster::extractEntryToStream(const QString& entryName) {
    if (busy())
        return nullptr;
    BusyScope scope(d, Impl::Op::Extract);
    if (d->name.isEmpty()) {
        d->message(zipmsg::NoZipFile);
        return nullptr;
    }
    if (d->entries.isEmpty()) {
        const bool shown = d->readDirectory();
        if (d->entries.isEmpty()) {
            if (!shown)
                d->message(zipmsg::CannotOpen);
            return nullptr;
        }
    }
    const ZipDirEntry* entry = nullptr;
    for (const ZipDirEntry& e : std::as_const(d->entries)) {
        if (ZipNameRule::sameName(e.fileName, entryName)) {
            entry = &e;
            break;
        }
    }
    if (!entry || entryName.isEmpty())
        return nullptr;
    const ZipRecord rec = d->records.value(entry->index);
    const QString shownName = entry->fileName;
    if (rec.uncompressedSize > MaxEntryBytes) {
        d->message(zipmsg::NoMemory);
        return nullptr;
    }

    const bool aes = readsAsAes(rec);
    int err = 0;
    zip_t* za = aes ? openForAes(d->name, rec, &err) : openForReading(d->name, &err);
    if (!za) {
        d->message(openFailureText(err, shownName));
        return nullptr;
    }
    auto discard = qScopeGuard([za] { zip_discard(za); });
    // Our listing and libzip must mean the same record by the same index.
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(rec.index), 0, &st) != 0 || st.crc != rec.crc ||
        st.comp_size != zip_uint64_t(rec.compressedSize)) {
        d->message(zipmsg::extractFailed(shownName, zipmsg::libzipText(ZIP_ER_INCONS)));
        return nullptr;
    }

    QByteArray data;
    QString reason;
    const auto step = [this] {
        d->step();
    };
    const auto readWith = [&](const QByteArray& pw) {
        if (aes)
            return readAesEntry(za, rec, pw, step, data, reason);
        return readEntry(za, zip_uint64_t(rec.index), &pw, rec.uncompressedSize, d, data, reason);
    };
    try {
        ReadOutcome outcome = ReadOutcome::WrongPassword;
        if (!(rec.generalFlags & 0x1)) {
            outcome = readEntry(za, zip_uint64_t(rec.index), nullptr, rec.uncompressedSize, d, data, reason);
        } else {
            QList<QByteArray> tries = passwordEncodings(d->password);
            auto wipeTries = qScopeGuard([&tries] {
                for (QByteArray& t : tries)
                    wipe(t);
            });
            for (const QByteArray& pw : std::as_const(tries)) {
                if (pw.isEmpty())
                    continue;
                outcome = readWith(pw);
                if (outcome != ReadOutcome::WrongPassword)
                    break;
            }
            if (outcome == ReadOutcome::WrongPassword) {
                // The set password does not open the entry: ask once, as the component's own box.
                const std::optional<QString> typed =
                    d->prompter ? d->prompter->askPassword(zipmsg::PasswordTitle, zipmsg::PasswordPrompt)
                                : std::nullopt;
                if (!typed)
                    return nullptr;
                QList<QByteArray> more = passwordEncodings(*typed);
                for (QByteArray& pw : more) {
                    if (outcome == ReadOutcome::WrongPassword && !pw.isEmpty())
                        outcome = readWith(pw);
                    wipe(pw);
                }
            }
        }
        if (outcome == ReadOutcome::WrongPassword)
            return nullptr; // never show what a wrong password decrypted
        if (outcome == ReadOutcome::Failed) {
            d->message(zipmsg::extractFailed(shownName, reason));
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        d->message(zipmsg::NoMemory);
        return nullptr;
    }

    d->stream.close();
    d->stream.setData(data);
    d->stream.open(QIODevice::ReadOnly);
    return &d->stream;
}

} // namespace archive
