/*
 * Builds the message texts that carry a name or a reason, and turns libzip error codes into words
 * for them.
 */
#include "zipmessages.h"

#include <zip.h>

namespace archive::zipmsg {

QString nothingToDo() {
    return QStringLiteral("Nothing to do: no file names were given");
}

QString fileToAddUnreadable(const QString& path) {
    return QStringLiteral("The file to add could not be read: \"%1\"").arg(path);
}

QString entryNotFound(const QString& name) {
    return QStringLiteral("No entry named \"%1\" was found in the archive").arg(name);
}

// Both values go into one arg call, so a "%2" inside an entry name is not replaced by the reason.
QString extractFailed(const QString& name, const QString& reason) {
    return QStringLiteral("The entry \"%1\" could not be extracted: %2").arg(name, reason);
}

QString writeFailed(const QString& reason) {
    return QStringLiteral("The archive could not be written; it was left as it was: %1").arg(reason);
}

QString archiveFailed(const QString& reason) {
    return QStringLiteral("The archive could not be opened for changing: %1").arg(reason);
}

QString archiveInUse(const QString& archive) {
    return QStringLiteral("The archive \"%1\" is being changed by another window; it was left as it was. "
                          "Try again in a moment.")
        .arg(archive);
}

QString libzipText(int zipError, int systemError) {
    zip_error_t e;
    zip_error_init_with_code(&e, zipError);
    // Set after the init, which may fill sys_err from the current errno; zero keeps what the init
    // chose.
    if (systemError != 0)
        e.sys_err = systemError;
    // The text belongs to e, so it is copied into a QString before zip_error_fini frees it.
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

} // namespace archive::zipmsg
