/*
 * Looks a setting up through one table whose rows tie a key to its names and built-in text. The
 * value lookup finds the row, then tries the environment, the configuration file and the built-in
 * text, stopping at the first that is present.
 */
#include "settings.h"

#include <QSettings>
#include <QStandardPaths>

#include <array>

namespace zorlant {

namespace {

// Every setting, declared once.
const std::array<Settings::Declaration, 5> kDeclarations{{
    {Settings::Key::ArchivePassword, "ArchivePassword", "ZORLANT_ARCHIVE_PASSWORD", "velkur2004", true},
    {Settings::Key::WebSiteHost, "WebSiteHost", "ZORLANT_WEB_SITE_HOST", "www.velkur.com.tr", false},
    {Settings::Key::MakerLine, "MakerLine", "ZORLANT_MAKER_LINE", "Velkur Yayıncılık © 2004", false},
    {Settings::Key::MakerTelephone, "MakerTelephone", "ZORLANT_MAKER_TELEPHONE", "(0312) 555 01 02", false},
    {Settings::Key::MakerEmail, "MakerEmail", "ZORLANT_MAKER_EMAIL", "bilgi@velkur.com.tr", false},
}};

} // namespace

// Rows are matched by key, so their order need not follow the enum.
const Settings::Declaration& Settings::declaration(Key key) {
    for (const auto& d : kDeclarations)
        if (d.key == key)
            return d;
    return kDeclarations.front();
}

QString Settings::configFilePath() {
    const QString overridden = qEnvironmentVariable("ZORLANT_CONFIG");
    // An empty override counts as none.
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zorlant/zorlant.conf");
}

QString Settings::value(Key key) {
    const Declaration& d = declaration(key);
    // Tests for presence, not content: a variable set to empty text still wins over the file.
    if (qEnvironmentVariableIsSet(d.environment))
        return qEnvironmentVariable(d.environment);
    QSettings file(configFilePath(), QSettings::IniFormat);
    const QVariant stored = file.value(QString::fromLatin1(d.configName));
    if (stored.isValid())
        return stored.toString();
    // The built-in texts hold non-ASCII letters, hence UTF-8.
    return QString::fromUtf8(d.defaultValue);
}

} // namespace zorlant
