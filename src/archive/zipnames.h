#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace archive {

// How a stored entry name becomes the name the listing shows, and how names are compared.
// A name flagged as UTF-8 (general purpose bit 11) is UTF-8. Otherwise an Info-ZIP Unicode Path
// extra field (0x7075) whose CRC-32 matches the stored name gives the name. Otherwise names made
// on hosts that store OEM names (MS-DOS/FAT 0, OS/2 HPFS 6, and NTFS 11 with version 5.0) are
// code page 857; on all other hosts a name that is valid UTF-8 and not plain ASCII is UTF-8 (as
// zip tools on Linux write it; Turkish text in code page 1254 is in practice never valid UTF-8),
// and the rest is the Turkish ANSI code page 1254. Every "/" then becomes "\".
class ZipNameRule {
public:
    static constexpr quint16 Utf8Flag = 0x0800;
    static constexpr quint16 UnicodePathField = 0x7075;

    ZipNameRule();

    // versionMadeBy is the central directory's field: high byte the host, low byte the version;
    // unicodePathField is the body of the record's Unicode Path extra field, empty without one.
    QString decode(const QByteArray& raw, quint16 generalFlags, quint16 versionMadeBy,
                   QByteArrayView unicodePathField = {});

    static bool isOemHost(quint16 versionMadeBy);

    // Equal ignoring case, with the Turkish pairs I/ı and İ/i.
    static bool sameName(const QString& a, const QString& b);
    static QString foldCase(const QString& name);

private:
    std::optional<QString> strictUtf8(QByteArrayView bytes);
    std::optional<QString> unicodePath(const QByteArray& raw, QByteArrayView field);

    QStringDecoder oem_;
    QStringDecoder ansi_;
    QStringDecoder utf8_;
};

} // namespace archive
