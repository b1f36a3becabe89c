/*
 * Checks how ZIP entry names are decoded and how two names are compared, using table-driven Qt
 * tests. Qt Test calls each _data slot first to fill a table, then runs the slot of the same base
 * name once per row. The decoding rows combine stored bytes, general flags, the version-made-by
 * word and an optional Unicode Path body, which the helpers build with a real checksum so that a
 * row can make it match or miss the stored name.
 */
#include "zipnames.h"

#include <QTest>

using archive::ZipNameRule;

namespace {

// Bitwise CRC-32 as ZIP uses it: reflected polynomial, all ones at the start, inverted at the end.
quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        // Where char is signed, 0x8d would widen to 0xffffff8d and disturb the upper 24 bits; the
        // cast keeps it to one byte.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Emits the low bytes of v, least significant first: le(0x1234, 2) gives 34 12. The count must not
// exceed 4, since shifting a 32-bit value by 32 or more is undefined.
QByteArray le(quint32 v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

// The body of an Info-ZIP Unicode Path extra field made for the stored name `forRaw`.
QByteArray unicodePath(const QByteArray& forRaw, const QByteArray& name, int version = 1) {
    // One version byte, four checksum bytes, then the name without a terminator. The extra field's
    // own id and size are not included.
    return le(quint32(version), 1) + le(crc32Of(forRaw), 4) + name;
}

} // namespace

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
    // The 16-bit values travel as int, so rows must stream int and QFETCH must name the same type;
    // decode() narrows them at the call.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("versionMadeBy");
    QTest::addColumn<QByteArray>("unicodePath");
    QTest::addColumn<QString>("expected");

    // "ı" is 0x8D in code page 857 and 0xFD in 1254; "Ş" 0x9E and 0xDE.
    const QByteArray oem("Hakk\x8d/\x9e", 7);
    const QByteArray ansi("Hakk\xfd/\xde", 7);
    // The high byte of versionMadeBy is the host and the low byte the version times ten: 0x0014 is
    // host 0, version 2.0, and 0x0b32 is host 11, version 5.0.
    QTest::newRow("MS-DOS host reads code page 857") << oem << 0 << 0x0014 << QByteArray() << u"Hakkı\\Ş"_qs;
    QTest::newRow("OS/2 host reads code page 857") << oem << 0 << 0x0614 << QByteArray() << u"Hakkı\\Ş"_qs;
    QTest::newRow("NTFS version 5.0 reads code page 857")
        << oem << 0 << 0x0b32 << QByteArray() << u"Hakkı\\Ş"_qs;
    QTest::newRow("NTFS other version reads code page 1254")
        << ansi << 0 << 0x0b14 << QByteArray() << u"Hakkı\\Ş"_qs;
    QTest::newRow("Unix host reads code page 1254") << ansi << 0 << 0x031e << QByteArray() << u"Hakkı\\Ş"_qs;
    QTest::newRow("UTF-8 flag wins over the OEM host")
        << u"Hakkı/Ş"_qs.toUtf8() << int(ZipNameRule::Utf8Flag) << 0x0014 << QByteArray() << u"Hakkı\\Ş"_qs;
    QTest::newRow("every slash becomes a backslash")
        << QByteArray("a/b/c/") << 0 << 0x0314 << QByteArray() << u"a\\b\\c\\"_qs;

    // Info-ZIP zip on Linux stores the bytes of the file system's UTF-8 names, without the flag.
    const QString turkish = u"İhtiyatlılık/Önemlilik"_qs;
    const QString shown = u"İhtiyatlılık\\Önemlilik"_qs;
    const QByteArray utf8 = turkish.toUtf8();
    QTest::newRow("Unix host: valid UTF-8 reads as UTF-8") << utf8 << 0 << 0x031e << QByteArray() << shown;
    QTest::newRow("NTFS other version: valid UTF-8 reads as UTF-8")
        << utf8 << 0 << 0x0b14 << QByteArray() << shown;
    // C4 B0 alone is valid UTF-8 for "İ", but the stray FD makes the whole name fall back, so
    // those two bytes come out as "Ä°".
    QTest::newRow("Unix host: broken UTF-8 reads as code page 1254")
        << QByteArray("\xc4\xb0x\xfd", 4) << 0 << 0x031e << QByteArray() << u"Ä°xı"_qs;
    QTest::newRow("Unix host: UTF-8 encoded surrogate is not UTF-8")
        << QByteArray("\xed\xa0\x80", 3) << 0 << 0x031e << QByteArray() << u"í\u00a0€"_qs;
    // C3 96 is valid UTF-8 for "Ö", so this row fails if UTF-8 detection is extended to the MS-DOS
    // host.
    QTest::newRow("MS-DOS host: UTF-8 bytes stay code page 857")
        << QByteArray("\xc3\x96", 2) << 0 << 0x0014 << QByteArray() << u"├û"_qs;

    // The Unicode Path field names the entry when it was made for the stored name.
    const QByteArray oemStand("_htiyatl_l_k/\x99nemlilik", 24); // "Ö" is 0x99 in code page 437
    QTest::newRow("Unicode Path field wins over the OEM host")
        << oemStand << 0 << 0x0014 << unicodePath(oemStand, utf8) << shown;
    QTest::newRow("Unicode Path field wins over code page 1254")
        << QByteArray("Ihtiyatlilik/Onemlilik") << 0 << 0x031e << unicodePath("Ihtiyatlilik/Onemlilik", utf8)
        << shown;
    // The checksum covers "eski ad" while the stored name is "yeni ad"; the mismatch marks the
    // field as stale.
    QTest::newRow("Unicode Path field of a renamed entry is ignored")
        << QByteArray("yeni ad") << 0 << 0x031e << unicodePath("eski ad", utf8) << u"yeni ad"_qs;
    QTest::newRow("Unicode Path field of an unknown version is ignored")
        << QByteArray("ad") << 0 << 0x031e << unicodePath("ad", utf8, 2) << u"ad"_qs;
    QTest::newRow("Unicode Path field that is no UTF-8 is ignored")
        << QByteArray("ad") << 0 << 0x031e << unicodePath("ad", "\xff") << u"ad"_qs;
    // Four bytes hold the version and only three of the four checksum bytes.
    QTest::newRow("Unicode Path field too short is ignored")
        << QByteArray("ad") << 0 << 0x031e << unicodePath("ad", "").left(4) << u"ad"_qs;
    // The field's checksum matches here, so the flag alone decides the result.
    QTest::newRow("UTF-8 flag wins over the Unicode Path field")
        << QByteArray("Ad") << int(ZipNameRule::Utf8Flag) << 0x031e << unicodePath("Ad", utf8) << u"Ad"_qs;
}

void TestZipNames::decode() {
    QFETCH(QByteArray, raw);
    QFETCH(int, flags);
    QFETCH(int, versionMadeBy);
    QFETCH(QByteArray, unicodePath);
    QFETCH(QString, expected);
    // A fresh rule per row keeps one row from influencing the next.
    ZipNameRule rule;
    QCOMPARE(rule.decode(raw, quint16(flags), quint16(versionMadeBy), unicodePath), expected);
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
    // The swapped call checks symmetry, and lets the prefix row cover both a longer and a shorter
    // first argument.
    QCOMPARE(ZipNameRule::sameName(b, a), same);
}

// Supplies a main() that creates no application object.
QTEST_APPLESS_MAIN(TestZipNames)
#include "tst_zipnames.moc"
