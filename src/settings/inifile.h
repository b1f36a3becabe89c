#pragma once

#include <QByteArray>
#include <QString>

namespace zorlant {

// An INI-format file read and written one value at a time, the way the classic private-profile
// functions do it: a missing file, section or key reads as the default, blanks around a value are
// removed, names match regardless of case, and a write changes that one value and nothing else in
// the file (other sections, keys, comments, blank lines and line endings stay as they were).
// Creating the object touches no file; every call reads the file afresh.
class IniFile {
public:
    explicit IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    // The read's buffer holds 2048 characters: a longer value reads as its first 2047.
    static constexpr int MaxValueLength = 2047;
    // A counter file is a few lines; a larger file, or one that is not a regular file (a FIFO, a
    // device), is not read: it reads as missing, and a write to it fails and leaves it as it is.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    const QString& fileName() const { return m_fileName; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Creates the file and the section when they are missing. The new content goes to a temporary
    // file beside the old one and is renamed over it, so a crash leaves either the old or the new
    // file, never half of one. Raises Failure("Unable to write to <file name>") when it cannot.
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QString m_fileName;
};

} // namespace zorlant
