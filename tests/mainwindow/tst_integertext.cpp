/*
 * Checks the conversion of text to int, through IntegerText::parse, which gives an empty result
 * for bad text, and IntegerText::toInt, which throws a Failure quoting it. Qt Test pairs parse
 * with parse_data by name and runs it once per row. The rows fix the accepted form: optional
 * leading spaces, at most one sign, an optional hex prefix, then digits to the end of the text.
 */
#include "failure.h"
#include "integertext.h"

#include <QtTest>

using namespace zorlant;

class TestIntegerText : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain decimal") << "12" << true << 12;
        QTest::newRow("leading blanks") << "  12" << true << 12;
        QTest::newRow("trailing blank fails") << "12 " << false << 0;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("minus sign") << "-5" << true << -5;
        QTest::newRow("blanks then sign") << " -5" << true << -5;
        QTest::newRow("blank after sign fails") << "- 5" << false << 0;
        QTest::newRow("two signs fail") << "+-5" << false << 0;
        QTest::newRow("dollar hex") << "$10" << true << 16;
        QTest::newRow("x hex") << "x1F" << true << 31;
        QTest::newRow("capital X hex") << "XfF" << true << 255;
        QTest::newRow("0x hex") << "0x10" << true << 16;
        QTest::newRow("0X hex") << "0X10" << true << 16;
        QTest::newRow("negative hex") << "-$10" << true << -16;
        // Hex digits fill the 32 bits as a pattern, so this is -1 in two's complement, while
        // decimal 2147483648 is refused.
        QTest::newRow("hex all 32 bits") << "$FFFFFFFF" << true << -1;
        QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
        QTest::newRow("prefix without digits") << "$" << false << 0;
        QTest::newRow("0x without digits") << "0x" << false << 0;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("beyond largest") << "2147483648" << false << 0;
        // 2147483648 does not fit an int, so it is negated as long long, then cast.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("beyond smallest") << "-2147483649" << false << 0;
        QTest::newRow("many digits") << "99999999999999999999999" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("only blanks") << "   " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("unit after number") << "12pt" << false << 0;
        QTest::newRow("decimal point") << "12.5" << false << 0;
        QTest::newRow("tab is no blank") << "\t12" << false << 0;
        // QChar::isDigit accepts these characters, so a parser relying on it would fail here.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << false << 0;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const auto result = IntegerText::parse(text);
        QCOMPARE(result.has_value(), valid);
        // The 0 in a failing row is a filler: an empty result must not be dereferenced.
        if (valid)
            QCOMPARE(*result, value);
    }

    void failureNamesTheText() {
        try {
            IntegerText::toInt(QStringLiteral("12 "));
            // QFAIL returns from the method, so the final hex check runs only after the expected
            // throw.
            QFAIL("no failure");
        } catch (const Failure& e) {
            QCOMPARE(e.message(), QStringLiteral("'12 ' is not a valid integer value"));
        }
        QCOMPARE(IntegerText::toInt(QStringLiteral("$10")), 16);
    }
};

QTEST_APPLESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
