#include "zipmaster.h"

namespace archive {

struct ZipMaster::Impl {
    ZipPrompter* prompter = nullptr;
    QString name;
    QList<ZipDirEntry> entries;
    QString password;
    QStringList specArgs;
    int options = 0;
    int level = 9;
    QStringList storeSuffixes;
    ZipStream stream;
};

ZipMaster::ZipMaster(QObject* parent) : QObject(parent), d(new Impl) {}
ZipMaster::~ZipMaster() { delete d; }
void ZipMaster::setPrompter(ZipPrompter* prompter) { d->prompter = prompter; }
QString ZipMaster::zipFileName() const { return d->name; }
void ZipMaster::setZipFileName(const QString& name) { d->name = name; }
int ZipMaster::entryCount() const { return int(d->entries.size()); }
const QList<ZipDirEntry>& ZipMaster::dirEntries() const { return d->entries; }
void ZipMaster::setPassword(const QString& password) { d->password = password; }
bool ZipMaster::unzipBusy() const { return false; }
bool ZipMaster::busy() const { return false; }
ZipStream* ZipMaster::extractEntryToStream(const QString&) { return nullptr; }
QStringList& ZipMaster::fSpecArgs() { return d->specArgs; }
void ZipMaster::setAddOptions(int options) { d->options = options; }
int ZipMaster::addOptions() const { return d->options; }
void ZipMaster::setAddCompLevel(int level) { d->level = level; }
int ZipMaster::addCompLevel() const { return d->level; }
void ZipMaster::setAddStoreSuffixes(const QStringList& suffixes) { d->storeSuffixes = suffixes; }
int ZipMaster::addFiles() { return 1; }
int ZipMaster::deleteEntries() { return 1; }

} // namespace archive
