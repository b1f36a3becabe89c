#pragma once
// Test support for the window's archive commands: a folder of its own as the current directory,
// archives made in it at run time with Info-ZIP, every box the program shows recorded instead of
// shown, and a prompter that runs a step from inside the component's event processing.

#include "dialogs.h"
#include "zipmaster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

inline const QString Password = QStringLiteral("Sınav-Parolası 7");

// RTF of one paragraph of plain ASCII text.
inline QByteArray rtf(const QByteArray& text) {
    return "{\\rtf1\\ansi\\ansicpg1254\\deff0 " + text + "\\par}";
}

struct Entry {
    QString name; // ending in "/": a folder entry
    QByteArray content;
};

class ZipFolder {
public:
    ZipFolder() {
        m_previous = QDir::currentPath();
        QDir(m_root.path()).mkpath(QStringLiteral("run/cwd"));
        QDir(m_root.path()).mkpath(QStringLiteral("run/tmp"));
        QDir::setCurrent(cwd());
        // Saves make their folders here, where a test can see what is left behind.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp().toLocal8Bit());
        qputenv("ZORLANT_ARCHIVE_PASSWORD", Password.toUtf8());
    }
    ~ZipFolder() {
        QDir::setCurrent(m_previous);
        qputenv("TMPDIR", m_previousTmp);
    }
    ZipFolder(const ZipFolder&) = delete;
    ZipFolder& operator=(const ZipFolder&) = delete;

    QString cwd() const { return m_root.path() + QStringLiteral("/run/cwd"); }
    QString tmp() const { return m_root.path() + QStringLiteral("/run/tmp"); }
    QString parent() const { return m_root.path() + QStringLiteral("/run"); }

    // Makes (or replaces) archive in the current directory, entries in the given order.
    bool makeZip(const QString& archive, const QList<Entry>& entries, const QString& password = Password) {
        QFile::remove(archive);
        QTemporaryDir staging(m_root.path() + QStringLiteral("/staging-XXXXXX"));
        QStringList args{QStringLiteral("-q"),
                         QStringLiteral("-X"),
                         QStringLiteral("-UN=UTF8"),
                         QStringLiteral("-P"),
                         password,
                         QDir(cwd()).absoluteFilePath(archive)};
        for (const Entry& e : entries) {
            const QString path = staging.path() + QLatin1Char('/') + e.name;
            if (e.name.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path);
            } else {
                QDir().mkpath(QFileInfo(path).path());
                QFile f(path);
                if (!f.open(QIODevice::WriteOnly) || f.write(e.content) != e.content.size())
                    return false;
            }
            args << e.name;
        }
        return run(QStringLiteral("zip"), args, staging.path()) && markUtf8(archive);
    }

    // Info-ZIP stores the names in the locale's UTF-8 without saying so; set the UTF-8 flag of
    // every entry so that readers take them as UTF-8 and not as the code page of their host.
    static bool markUtf8(const QString& archive) {
        QFile f(archive);
        if (!f.open(QIODevice::ReadWrite))
            return false;
        QByteArray b = f.readAll();
        const qsizetype end = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
        if (end < 0 || end + 22 > b.size())
            return false;
        const auto u16 = [&b](qsizetype at) {
            return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
        };
        const auto u32 = [&b, &u16](qsizetype at) {
            return quint32(u16(at)) | quint32(u16(at + 2)) << 16;
        };
        const auto setFlag = [&b, &u16](qsizetype at) {
            const quint16 flags = u16(at) | 0x0800;
            b[at] = char(flags & 0xff);
            b[at + 1] = char(flags >> 8);
        };
        qsizetype at = u32(end + 16);
        for (int i = 0, n = u16(end + 10); i < n; ++i) {
            if (at + 46 > b.size() || b.mid(at, 4) != QByteArray("PK\x01\x02", 4))
                return false;
            setFlag(at + 8);
            const qsizetype local = u32(at + 42);
            if (local + 30 > b.size() || b.mid(local, 4) != QByteArray("PK\x03\x04", 4))
                return false;
            setFlag(local + 6);
            at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
        }
        return f.seek(0) && f.write(b) == b.size();
    }

    // Runs a program in dir (the current directory when empty) in a UTF-8 locale; true on exit 0.
    bool run(const QString& program, const QStringList& args, const QString& dir = {},
             QByteArray* output = nullptr) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.isEmpty() ? cwd() : dir);
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return false;
        if (output)
            *output = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // An entry's bytes as Info-ZIP's unzip extracts them; empty when it fails.
    QByteArray unzipEntry(const QString& archive, const QString& entry,
                          const QString& password = Password) const {
        QByteArray out;
        if (!run(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), QStringLiteral("-P"), password, archive, entry}, {}, &out))
            return {};
        return out;
    }

    static bool have(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

private:
    QTemporaryDir m_root;
    QString m_previous;
    QByteArray m_previousTmp;
};

// Records every box and answers it: OK for messages, the answer set for confirmations and
// password boxes (cancelled unless a password is set).
class DialogLog {
public:
    DialogLog() {
        zorlant::Dialogs::setResponder([this](const zorlant::DialogRequest& r) {
            requests.append(r);
            zorlant::DialogAnswer a;
            switch (r.kind) {
            case zorlant::DialogRequest::Kind::Confirm:
                a.result = confirmAnswer;
                break;
            case zorlant::DialogRequest::Kind::Password:
                a.result = password.isNull() ? 0 : 1;
                a.text = password;
                break;
            default:
                a.result = QMessageBox::Ok;
            }
            return a;
        });
    }
    ~DialogLog() { zorlant::Dialogs::setResponder({}); }
    DialogLog(const DialogLog&) = delete;
    DialogLog& operator=(const DialogLog&) = delete;

    QStringList texts() const {
        QStringList t;
        for (const auto& r : requests)
            t << r.text;
        return t;
    }
    void clear() { requests.clear(); }

    QList<zorlant::DialogRequest> requests;
    int confirmAnswer = QMessageBox::No;
    QString password; // null: the password box is cancelled
};

// Stands in for the window's prompter: the same boxes and event processing, and once `when` holds
// at a progress step, `then` runs there, as a user's click would.
class HookPrompter : public archive::ZipPrompter {
public:
    void showMessage(const QString& text) override { zorlant::Dialogs::message(text); }
    std::optional<QString> askPassword(const QString& title, const QString& prompt) override {
        return zorlant::Dialogs::askPassword(title, prompt);
    }
    void processEvents() override {
        ++steps;
        if (then && (!when || when())) {
            auto step = std::exchange(then, {});
            step();
            ++fired;
        }
        QCoreApplication::processEvents();
    }

    std::function<bool()> when;
    std::function<void()> then;
    int steps = 0;
    int fired = 0;
};

} // namespace testsupport
