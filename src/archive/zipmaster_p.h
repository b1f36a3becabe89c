#pragma once

#include "zipdirectory.h"
#include "zipmaster.h"

namespace archive {

struct ZipMaster::Impl {
    enum class Op { None, Directory, Extract, Add, Delete };

    ZipPrompter* prompter = nullptr;
    QString name;
    QList<ZipDirEntry> entries;
    QList<ZipRecord> records;
    bool spanned = false;
    QString password;
    QStringList specArgs;
    int options = 0;
    int level = 9;
    QStringList storeSuffixes;
    int lockWaitMs = ZipMaster::DefaultLockWaitMs;
    ZipStream stream;
    Op op = Op::None;

    void message(const QString& text) const {
        if (prompter)
            prompter->showMessage(text);
    }
    // Lets the window process pending events between steps of a running operation.
    void step() const {
        if (prompter)
            prompter->processEvents();
    }
    void waiting(bool on) const {
        if (prompter)
            prompter->waitingForArchive(on);
    }
    // Reads the directory of the archive named `name`, shows the reader's messages and keeps the
    // result; a damaged central directory clears the name. Returns whether a message was shown.
    bool readDirectory();
};

// Marks the component busy for the life of one public operation.
class BusyScope {
public:
    BusyScope(ZipMaster::Impl* d, ZipMaster::Impl::Op op) : d_(d) { d_->op = op; }
    ~BusyScope() { d_->op = ZipMaster::Impl::Op::None; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ZipMaster::Impl* d_;
};

// Overwrites a buffer that held a password before it is freed.
void wipe(QByteArray& bytes);

// The password as the shipped archives' writers encoded it (code page 1254), then as UTF-8 when
// that differs; the first is also what new entries are encrypted with.
QList<QByteArray> passwordEncodings(const QString& password);

} // namespace archive
