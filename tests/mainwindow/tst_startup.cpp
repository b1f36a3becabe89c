#include "form3.h"

#include <QLabel>
#include <QtTest>

using namespace zorlant;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void windowOpensCaptionedAb() {
        TForm3 form(TForm3::Options{false});
        QCOMPARE(form.windowTitle(), QStringLiteral("ab"));
        QCOMPARE(form.objectName(), QStringLiteral("Form3"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
