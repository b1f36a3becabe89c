#pragma once

#include <QString>

// The component's own message texts (English, shown in its own box) and how libzip's errors
// are put into words.
namespace archive::zipmsg {

inline const QString NoZipFile = QStringLiteral("Error - no zip file specified!");
inline const QString CannotOpen = QStringLiteral("Zip file could not be opened");
inline const QString NotValidZip = QStringLiteral("This archive is not a valid Zip archive");
inline const QString StructureError = QStringLiteral("Warning - Error in zip structure!");
inline const QString GarbageAtEnd = QStringLiteral("Warning - Garbage at the end of the zipfile!");
inline const QString SeekError = QStringLiteral("Seek error reading Zip archive!");
inline const QString CentralHeaderRead = QStringLiteral("Error while reading a central header");
inline const QString WrongCentralSignature = QStringLiteral("A central header signature is wrong");
inline const QString CentralNameRead = QStringLiteral("Error while reading a central file name");
inline const QString CommentRead = QStringLiteral("Error while reading a file comment");
inline const QString NoMemory = QStringLiteral("Requested memory not available");
inline const QString SpannedDelete =
    QStringLiteral("Delete Files from archive is not implemented for a spanned zip file");
inline const QString PasswordTitle = QStringLiteral("Password");
inline const QString PasswordPrompt = QStringLiteral("Enter Password ");

// Failures the original's outside library reported only as a number; here they get a text.
QString nothingToDo();
QString fileToAddUnreadable(const QString& path);
QString entryNotFound(const QString& name);
QString extractFailed(const QString& name, const QString& reason);
QString writeFailed(const QString& reason);
QString archiveFailed(const QString& reason);
QString archiveInUse(const QString& archive);

// libzip's text for an error code (and the system error it carries).
QString libzipText(int zipError, int systemError = 0);

} // namespace archive::zipmsg
