#pragma once

#include <QString>

namespace zorlant {

// The program's settings. Each has a built-in default, which the user's configuration file
// (zorlant/zorlant.conf in the per-user configuration folder, section [General]) and then an
// environment variable override. Values are read afresh on every call so tests can set the
// environment per case.
class Settings {
public:
    enum class Key { ArchivePassword, WebSiteHost, MakerLine, MakerTelephone, MakerEmail };

    struct Declaration {
        Key key;
        const char* configName;  // key in the configuration file
        const char* environment; // environment variable
        const char* defaultValue;
        bool secret; // never printed, logged or shown
    };

    static QString value(Key key);
    static const Declaration& declaration(Key key);
    // The configuration file; the environment variable ZORLANT_CONFIG names another one (for tests).
    static QString configFilePath();

    static QString archivePassword() { return value(Key::ArchivePassword); }
    static QString webSiteHost() { return value(Key::WebSiteHost); }
    static QString makerLine() { return value(Key::MakerLine); }
    static QString makerTelephone() { return value(Key::MakerTelephone); }
    static QString makerEmail() { return value(Key::MakerEmail); }
};

} // namespace zorlant
