// The name a save stores under, alone.
#include "savename.h"

#include <QtTest>

using zorlant::SaveName;

// Runs two static SaveName functions in sequence over a table of names: finalComponent cuts the
// typed text down to what follows its last separator, and namesFile then judges that remainder,
// not the typed text. A row states both expected results, so "dir/" has to give "" from the first
// and false from the second.
class TestSaveName : public QObject {
    Q_OBJECT
private slots:
    void finalComponent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("component");
        QTest::addColumn<bool>("namesFile");
        QTest::newRow("plain name") << "Notlarım"
                                    << "Notlarım" << true;
        QTest::newRow("backslash directory") << "C:\\Belgeler\\Not.rtf"
                                             << "Not.rtf" << true;
        QTest::newRow("drive only") << "C:Not"
                                    << "Not" << true;
        QTest::newRow("slash directory") << "../../etc/passwd"
                                         << "passwd" << true;
        // The cut is at whichever separator comes last, not at the last of one kind: stopping at
        // the slash would leave "b\c:d" here, stopping at the backslash "c:d".
        QTest::newRow("mixed, last separator wins") << "a/b\\c:d"
                                                    << "d" << true;
        QTest::newRow("blanks kept") << " ad soyad "
                                     << " ad soyad " << true;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("ends in backslash") << "dir\\"
                                           << "" << false;
        QTest::newRow("ends in colon") << "C:"
                                       << "" << false;
        QTest::newRow("ends in slash") << "dir/"
                                       << "" << false;
        QTest::newRow("dot") << "."
                             << "." << false;
        // finalComponent hands ".." on unchanged; turning it down is left to namesFile.
        QTest::newRow("dot dot after a directory") << "a/.."
                                                   << ".." << false;
        // Guards against a rule that refuses every name made of dots: only "." and ".." are turned
        // down.
        QTest::newRow("three dots is a name") << "..."
                                              << "..." << true;
    }
    void finalComponent() {
        QFETCH(QString, typed);
        QFETCH(QString, component);
        QFETCH(bool, namesFile);
        QCOMPARE(SaveName::finalComponent(typed), component);
        QCOMPARE(SaveName::namesFile(SaveName::finalComponent(typed)), namesFile);
    }
};

QTEST_APPLESS_MAIN(TestSaveName)
#include "tst_saving_name.moc"
