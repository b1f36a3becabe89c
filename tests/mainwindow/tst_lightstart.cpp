// A start that shows no web panel leaves the browser engine alone: no library of it is mapped and
// no OpenGL context is made. A later sixth start in the same process loads both, which shows that
// the checks see them.
#include "dialogs.h"
#include "form3.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QOpenGLContext>
#include <QSet>
#include <QTcpServer>
#include <QtTest>

using namespace zorlant;

namespace {

// The files mapped into this process.
QSet<QString> mappedFiles() {
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return files;
    // address perms offset dev inode path
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0)
            files << QString::fromLocal8Bit(line.mid(slash));
    }
    return files;
}

QStringList matching(const QSet<QString>& files, const QStringList& parts) {
    QStringList found;
    for (const QString& f : files)
        for (const QString& p : parts)
            if (f.contains(p))
                found << f;
    return found;
}

// The browser engine and what only it brings in: its plugin, the engine, Qt Quick under it.
const QStringList kEngineParts{QStringLiteral("zorlant-webpanes"), QStringLiteral("libQt6WebEngine"),
                               QStringLiteral("libQt6Quick"), QStringLiteral("libQt6Qml")};

void startWithCount(const QByteArray& stored) {
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/detaz.pxo"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[RaN]\nAdi=" + stored + "\n");
}

} // namespace

class TestLightStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Dialogs::setResponder([](const DialogRequest&) { return DialogAnswer{}; });
        QTcpServer probe; // a local port where nothing listens
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        qputenv("ZORLANT_WEB_SITE_HOST", QByteArray("127.0.0.1:") + QByteArray::number(probe.serverPort()));
    }
    void cleanupTestCase() {
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/detaz.pxo"));
    }

    void startsWithTheHiddenPanelLoadNoBrowserEngine() {
        for (const QByteArray stored : {"0", "4"}) {
            startWithCount(stored);
            TForm3 form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.JvXPContainer2->isHidden());
            QVERIFY(!form.WebBrowser1 && !form.WebBrowser2);
        }
        QCOMPARE(matching(mappedFiles(), kEngineParts), QStringList());
        QVERIFY(!QOpenGLContext::globalShareContext());
        QVERIFY(!QOpenGLContext::currentContext());
    }

    void theSixthStartLoadsIt() {
        startWithCount("5");
        TForm3 form;
        QVERIFY(!form.JvXPContainer2->isHidden());
        QVERIFY(form.WebBrowser1 && form.WebBrowser2);
        const QStringList engine = matching(mappedFiles(), kEngineParts);
        QVERIFY2(!engine.filter(QStringLiteral("libQt6WebEngineWidgets")).isEmpty(),
                 qPrintable(engine.join(' ')));
        QVERIFY(!engine.filter(QStringLiteral("zorlant-webpanes")).isEmpty());
        QVERIFY(QOpenGLContext::globalShareContext());
    }
};

QTEST_MAIN(TestLightStart)
#include "tst_lightstart.moc"
