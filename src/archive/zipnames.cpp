#include "zipnames.h"

#include "turkishcase.h"

namespace archive {

ZipNameRule::ZipNameRule()
    : oem_("IBM857", QStringConverter::Flag::Stateless),
      ansi_("windows-1254", QStringConverter::Flag::Stateless) {}

bool ZipNameRule::isOemHost(quint16 versionMadeBy) {
    const int host = versionMadeBy >> 8;
    const int version = versionMadeBy & 0xff;
    return host == 0 || host == 6 || (host == 11 && version == 50);
}

QString ZipNameRule::decode(const QByteArray& raw, quint16 generalFlags, quint16 versionMadeBy) {
    QString name;
    if (generalFlags & Utf8Flag)
        name = QString::fromUtf8(raw);
    else if (isOemHost(versionMadeBy))
        name = oem_.decode(raw);
    else
        name = ansi_.decode(raw);
    // Both code pages are single-byte, so a 0x2F byte is always a slash.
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
