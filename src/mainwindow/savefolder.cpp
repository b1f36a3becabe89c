/*
 * Keeps one folder per save locked through an open descriptor and clears away what dead saves
 * left. The constructor sweeps the temporary folder first, then locks its own folder; the
 * destructor closes the descriptor, which drops the lock. The kernel also drops it when a process
 * dies, so a lock that can be taken means no save is running there.
 */
#include "savefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorlant {

namespace {

const QString Prefix = QStringLiteral("zorlant-save-");
constexpr int RandomChars = 6;

int openFolder(const QString& path) {
    // O_NOFOLLOW makes a symbolic link under a matching name fail to open, so the sweep skips it.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool madeByPattern(const QString& name) {
    if (name.size() != Prefix.size() + RandomChars || !name.startsWith(Prefix))
        return false;
    for (qsizetype i = Prefix.size(); i < name.size(); ++i)
        if (name[i].unicode() >= 0x80 || !name[i].isLetterOrNumber())
            return false;
    return true;
}

} // namespace

QString SaveFolder::pattern(const QString& tempPath) {
    return tempPath + QLatin1Char('/') + Prefix + QString(RandomChars, QLatin1Char('X'));
}

SaveFolder::SaveFolder(const QString& folder) {
    // The new folder matches the pattern too and is not locked yet; its recent change time keeps
    // it out of this sweep.
    removeStale(QFileInfo(folder).path());
    m_fd = openFolder(folder);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX | LOCK_NB);
}

SaveFolder::~SaveFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void SaveFolder::removeStale(const QString& tempPath) {
    const QDir dir(tempPath);
    const std::time_t now = std::time(nullptr);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!madeByPattern(name))
            continue;
        const QString path = dir.filePath(name);
        const int fd = openFolder(path);
        if (fd < 0)
            continue;
        struct stat sb {};
        if (::fstat(fd, &sb) == 0 && sb.st_uid == ::geteuid() && now - sb.st_mtime >= StaleAfterSeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively(); // removes links inside, never what they point to
        ::close(fd);
    }
}

} // namespace zorlant
