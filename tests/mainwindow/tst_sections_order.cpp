// The document list's order, alone.
#include "nameorder.h"

#include <QtTest>

using zorlant::NameOrder;

class TestNameOrder : public QObject {
    Q_OBJECT
private slots:
    // In each row the second list is the arrival order and the third the expected result, so a row
    // states both the input and the outcome of every insertion.
    void insertsAtSortedPlace_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("arriving");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("case ignored: b A c")
            << "C" << QStringList{"b", "A", "c"} << QStringList{"A", "b", "c"};
        // "Banka" goes in front of "kasa". "Kasa" and then "KASA" compare equal to "kasa", so each
        // must land behind the twins already listed, at index 2 and then 3.
        QTest::newRow("case twins both kept, in arrival order")
            << "C" << QStringList{"kasa", "Banka", "Kasa", "KASA"}
            << QStringList{"Banka", "kasa", "Kasa", "KASA"};
        QTest::newRow("prefix before longer name")
            << "C" << QStringList{"Kasalar", "kasa"} << QStringList{"kasa", "Kasalar"};
        QTest::newRow("digits before letters") << "C" << QStringList{"b", "00-Program Hakları", "10 Kasa"}
                                               << QStringList{"00-Program Hakları", "10 Kasa", "b"};
        QTest::newRow("Turkish alphabet: C < Ç < D, ı < i, O < Ö")
            << "tr_TR" << QStringList{"Dövizler", "Çekler", "iade", "Ödemeler", "Cari", "ılık", "Ortaklar"}
            << QStringList{"Cari", "Çekler", "Dövizler", "ılık", "iade", "Ortaklar", "Ödemeler"};
    }
    void insertsAtSortedPlace() {
        QFETCH(QString, locale);
        QFETCH(QStringList, arriving);
        QFETCH(QStringList, listed);
        // The braces matter: with round brackets this line would declare a function taking a
        // QLocale.
        const NameOrder order{QLocale(locale)};
        QStringList list;
        for (const QString& name : arriving)
            list.insert(order.insertionIndex(list, name), name);
        QCOMPARE(list, listed);
        // Sorted in one go, the same.
        QStringList sorted;
        // sortedOrder() gives positions in the arriving list, not names. Twins must keep their
        // arrival order here too, or the two results would differ.
        for (const int i : order.sortedOrder(arriving))
            sorted << arriving[i];
        QCOMPARE(sorted, listed);
    }

    void turkishDottedCapitalIsCaseTwinOfDottedSmall() {
        // In Turkish "İ" is the capital of "i", so these differ only in case and keep their order.
        const NameOrder order{QLocale(QStringLiteral("tr_TR"))};
        QCOMPARE(order.compare(QStringLiteral("İade"), QStringLiteral("iade")), 0);
        // Plain "I" is the capital of dotless "ı", which comes before "i", so the result is
        // strictly negative.
        QVERIFY(order.compare(QStringLiteral("Işık"), QStringLiteral("iade")) < 0);
    }
};

QTEST_APPLESS_MAIN(TestNameOrder)
#include "tst_sections_order.moc"
