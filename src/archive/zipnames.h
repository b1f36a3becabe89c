#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace archive {

// How a stored entry name becomes the name the listing shows, and how names are compared.
// A name flagged as UTF-8 (general purpose bit 11) is UTF-8. Otherwise names made on hosts that
// store OEM names (MS-DOS/FAT 0, OS/2 HPFS 6, and NTFS 11 with version 5.0) are code page 857;
// all other hosts' names are taken as the Turkish ANSI code page 1254. Every "/" then becomes "\".
class ZipNameRule {
public:
    static constexpr quint16 Utf8Flag = 0x0800;

    ZipNameRule();

    // versionMadeBy is the central directory's field: high byte the host, low byte the version.
    QString decode(const QByteArray& raw, quint16 generalFlags, quint16 versionMadeBy);

    static bool isOemHost(quint16 versionMadeBy);

    // Equal ignoring case, with the Turkish pairs I/ı and İ/i.
    static bool sameName(const QString& a, const QString& b);
    static QString foldCase(const QString& name);

private:
    QStringDecoder oem_;
    QStringDecoder ansi_;
};

} // namespace archive
