#include "zipnames.h"

#include <QTest>

using archive::ZipNameRule;

class TestZipNames : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void sameName_data();
    void sameName();
};

void TestZipNames::decode_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("versionMadeBy");
    QTest::addColumn<QString>("expected");

    // "ı" is 0x8D in code page 857 and 0xFD in 1254; "Ş" 0x9E and 0xDE.
    const QByteArray oem("Hakk\x8d/\x9e", 7);
    const QByteArray ansi("Hakk\xfd/\xde", 7);
    QTest::newRow("MS-DOS host reads code page 857") << oem << 0 << 0x0014 << u"Hakkı\\Ş"_qs;
    QTest::newRow("OS/2 host reads code page 857") << oem << 0 << 0x0614 << u"Hakkı\\Ş"_qs;
    QTest::newRow("NTFS version 5.0 reads code page 857") << oem << 0 << 0x0b32 << u"Hakkı\\Ş"_qs;
    QTest::newRow("NTFS other version reads code page 1254") << ansi << 0 << 0x0b14 << u"Hakkı\\Ş"_qs;
    QTest::newRow("Unix host reads code page 1254") << ansi << 0 << 0x031e << u"Hakkı\\Ş"_qs;
    QTest::newRow("UTF-8 flag wins over the OEM host")
        << u"Hakkı/Ş"_qs.toUtf8() << int(ZipNameRule::Utf8Flag) << 0x0014 << u"Hakkı\\Ş"_qs;
    QTest::newRow("every slash becomes a backslash")
        << QByteArray("a/b/c/") << 0 << 0x0314 << u"a\\b\\c\\"_qs;
}

void TestZipNames::decode() {
    QFETCH(QByteArray, raw);
    QFETCH(int, flags);
    QFETCH(int, versionMadeBy);
    QFETCH(QString, expected);
    ZipNameRule rule;
    QCOMPARE(rule.decode(raw, quint16(flags), quint16(versionMadeBy)), expected);
}

void TestZipNames::sameName_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("plain case") << u"Notes.TXT"_qs << u"notes.txt"_qs << true;
    QTest::newRow("dotless I pairs with ı") << u"KAVRAMLARI"_qs << u"kavramları"_qs << true;
    QTest::newRow("dotted İ pairs with i") << u"İLKE"_qs << u"ilke"_qs << true;
    QTest::newRow("I is not i") << u"ILKE"_qs << u"ilke"_qs << false;
    QTest::newRow("Turkish letters") << u"ŞUBAT ÖĞÜÇ"_qs << u"şubat öğüç"_qs << true;
    QTest::newRow("different names") << u"abc"_qs << u"abd"_qs << false;
    QTest::newRow("prefix is not equal") << u"abc"_qs << u"ab"_qs << false;
}

void TestZipNames::sameName() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(ZipNameRule::sameName(a, b), same);
    QCOMPARE(ZipNameRule::sameName(b, a), same);
}

QTEST_APPLESS_MAIN(TestZipNames)
#include "tst_zipnames.moc"
