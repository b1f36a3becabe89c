/*
 * Keeps the component's settings, password and last directory listing in one Impl shared by its
 * operations. Setting an archive name reads that directory at once and replaces entries, records
 * and the spanned flag together. While the read runs, pending window events may call back in, and
 * the busy mark is what makes such calls detectable.
 */
#include "zipmaster.h"

#include "zipmaster_p.h"

#include <QStringEncoder>

#include <csignal>
#include <mutex>

namespace archive {

void wipe(QByteArray& bytes) {
    // The volatile writes keep the compiler from dropping a loop whose result is never read.
    // data() detaches a shared array, so the caller must hold the only copy.
    volatile char* p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

QList<QByteArray> passwordEncodings(const QString& password) {
    QList<QByteArray> out;
    QStringEncoder ansi("windows-1254", QStringConverter::Flag::Stateless);
    QByteArray first = ansi.encode(password);
    QByteArray utf8 = password.toUtf8();
    // A character outside the code page leaves substitute bytes that match no password, so UTF-8
    // stands alone.
    if (ansi.hasError()) {
        wipe(first);
        out << utf8;
        return out;
    }
    out << first;
    // "abc" gives the same bytes twice and yields one entry; "ş" is FE, then C5 9F, and yields
    // two.
    if (utf8 != first)
        out << utf8;
    else
        wipe(utf8);
    return out;
}

bool ZipMaster::Impl::readDirectory() {
    const ZipDirectoryReader::Result res = ZipDirectoryReader::read(name, [this] { step(); });
    for (const QString& text : res.messages)
        message(text);
    entries = res.entries;
    records = res.records;
    spanned = res.spanned;
    // Cleared only after the results are stored, so the entries returned with the damage stay
    // listed.
    if (res.outcome == ZipDirectoryReader::Outcome::Damaged)
        name.clear();
    return !res.messages.isEmpty();
}

ZipMaster::ZipMaster(QObject* parent) : QObject(parent), d(new Impl) {
    // A write past the process's file size limit ends the process with SIGXFSZ unless it is ignored;
    // ignored, the write fails and the change is reported as failed, the old archive kept.
    static std::once_flag ignored;
    std::call_once(ignored, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

ZipMaster::~ZipMaster() {
    d->password.fill(QChar(0));
    delete d;
}

void ZipMaster::setPrompter(ZipPrompter* prompter) {
    d->prompter = prompter;
}

QString ZipMaster::zipFileName() const {
    return d->name;
}

void ZipMaster::setZipFileName(const QString& name) {
    // A nested scope would set op back to None while the outer operation still runs.
    if (busy())
        return;
    BusyScope scope(d, Impl::Op::Directory);
    d->name = name;
    d->readDirectory();
}

int ZipMaster::entryCount() const {
    return int(d->entries.size());
}
const QList<ZipDirEntry>& ZipMaster::dirEntries() const {
    return d->entries;
}

void ZipMaster::setPassword(const QString& password) {
    d->password.fill(QChar(0));
    d->password = password;
}

bool ZipMaster::unzipBusy() const {
    return d->op == Impl::Op::Extract;
}
bool ZipMaster::busy() const {
    return d->op != Impl::Op::None;
}

QStringList& ZipMaster::fSpecArgs() {
    return d->specArgs;
}
void ZipMaster::setAddOptions(int options) {
    d->options = options;
}
int ZipMaster::addOptions() const {
    return d->options;
}
void ZipMaster::setAddCompLevel(int level) {
    // Out-of-range levels are clamped: 12 becomes 9, -3 becomes 0.
    d->level = qBound(0, level, 9);
}
int ZipMaster::addCompLevel() const {
    return d->level;
}
void ZipMaster::setAddStoreSuffixes(const QStringList& suffixes) {
    d->storeSuffixes = suffixes;
}
void ZipMaster::setLockWait(int ms) {
    d->lockWaitMs = qMax(0, ms);
}
int ZipMaster::lockWait() const {
    return d->lockWaitMs;
}

} // namespace archive
