// The document list's type-ahead search, alone.
#include "typeahead.h"

#include <QtTest>

using zorlant::TypeAhead;

// Feeds timed key presses to a TypeAhead and compares the prefix it builds, then checks which row
// of a name list a prefix finds. The two halves are independent: the key test keeps one object per
// data row, while the search is a static call that gets its names through a callback. Times are
// plain numbers passed in with the keys, so no test waits on a clock.
class TestTypeAhead : public QObject {
    Q_OBJECT
private slots:
    // Keys as "text@ms", "\b" for Backspace; the prefix after the last key.
    void prefix_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("letters under half a second apart join")
            << QStringList{"k@0", "a@499", "s@998"} << "kas";
        QTest::newRow("a pause of half a second starts anew") << QStringList{"k@0", "a@500"} << "a";
        // The gap from "a" to "s" is 1300 - 400 = 900 ms, so "ka" is dropped and "s" stands alone.
        QTest::newRow("the pause counts from the key before") << QStringList{"k@0", "a@400", "s@1300"} << "s";
        QTest::newRow("backspace takes the last letter") << QStringList{"k@0", "a@100", "\b@200"} << "k";
        QTest::newRow("backspace to nothing") << QStringList{"k@0", "\b@100"} << "";
        QTest::newRow("backspace on nothing stays nothing") << QStringList{"\b@0", "\b@10"} << "";
        // The 800 ms gap empties "ka" before the Backspace acts; without that order the result
        // would be "k".
        QTest::newRow("backspace after a pause clears first") << QStringList{"k@0", "a@100", "\b@900"} << "";
        QTest::newRow("letters after backspace") << QStringList{"k@0", "x@100", "\b@200", "a@300"} << "ka";
        QTest::newRow("Turkish letters") << QStringList{"ç@0", "ı@100"} << "çı";
        // U+1D400 takes two UTF-16 units, and removing just one would leave half a character
        // behind the "a".
        QTest::newRow("backspace takes a whole surrogate pair")
            << QStringList{"a@0", QString::fromUcs4(U"\U0001D400") + "@100", "\b@200"} << "a";
    }
    void prefix() {
        QFETCH(QStringList, keys);
        QFETCH(QString, prefix);
        TypeAhead t;
        QString last;
        for (const QString& k : keys) {
            // Splitting at the last "@" keeps the text whole even if the key itself were "@".
            const qsizetype at = k.lastIndexOf('@');
            const QString text = k.left(at);
            const qint64 ms = k.mid(at + 1).toLongLong();
            last = text == "\b" ? t.backspace(ms) : t.letter(text, ms);
        }
        QCOMPARE(last, prefix);
        QCOMPARE(t.prefix(), prefix);
    }

    void findsFirstEntryBeginningWithPrefix_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("row");
        // Rows 1, 2 and 3 match "KA"; the lowest wins.
        QTest::newRow("first of several, case ignored") << "KA" << 1;
        QTest::newRow("whole name") << "kasalar" << 3;
        QTest::newRow("none") << "z" << -1;
        QTest::newRow("longer than every name") << "banka hesabı" << -1;
    }
    void findsFirstEntryBeginningWithPrefix() {
        QFETCH(QString, prefix);
        QFETCH(int, row);
        const QStringList names{"Banka", "kasa", "Kasa", "Kasalar"};
        QCOMPARE(TypeAhead::find(
                     int(names.size()), [&](int i) { return names.at(i); }, prefix),
                 row);
    }
};

QTEST_APPLESS_MAIN(TestTypeAhead)
#include "tst_reading_typeahead.moc"
