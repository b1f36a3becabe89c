// The launch counter and the web panes, on the real window: the count read, increased and written
// back beside the executable (each test runs in a folder of its own, the folder of its executable),
// the web panel shown or hidden by it, the panes navigated after it.
#include "dialogs.h"
#include "form3.h"
#include "printpreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLocale>
#include <QSplitter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QtTest>

#include <sys/stat.h>

using namespace zorlant;

namespace {

QString counterPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/detaz.pxo");
}

QByteArray readCounter() {
    QFile f(counterPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeCounter(const QByteArray& data) {
    QFile f(counterPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// A counter file with something else in it that must survive every write.
QByteArray counterFile(const QString& value) {
    return "; elle dokunmayin\n[Ayar]\nRenk=mavi\n\n[RaN]\nAdi=" + value.toUtf8() + "\n";
}

// The counter, the panel and the pages in the order and under the guard of the start-up sequence,
// without what it does in between (opening a section and the start document).
void runCounterSteps(TForm3& form) {
    runGuarded([&] {
        const double launchCount = form.LaunchCounterStep();
        form.ShowWebPanelStep(launchCount);
        form.NavigateWebPanes(launchCount);
    });
}

// A tiny web server for the two pages; it notes each request's path in the order they come.
class PageServer : public QTcpServer {
public:
    QStringList requests;

    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    void serve(QTcpSocket* s) {
        QByteArray& pending = m_pending[s];
        pending += s->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.clear();
        const QString path = requestLine.value(1);
        QByteArray body;
        QByteArray status = "200 OK";
        if (path == QLatin1String("/reko1.htm") || path == QLatin1String("/reko2.htm")) {
            requests << path;
            const QByteArray name = path.mid(1, 5).toLatin1();
            body = "<html><head><title>" + name + "</title></head><body>sayfa " + name + "</body></html>";
        } else {
            status = "404 Not Found";
        }
        s->write("HTTP/1.1 " + status +
                 "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
    QStringList m_errors;
    QString m_deadHost; // a local port where nothing listens: the pages cannot load

private slots:
    void initTestCase() {
        Dialogs::setResponder([this](const DialogRequest& r) {
            if (r.kind == DialogRequest::Kind::Error)
                m_errors << r.text;
            return DialogAnswer{};
        });
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_deadHost = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    }
    void init() {
        m_errors.clear();
        QFile::remove(counterPath());
        QDir().rmdir(counterPath());
        qputenv("ZORLANT_WEB_SITE_HOST", m_deadHost.toUtf8());
    }
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        QDir().rmdir(counterPath());
        QFile::remove(counterPath());
    }

    void counterFileIsBesideTheExecutable() {
        TForm3 form(TForm3::Options{false});
        QCOMPARE(form.GetPathPath(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        form.LaunchCounterStep();
        QCOMPARE(readCounter(), QByteArray("[RaN]\nAdi=1\n"));
    }

    void launchCount_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written"); // empty: the file stays as it was
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("panelShown");
        QTest::addColumn<bool>("navigated");

        const QString notANumber = QStringLiteral("'%1' is not a valid floating point value.");
        const auto row = [](const char* name, const char* locale, bool hasFile, const QString& stored,
                            const QString& written, const QString& error, bool shown, bool navigated) {
            QTest::newRow(name) << QString::fromLatin1(locale) << hasFile << stored << written << error
                                << shown << navigated;
        };
        for (const char* locale : {"tr_TR", "en_US"}) {
            const bool comma = QLatin1String(locale) == QLatin1String("tr_TR");
            const auto name = [&](const char* what) {
                return qstrdup(QByteArray(locale).append(": ").append(what).constData());
            };
            row(name("no file"), locale, false, {}, "1", {}, false, false);
            row(name("empty value"), locale, true, "", "1", {}, false, false);
            row(name("4"), locale, true, "4", "5", {}, false, false);
            row(name("5, the sixth start"), locale, true, "5", "6", {}, true, true);
            row(name("-1"), locale, true, "-1", "0", {}, true, true);
            row(name("-7"), locale, true, "-7", "-6", {}, true, true);
            row(name("12abc"), locale, true, "12abc", "13", {}, true, true);
            row(name("x-3"), locale, true, "x-3", "4", {}, false, false);
            row(name("lone minus sign"), locale, true, "-", {}, notANumber.arg("-"), true, false);
            if (comma) {
                row(name("4,5"), locale, true, "4,5", "5,5", {}, true, true);
                row(name("4.5"), locale, true, "4.5", "46", {}, true, true);
                row(name("lone comma"), locale, true, ",", "1", {}, false, false);
                row(name("1,2,3"), locale, true, "1,2,3", {}, notANumber.arg("1,2,3"), true, false);
            } else {
                row(name("4,5"), locale, true, "4,5", "46", {}, true, true);
                row(name("4.5"), locale, true, "4.5", "5.5", {}, true, true);
                row(name("lone point"), locale, true, ".", "1", {}, false, false);
                row(name("1,2,3"), locale, true, "1,2,3", "124", {}, true, true);
                row(name("1.2.3"), locale, true, "1.2.3", {}, notANumber.arg("1.2.3"), true, false);
            }
        }
    }
    void launchCount() {
        QFETCH(QString, locale);
        QFETCH(bool, hasFile);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(QString, error);
        QFETCH(bool, panelShown);
        QFETCH(bool, navigated);
        QLocale::setDefault(QLocale(locale));
        if (hasFile)
            writeCounter(counterFile(stored));

        TForm3 form(TForm3::Options{false});
        QVERIFY(!form.JvXPContainer2->isHidden()); // as the form has it
        runCounterSteps(form);

        QCOMPARE(m_errors, error.isEmpty() ? QStringList() : QStringList{error});
        if (written.isEmpty())
            QCOMPARE(readCounter(), counterFile(stored));
        else if (hasFile)
            QCOMPARE(readCounter(), counterFile(written));
        else
            QCOMPARE(readCounter(), "[RaN]\nAdi=" + written.toUtf8() + "\n");
        QCOMPARE(!form.JvXPContainer2->isHidden(), panelShown);
        if (!navigated) {
            // blank panes: the browser engine was not even started for them
            QVERIFY(!form.WebBrowser1);
            QVERIFY(!form.WebBrowser2);
            return;
        }
        QVERIFY(form.WebBrowser1 && form.WebBrowser2);
        const QString site = QStringLiteral("http://") + m_deadHost;
        QTRY_COMPARE(form.WebBrowser1->property("url").toUrl(), QUrl(site + QStringLiteral("/reko1.htm")));
        QTRY_COMPARE(form.WebBrowser2->property("url").toUrl(), QUrl(site + QStringLiteral("/reko2.htm")));
    }

    // The count goes on from start to start; a stored value that cannot be read stops it at every
    // start until mended.
    void countsEveryStart() {
        for (int start = 1; start <= 3; ++start) {
            TForm3 form(TForm3::Options{false});
            QCOMPARE(form.LaunchCounterStep(), double(start));
        }
        QCOMPARE(readCounter(), QByteArray("[RaN]\nAdi=3\n"));
    }

    void unwritableCounterFile() {
        // A folder in the file's place: no user, root included, can write the file.
        QVERIFY(QDir().mkdir(counterPath()));
        TForm3 form(TForm3::Options{false});
        runCounterSteps(form);
        QCOMPARE(m_errors, QStringList{QStringLiteral("Unable to write to ") + form.GetPathPath() +
                                       QStringLiteral("/detaz.pxo.")});
        QVERIFY(!form.JvXPContainer2->isHidden());
        QVERIFY(!form.WebBrowser1);
        QVERIFY(!form.WebBrowser2);
    }

    // Counter files the start cannot use, through the whole start-up sequence: none of them holds it
    // up or takes much memory; the step fails as for a file it cannot write, and the file stays.
    void counterFilesThatCannotBeUsed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a fifo") << "fifo";
        QTest::newRow("a link to /dev/zero") << "zero";
        QTest::newRow("over the size bound") << "big";
    }
    void counterFilesThatCannotBeUsed() {
        QFETCH(QString, kind);
        const QByteArray big = counterFile(QStringLiteral("5")) + QByteArray(1024 * 1024, ';');
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(counterPath()).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), counterPath()));
        else
            writeCounter(big);

        TForm3 form;
        QCOMPARE(m_errors, QStringList{QStringLiteral("Unable to write to ") + form.GetPathPath() +
                                       QStringLiteral("/detaz.pxo.")});
        QVERIFY(!form.JvXPContainer2->isHidden());
        QVERIFY(!form.WebBrowser1);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(counterPath()).constData(), &st), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(st.st_mode));
        else if (kind == QLatin1String("zero"))
            QCOMPARE(QFileInfo(counterPath()).symLinkTarget(), QStringLiteral("/dev/zero"));
        else
            QCOMPARE(readCounter(), big);
    }

    // A value longer than the read's buffer counts by its first 2047 characters: the digit after
    // them is not seen, and the box of a value that cannot be read stays short.
    void longValues() {
        writeCounter(
            counterFile(QStringLiteral("4") + QString(3000, QLatin1Char('x')) + QStringLiteral("9")));
        {
            TForm3 form;
            QCOMPARE(m_errors, QStringList());
            QVERIFY(form.JvXPContainer2->isHidden()); // 5, not 50
        }
        QCOMPARE(readCounter(), counterFile(QStringLiteral("5")));

        const QString separators = QLocale().decimalPoint().repeated(2000);
        writeCounter(counterFile(separators + QString(100000, QLatin1Char('7'))));
        TForm3 form;
        QCOMPARE(m_errors, QStringList{QStringLiteral("'%1' is not a valid floating point value.")
                                           .arg(separators + QString(47, QLatin1Char('7')))});
    }

    // The whole start-up sequence with a value that cannot be read: the error box comes while the
    // window is being made, the panel stays as the form has it, with blank panes, and the next start
    // fails the same way.
    void unreadableCountEndsTheStartUp() {
        writeCounter(counterFile(QStringLiteral("-")));
        for (int start = 0; start < 2; ++start) {
            m_errors.clear();
            TForm3 form;
            QVERIFY(m_errors.contains(QStringLiteral("'-' is not a valid floating point value.")));
            QVERIFY(!form.JvXPContainer2->isHidden());
            QVERIFY(!form.WebBrowser1);
            QVERIFY(!form.WebBrowser2);
        }
        QCOMPARE(readCounter(), counterFile(QStringLiteral("-")));
    }

    void hiddenPanelGivesTheEditorTheWidth() {
        int editorRight[2] = {};
        for (const bool shown : {false, true}) {
            TForm3 form(TForm3::Options{false});
            form.PrintPreview->hide(); // the editing view
            form.ShowWebPanelStep(shown ? 6 : 1);
            form.resize(998, 650);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const QWidget* band = form.RichEdit1->parentWidget();
            editorRight[shown] = form.RichEdit1->geometry().right();
            if (!shown)
                QCOMPARE(editorRight[0], band->width() - 1);
        }
        QCOMPARE(editorRight[0] - editorRight[1], 262);
    }

    void addressErrorOfTheLowerPaneStopsTheUpper() {
        qputenv("ZORLANT_WEB_SITE_HOST", "yanlis adres");
        TForm3 form(TForm3::Options{false});
        runGuarded([&] { form.NavigateWebPanes(6); });
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(form.WebBrowser2);
        QVERIFY(form.WebBrowser2->property("url").toUrl().isEmpty());
    }

    void panesLoadTheirPagesLowerFirst() {
        PageServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        qputenv("ZORLANT_WEB_SITE_HOST", QByteArray("127.0.0.1:") + QByteArray::number(server.serverPort()));
        writeCounter(counterFile(QStringLiteral("5")));

        TForm3 form(TForm3::Options{false});
        runCounterSteps(form);
        QCOMPARE(m_errors, QStringList());
        QVERIFY(form.WebBrowser1 && form.WebBrowser2);
        QCOMPARE(form.WebBrowser1->parentWidget(), form.JvXPContainer4);
        QCOMPARE(form.WebBrowser2->parentWidget(), form.JvXPContainer3);
        form.resize(998, 1000);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // the upper pane keeps its height over the splitter, the lower one takes the rest
        QCOMPARE(form.JvXPContainer3->height(), 385);
        QCOMPARE(form.Splitter2->handleWidth(), 9);
        QCOMPARE(form.WebBrowser2->geometry(), form.JvXPContainer3->rect());
        QCOMPARE(form.WebBrowser1->geometry(), form.JvXPContainer4->rect());
        QCOMPARE(form.JvXPContainer4->geometry().bottom(), form.Splitter2->height() - 1);
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser1->property("title").toString(), QStringLiteral("reko1"),
                                  30000);
        QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser2->property("title").toString(), QStringLiteral("reko2"),
                                  30000);
        QCOMPARE(server.requests, (QStringList{QStringLiteral("/reko1.htm"), QStringLiteral("/reko2.htm")}));
        QCOMPARE(readCounter(), counterFile(QStringLiteral("6")));
    }
};

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
