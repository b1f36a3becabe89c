// Reading a number out of a stored text and writing a number as text, in a comma locale (Turkish)
// and in a point locale (US English).
#include "failure.h"
#include "floattotext.h"
#include "striptonumber.h"

#include <QLocale>
#include <QtTest>

using namespace zorlant;

namespace {
// The place marker takes the text that was left after filtering, which can differ from the text
// passed in.
const QString kNotANumber = QStringLiteral("'%1' is not a valid floating point value");
}

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    // The default locale belongs to the whole process, so it is put back after each row and does
    // not leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void stripToNumber_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("refusedKept"); // the kept text of a refused value, else empty

        // A row without the last argument is one that must be accepted. When it is given, the
        // expected number is not looked at.
        const auto row = [](const char* name, const char* locale, const QString& text, double expected,
                            const QString& refused = {}) {
            QTest::newRow(name) << QString::fromLatin1(locale) << text << expected << refused;
        };
        // comma locale
        row("tr: empty", "tr_TR", "", 0);
        row("tr: whole", "tr_TR", "4", 4);
        row("tr: negative", "tr_TR", "-7", -7);
        row("tr: explicit plus", "tr_TR", "+5", 5);
        row("tr: comma fraction", "tr_TR", "4,5", 4.5);
        // The point is removed and not read as a decimal sign, so the digits close up to 45.
        row("tr: point is the thousands separator, dropped", "tr_TR", "4.5", 45);
        row("tr: grouped thousands", "tr_TR", "1.234,5", 1234.5);
        row("tr: trailing letters dropped", "tr_TR", "12abc", 12);
        // A sign is kept only as the very first character of the text. Anything ahead of it, even
        // a letter that is dropped itself, makes the sign go too.
        row("tr: sign not first is dropped", "tr_TR", "x-3", 3);
        row("tr: sign after blank is dropped", "tr_TR", " -3", 3);
        row("tr: exponent letter dropped", "tr_TR", "5e3", 53);
        row("tr: blanks and quotes dropped", "tr_TR", "\" 1 2 \"", 12);
        row("tr: lone comma reads 0", "tr_TR", ",", 0);
        row("tr: digits then comma read whole", "tr_TR", "5,", 5);
        row("tr: comma then digits read below 1", "tr_TR", ",25", 0.25);
        row("tr: sign and comma", "tr_TR", "-,5", -0.5);
        // Nothing is left after filtering, which reads as 0 just like an empty text. A lone sign,
        // in the next row, does leave something, and that is refused.
        row("tr: letters only read 0", "tr_TR", "abc", 0);
        row("tr: lone minus refused", "tr_TR", "-", 0, "-");
        // The x is dropped first, so the message quotes "+" and not the original text.
        row("tr: lone plus refused", "tr_TR", "+x", 0, "+");
        row("tr: several commas refused", "tr_TR", "1,2,3", 0, "1,2,3");
        // 400 nines are close to 1E400, while a double ends near 1.8E308.
        row("tr: beyond a double refused", "tr_TR", QString(400, QLatin1Char('9')), 0,
            QString(400, QLatin1Char('9')));
        // point locale
        row("en: whole", "en_US", "4", 4);
        row("en: point fraction", "en_US", "4.5", 4.5);
        row("en: comma is the thousands separator, dropped", "en_US", "4,5", 45);
        // The text refused in the comma locale is accepted here, because all its commas are
        // separators to drop.
        row("en: several commas dropped", "en_US", "1,2,3", 123);
        row("en: lone comma reads 0", "en_US", ",", 0);
        row("en: lone point reads 0", "en_US", ".", 0);
        row("en: trailing letters dropped", "en_US", "12abc", 12);
        row("en: sign not first is dropped", "en_US", "x-3", 3);
        row("en: lone minus refused", "en_US", "-", 0, "-");
        row("en: several points refused", "en_US", "1.2.3", 0, "1.2.3");
    }
    void stripToNumber() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, expected);
        QFETCH(QString, refusedKept);
        // Has to come before the conversion, which takes its separators from the default locale.
        QLocale::setDefault(QLocale(locale));
        if (refusedKept.isEmpty()) {
            QCOMPARE(StripToNumber(text), expected);
            return;
        }
        try {
            // The result is ignored, because what counts is that the call throws.
            StripToNumber(text);
            QFAIL("the value was accepted");
        } catch (const Failure& e) {
            QCOMPARE(e.message(), kNotANumber.arg(refusedKept));
        }
    }

    void floatToText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("point");
        QTest::newRow("one") << 1.0 << "1"
                             << "1";
        QTest::newRow("zero") << 0.0 << "0"
                              << "0";
        QTest::newRow("negative zero") << -0.0 << "0"
                                       << "0";
        QTest::newRow("negative whole") << -6.0 << "-6"
                                        << "-6";
        QTest::newRow("five and a half") << 5.5 << "5,5"
                                         << "5.5";
        QTest::newRow("negative fraction") << -0.5 << "-0,5"
                                           << "-0.5";
        // The sum is stored as 0.30000000000000004; at 15 significant digits the tail disappears.
        QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << "0,3"
                                                   << "0.3";
        QTest::newRow("a third to 15 digits") << 1.0 / 3 << "0,333333333333333"
                                              << "0.333333333333333";
        QTest::newRow("15 digits stay plain") << 123456789012345.0 << "123456789012345"
                                              << "123456789012345";
        // The last two digits, 56, round to 6, leaving 15 significant digits and an exponent.
        QTest::newRow("16 digits go scientific") << 1234567890123456.0 << "1,23456789012346E15"
                                                 << "1.23456789012346E15";
        // The whole part has 15 digits, but rounding to 15 turns it into 1000000000000000. The
        // form must therefore be chosen after rounding, not by the size of the original value.
        QTest::newRow("rounding carries into the exponent") << 999999999999999.9 << "1E15"
                                                            << "1E15";
        QTest::newRow("large power of ten") << 1e20 << "1E20"
                                            << "1E20";
        QTest::newRow("smallest plain fraction") << 0.00001 << "0,00001"
                                                 << "0.00001";
        QTest::newRow("small fraction goes scientific") << 0.000001 << "1E-6"
                                                        << "1E-6";
    }
    // Each value is written under both locales in turn, so the pair may differ in the decimal sign
    // alone.
    void floatToText() {
        QFETCH(double, value);
        QFETCH(QString, comma);
        QFETCH(QString, point);
        QLocale::setDefault(QLocale(QStringLiteral("tr_TR")));
        QCOMPARE(FloatToText(value), comma);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(FloatToText(value), point);
    }

    // A counter file moved between locales keeps counting: whole numbers carry no separator, so
    // what one locale writes the other reads back as the same number.
    void wholeCountsSurviveALocaleChange() {
        const QLocale tr(QStringLiteral("tr_TR")), en(QStringLiteral("en_US"));
        // The largest count has 15 digits, the most that is written without an exponent. 1234567
        // would show thousands separators if they were written, and the other locale could misread
        // them.
        for (const double count : {1.0, 6.0, 0.0, -6.0, 1234567.0, 999999999999999.0}) {
            for (const auto& [from, to] : {std::pair{tr, en}, std::pair{en, tr}}) {
                QLocale::setDefault(from);
                const QString text = FloatToText(count);
                // The switch between writing and reading is the point of the test. A fraction
                // would not survive it: 5.5 written as "5,5" is read as 55 in the point locale.
                QLocale::setDefault(to);
                QCOMPARE(StripToNumber(text), count);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
