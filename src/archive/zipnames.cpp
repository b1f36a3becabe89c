#include "zipnames.h"

#include "turkishcase.h"

#include <zlib.h>

namespace archive {

namespace {

quint16 le16(const char* p) {
    return quint16(quint8(p[0]) | quint16(quint8(p[1])) << 8);
}

bool hasHighBytes(const QByteArray& raw) {
    for (const char c : raw) {
        if (quint8(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

ZipNameRule::ZipNameRule()
    : oem_("IBM857", QStringConverter::Flag::Stateless),
      ansi_("windows-1254", QStringConverter::Flag::Stateless),
      utf8_(QStringConverter::Utf8, QStringConverter::Flag::Stateless) {}

std::optional<QString> ZipNameRule::strictUtf8(QByteArrayView bytes) {
    utf8_.resetState();
    QString s = utf8_.decode(bytes);
    if (utf8_.hasError())
        return std::nullopt;
    return s;
}

// The field holds a version (1), the CRC-32 of the stored name it was made for, and the name in
// UTF-8. A tool that renamed the entry without knowing the field leaves a CRC that no longer
// matches: the stored name wins then.
std::optional<QString> ZipNameRule::unicodePath(const QByteArray& raw, QByteArrayView field) {
    if (field.size() < 5 || quint8(field[0]) != 1)
        return std::nullopt;
    const quint32 stored = quint32(le16(field.data() + 1)) | quint32(le16(field.data() + 3)) << 16;
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()));
    if (stored != quint32(crc))
        return std::nullopt;
    return strictUtf8(field.sliced(5));
}

bool ZipNameRule::isOemHost(quint16 versionMadeBy) {
    const int host = versionMadeBy >> 8;
    const int version = versionMadeBy & 0xff;
    return host == 0 || host == 6 || (host == 11 && version == 50);
}

QString ZipNameRule::decode(const QByteArray& raw, quint16 generalFlags, quint16 versionMadeBy,
                            QByteArrayView unicodePathField) {
    QString name;
    std::optional<QString> found;
    if (generalFlags & Utf8Flag)
        name = QString::fromUtf8(raw);
    else if ((found = unicodePath(raw, unicodePathField)))
        name = *found;
    else if (isOemHost(versionMadeBy))
        name = oem_.decode(raw);
    else if (hasHighBytes(raw) && (found = strictUtf8(raw)))
        name = *found;
    else
        name = ansi_.decode(raw);
    // Both code pages are single-byte and UTF-8 never uses 0x2F inside a character, so a 0x2F
    // byte is always a slash.
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return name;
}

QString ZipNameRule::foldCase(const QString& name) {
    return zorlant::TurkishCase::fold(name);
}

bool ZipNameRule::sameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    return foldCase(a) == foldCase(b);
}

} // namespace archive
