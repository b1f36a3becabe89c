/*
 * Parses a zip file's end record and central directory with plain positioned reads, without
 * libzip. The path overload opens the file and hands its descriptor to the other overload, which
 * finds the end record, takes zip64 values where they are needed, checks the directory's bounds,
 * loads it whole and walks it record by record. A record becomes a ZipRecord and, unless its
 * decoded name ends in a backslash, also a listing entry with the same index. Failures after the
 * end record is found go through damaged(), which empties both lists, so a partial directory is
 * not handed out.
 */
#include "zipdirectory.h"

#include "zipfilesource.h"
#include "zipmessages.h"
#include "zipnames.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

constexpr qint64 EndRecordSize = 22;
constexpr qint64 MaxCommentSize = 0xffff;
constexpr qint64 CentralHeaderSize = 46;

// Going through quint8 matters where plain char is signed: a byte 0xff would otherwise widen to -1
// and set the high bits as well. The bytes 34 12 (hex) give 0x1234.
quint16 le16(const char* p) {
    return quint16(quint8(p[0]) | quint16(quint8(p[1])) << 8);
}
quint32 le32(const char* p) {
    return quint32(le16(p)) | quint32(le16(p + 2)) << 16;
}
quint64 le64(const char* p) {
    return quint64(le32(p)) | quint64(le32(p + 4)) << 32;
}

// Delivers exactly len bytes or fails; a file that ends early is a failure too. On failure out may
// hold uninitialized bytes and must not be used. pread leaves the descriptor's own offset where it
// was.
bool readAt(int fd, qint64 pos, qint64 len, QByteArray& out) {
    out = QByteArray(len, Qt::Uninitialized);
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(len - done), off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The body of the first extra field with the given id, or -1; *size gets its size.
int findExtraField(const char* extra, int len, quint16 wanted, int* size) {
    int pos = 0;
    // An id and a size take four bytes, so one to three stray bytes at the end are ignored.
    while (pos + 4 <= len) {
        const quint16 id = le16(extra + pos);
        *size = le16(extra + pos + 2);
        const int body = pos + 4;
        // A field that claims to run past the block ends the search even if its id matches, so a
        // body we return lies wholly inside the block. With len 12 and a first field of size 9, 4
        // + 9 is 13 and the result is -1.
        if (body + *size > len)
            return -1;
        if (id == wanted)
            return body;
        pos = body + *size;
    }
    return -1;
}

// Sizes that do not fit 32 bits stand in the zip64 extra field (id 1), in a fixed order.
void applyZip64Extra(const char* extra, int len, ZipRecord& r, quint32 rawUncompressed,
                     quint32 rawCompressed) {
    int size = 0;
    const int body = findExtraField(extra, len, 0x0001, &size);
    if (body < 0)
        return;
    int at = body;
    // Only sizes saturated in the header are present in the field, so "at" moves on only after one
    // was taken. If the compressed size alone is 0xffffffff, its value stands at the very start of
    // the body.
    if (rawUncompressed == 0xffffffffu && at + 8 <= body + size) {
        // Clearing the top bit keeps the signed size from turning negative.
        r.uncompressedSize = qint64(le64(extra + at) & 0x7fffffffffffffffULL);
        at += 8;
    }
    if (rawCompressed == 0xffffffffu && at + 8 <= body + size)
        r.compressedSize = qint64(le64(extra + at) & 0x7fffffffffffffffULL);
}

// The WinZip AES extra field (id 0x9901): vendor version, "AE", key strength, real method.
void applyAesExtra(const char* extra, int len, qint64 extraAt, ZipRecord& r) {
    int size = 0;
    const int body = findExtraField(extra, len, 0x9901, &size);
    // The method occupies bytes 5 and 6 of the body, hence at least 7. A shorter field leaves the
    // record's defaults, version 0 and position -1.
    if (body < 0 || size < 7)
        return;
    r.aesVersion = le16(extra + body);
    r.aesMethod = le16(extra + body + 5);
    // An absolute file position. With the directory at 1000, a first record with a 5-byte name has
    // its extra block at 1000 + 46 + 5 = 1051; if the AES field comes first, body is 4 and the
    // method stands at 1060.
    r.aesMethodAt = extraAt + body + 5;
}

// Takes the result as filled so far, so earlier warnings and the spanned and outOfMemory flags
// survive, with the new text last.
ZipDirectoryReader::Result damaged(ZipDirectoryReader::Result r, const QString& text) {
    r.outcome = ZipDirectoryReader::Outcome::Damaged;
    r.messages << text;
    r.entries.clear();
    r.records.clear();
    return r;
}

} // namespace

ZipDirectoryReader::Result ZipDirectoryReader::read(const QString& path,
                                                    const std::function<void()>& progress) {
    int fd = -1;
    switch (openRegularFile(path, &fd)) {
    case FileOpen::Opened:
        break;
    case FileOpen::Missing:
        // A default Result already says Missing, and it carries no message.
        return Result{};
    case FileOpen::Unreadable:
        return unreadable();
    case FileOpen::NotRegular:
        return notZip();
    }
    Result r = read(fd, progress);
    ::close(fd);
    return r;
}

ZipDirectoryReader::Result ZipDirectoryReader::unreadable() {
    Result r;
    r.outcome = Outcome::Unreadable;
    r.messages << zipmsg::CannotOpen << zipmsg::NotValidZip;
    return r;
}

ZipDirectoryReader::Result ZipDirectoryReader::notZip() {
    Result r;
    r.outcome = Outcome::NotZip;
    r.messages << zipmsg::NotValidZip;
    return r;
}

ZipDirectoryReader::Result ZipDirectoryReader::read(int f, const std::function<void()>& progress) {
    Result r;
    struct stat sb {};
    if (::fstat(f, &sb) != 0)
        return unreadable();
    const qint64 size = sb.st_size;
    // This also keeps the start of the backward search below from being negative.
    if (size < EndRecordSize) {
        r.outcome = Outcome::NotZip;
        r.messages << zipmsg::NotValidZip;
        return r;
    }

    // The end record lies within the last 22 + 65,535 bytes; take the last signature whose
    // comment fits in the file.
    const qint64 tailLen = qMin(size, EndRecordSize + MaxCommentSize);
    const qint64 tailPos = size - tailLen;
    QByteArray tail;
    if (!readAt(f, tailPos, tailLen, tail)) {
        r.outcome = Outcome::Unreadable;
        r.messages << zipmsg::CannotOpen << zipmsg::NotValidZip;
        return r;
    }
    qint64 eocd = -1;
    for (qint64 i = tailLen - EndRecordSize; i >= 0; --i) {
        const char* p = tail.constData() + i;
        // Starting 22 bytes before the end keeps the comment length at p + 20 inside the tail.
        // Bytes after the comment are tolerated: in a 1,000-byte file, a record at 900 with a
        // 10-byte comment ends at 932 and is accepted, and the 68 bytes left over cause the
        // warning further down.
        if (p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6 &&
            i + EndRecordSize + le16(p + 20) <= tailLen) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) {
        r.outcome = Outcome::NotZip;
        r.messages << zipmsg::NotValidZip;
        return r;
    }
    const char* e = tail.constData() + eocd;
    const qint64 eocdPos = tailPos + eocd;
    r.spanned = le16(e + 4) != 0 || le16(e + 6) != 0;
    quint64 total = le16(e + 10);
    quint64 cdSize = le32(e + 12);
    quint64 cdOffset = le32(e + 16);
    if (eocdPos + EndRecordSize + le16(e + 20) < size)
        r.messages << zipmsg::GarbageAtEnd;

    qint64 cdEnd = eocdPos; // where the central directory should end
    // A saturated field means the real value is in the zip64 record. Without a locator the plain
    // values stand, since 65,535 can also be a true count.
    if (total == 0xffff || cdSize == 0xffffffffu || cdOffset == 0xffffffffu) {
        QByteArray loc;
        // The zip64 locator is 20 bytes long and stands directly before the end record.
        if (eocdPos >= 20 && readAt(f, eocdPos - 20, 20, loc) && le32(loc.constData()) == 0x07064b50u) {
            const quint64 z64Pos = le64(loc.constData() + 8);
            QByteArray z64;
            // Compared unsigned before the cast, so a huge position cannot become a negative
            // offset.
            if (z64Pos > quint64(size) || !readAt(f, qint64(z64Pos), 56, z64))
                return damaged(r, zipmsg::SeekError);
            if (le32(z64.constData()) != 0x06064b50u)
                return damaged(r, zipmsg::WrongCentralSignature);
            r.spanned = r.spanned || le32(z64.constData() + 16) != 0 || le32(z64.constData() + 20) != 0;
            total = le64(z64.constData() + 32);
            cdSize = le64(z64.constData() + 40);
            cdOffset = le64(z64.constData() + 48);
            // The directory must now end before the zip64 record, which itself precedes the end
            // record.
            cdEnd = qint64(z64Pos);
        }
    }
    // Each value is held to the file size before the two are added, so the sum cannot wrap: an
    // offset of 2^64 - 1 plus a size of 2 would otherwise come out as 1 and pass.
    if (cdOffset > quint64(size) || cdSize > quint64(size) || cdOffset + cdSize > quint64(cdEnd))
        return damaged(r, zipmsg::SeekError);
    if (qint64(cdSize) > MaxDirectoryBytes || total > quint64(MaxEntries)) {
        r.outOfMemory = true;
        return damaged(r, zipmsg::NoMemory);
    }
    QByteArray cd;
    if (!readAt(f, qint64(cdOffset), qint64(cdSize), cd))
        return damaged(r, zipmsg::CentralHeaderRead);

    ZipNameRule names;
    const char* base = cd.constData();
    const qint64 len = cd.size();
    qint64 pos = 0;
    int index = 0;
    // The count is only a claim, so the reservation is capped by how many 46-byte headers fit: a
    // 460-byte directory reserves 10 at most.
    r.records.reserve(int(qMin<quint64>(total, quint64(len / CentralHeaderSize))));
    while (pos < len) {
        if (pos + CentralHeaderSize > len)
            return damaged(r, zipmsg::CentralHeaderRead);
        const char* h = base + pos;
        if (le32(h) != 0x02014b50u)
            return damaged(r, zipmsg::WrongCentralSignature);
        // The claimed total can be lower than the real number of records, so the walk needs a
        // limit of its own.
        if (index >= MaxEntries) {
            r.outOfMemory = true;
            return damaged(r, zipmsg::NoMemory);
        }
        const quint16 nameLen = le16(h + 28);
        const quint16 extraLen = le16(h + 30);
        const quint16 commentLen = le16(h + 32);
        const qint64 namePos = pos + CentralHeaderSize;
        // The order of the three checks picks the message for the first part that runs over. With
        // len 100, pos 0, a 40-byte name and 20 bytes of extra data, 86 fits but 106 does not, so
        // the header message is given.
        if (namePos + nameLen > len)
            return damaged(r, zipmsg::CentralNameRead);
        if (namePos + nameLen + extraLen > len)
            return damaged(r, zipmsg::CentralHeaderRead);
        if (namePos + nameLen + extraLen + commentLen > len)
            return damaged(r, zipmsg::CommentRead);

        ZipRecord rec;
        rec.index = index;
        rec.versionMadeBy = le16(h + 4);
        rec.generalFlags = le16(h + 8);
        rec.method = le16(h + 10);
        rec.crc = le32(h + 16);
        const quint32 rawCompressed = le32(h + 20);
        const quint32 rawUncompressed = le32(h + 24);
        rec.compressedSize = rawCompressed;
        rec.uncompressedSize = rawUncompressed;
        rec.rawName = QByteArray(base + namePos, nameLen);
        applyZip64Extra(base + namePos + nameLen, extraLen, rec, rawUncompressed, rawCompressed);
        if (rec.method == 99)
            applyAesExtra(base + namePos + nameLen, extraLen, qint64(cdOffset) + namePos + nameLen, rec);

        int unicodeSize = 0;
        const int unicodeAt =
            findExtraField(base + namePos + nameLen, extraLen, ZipNameRule::UnicodePathField, &unicodeSize);
        const QByteArrayView unicodePath =
            unicodeAt < 0 ? QByteArrayView()
                          : QByteArrayView(base + namePos + nameLen + unicodeAt, unicodeSize);
        const QString name = names.decode(rec.rawName, rec.generalFlags, rec.versionMadeBy, unicodePath);
        // Folders get a record but no entry, so positions in the two lists drift apart and
        // entry.index is the way back: for a folder followed by two files, the entries carry
        // indexes 1 and 2.
        if (!name.endsWith(QLatin1Char('\\'))) {
            ZipDirEntry entry;
            entry.fileName = name;
            entry.uncompressedSize = rec.uncompressedSize;
            entry.compressedSize = rec.compressedSize;
            entry.encrypted = rec.generalFlags & 0x1;
            entry.index = index;
            r.entries.append(entry);
        }
        r.records.append(rec);
        pos = namePos + nameLen + extraLen + commentLen;
        ++index;
        if (progress)
            progress();
    }
    // Fewer or more records than the end record counts (or a count that wrapped past 65,535):
    // the listing shows what is there.
    if (quint64(index) != total && !(total == (quint64(index) & 0xffff)))
        r.messages << zipmsg::StructureError;
    // The checks in the loop never let pos pass len, so the last record ends exactly where the
    // directory does.
    r.outcome = Outcome::Read;
    return r;
}

} // namespace archive
