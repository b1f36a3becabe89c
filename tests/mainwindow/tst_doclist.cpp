#include "form3.h"
#include "itemtext.h"
#include "listitempainter.h"
#include "nameorder.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include <thread>

using namespace zorlant;

namespace {

const QRgb kRed = 0xFFFF0000;

bool dark(QRgb c) {
    return qGray(c) < 110;
}

// The list as it shows on screen.
QImage shot(QListWidget* list) {
    return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns and rows of the pixels inside r that satisfy pred.
QRect inkBox(const QImage& img, const QRect& r, const std::function<bool(QRgb)>& pred) {
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Three words that each fit the text width alone but no two together: exactly three lines.
QString threeLineName(const QFont& font, int textWidth) {
    const QFontMetrics fm(font);
    QString word = QStringLiteral("Defter");
    while (fm.horizontalAdvance(word + word.left(1)) * 2 + fm.horizontalAdvance(QLatin1Char(' ')) <=
           textWidth)
        word += word.left(1).toLower();
    word += QStringLiteral("ab");
    if (fm.horizontalAdvance(word) >= textWidth)
        return {};
    return word + QLatin1Char(' ') + word + QLatin1Char(' ') + word;
}

} // namespace

class TestDocList : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm3> form;
    QListWidget* list = nullptr;

    int lineHeight() const { return QFontMetrics(list->font()).height(); }
    int itemHeight(int row) const { return list->visualItemRect(list->item(row)).height(); }

private slots:
    void init() {
        form = std::make_unique<TForm3>(TForm3::Options{false});
        list = form->ListBox1;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void itemHeightsFollowTheWrappedName() {
        list->addItem(QStringLiteral("Kısa ad"));
        const int textWidth = list->width() - 20;
        const QString name = threeLineName(list->font(), textWidth);
        QVERIFY(!name.isEmpty());
        list->addItem(name);
        const int oneLine = list->row(list->findItems(QStringLiteral("Kısa ad"), Qt::MatchExactly).first());
        const int threeLines = list->row(list->findItems(name, Qt::MatchExactly).first());
        // one line: 13 + 4 is raised to the icon's 16 + 2
        QCOMPARE(itemHeight(oneLine), qMax(lineHeight() + 4, 18));
        QCOMPARE(itemHeight(threeLines), 3 * lineHeight() + 4);
        if (lineHeight() == 13)
            QCOMPARE(itemHeight(threeLines), 43);
        // All three lines are drawn: ink reaches into the third line.
        QApplication::processEvents();
        const QRect r = list->visualItemRect(list->item(threeLines));
        const QImage img = shot(list);
        const QRect ink = inkBox(img, r.adjusted(20, 0, 0, 0), dark);
        QVERIFY(ink.bottom() >= r.top() + 2 * lineHeight());
        QVERIFY(ink.bottom() < r.top() + 3 * lineHeight());
    }

    void iconAndTextPlaces() {
        list->addItem(QStringLiteral("Bilanço"));
        QApplication::processEvents();
        const QRect r = list->visualItemRect(list->item(0));
        QCOMPARE(r.left(), 0);
        QCOMPARE(r.width(), list->viewport()->width());
        const QImage img = shot(list);
        const QPoint o = r.topLeft();
        // the icon on rows 1 to 16 from column 2, its two-pixel red border on every side
        for (QPoint p : {QPoint(2, 1), QPoint(3, 2), QPoint(17, 1), QPoint(2, 16), QPoint(17, 16),
                         QPoint(16, 15), QPoint(9, 1), QPoint(2, 9)})
            QCOMPARE(img.pixel(o + p), kRed);
        QVERIFY(img.pixel(o + QPoint(4, 9)) != kRed); // the sheet inside the border
        QCOMPARE(img.pixel(o + QPoint(1, 1)), 0xFFFFFFFFu);
        QCOMPARE(img.pixel(o + QPoint(9, 0)), 0xFFFFFFFFu);
        QCOMPARE(img.pixel(o + QPoint(9, 17)), 0xFFFFFFFFu); // one free row below the icon
        // the text begins at left + 20, from the top edge
        const QRect ink = inkBox(img, QRect(o.x() + 18, o.y(), r.width() - 18, r.height()), dark);
        QVERIFY(ink.isValid());
        QVERIFY2(ink.left() >= o.x() + 20 && ink.left() <= o.x() + 22,
                 qPrintable(QString::number(ink.left())));
        QVERIFY(ink.top() < o.y() + lineHeight());
    }

    void colourStates() {
        list->addItems({QStringLiteral("Bir"), QStringLiteral("İki"), QStringLiteral("Üç")});
        QApplication::setActiveWindow(form.get());
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        QApplication::processEvents();
        QImage img = shot(list);
        auto fillOf = [&](int row) {
            const QRect r = list->visualItemRect(list->item(row));
            return img.pixel(r.right() - 4, r.top() + r.height() / 2);
        };
        QCOMPARE(fillOf(0), kListSelectedColor);
        QCOMPARE(fillOf(1), 0xFFFFFFFFu);
        QCOMPARE(fillOf(2), kListSelectedFocusedColor);
        // white text on the selected colours, dark text on white
        auto textOf = [&](int row, std::function<bool(QRgb)> pred) {
            const QRect r = list->visualItemRect(list->item(row));
            return inkBox(img, QRect(r.left() + 20, r.top() + 1, 30, lineHeight() - 1), pred).isValid();
        };
        QVERIFY(textOf(0, [](QRgb c) { return qGray(c) > 235; }));
        QVERIFY(textOf(1, dark));
        QVERIFY(textOf(2, [](QRgb c) { return qGray(c) > 235; }));
        // The icon keeps its red border on every state.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(img.pixel(list->visualItemRect(list->item(row)).topLeft() + QPoint(2, 1)), kRed);
        // The focused item alone gets a focus rectangle: its border differs from its fill somewhere.
        auto framed = [&](int row) {
            const QRect r = list->visualItemRect(list->item(row));
            const QRgb fill = fillOf(row);
            for (int x = r.left() + 20; x < r.right(); ++x)
                if (img.pixel(x, r.top()) != fill || img.pixel(x, r.bottom()) != fill)
                    return true;
            return false;
        };
        QVERIFY(framed(2));
        QVERIFY(!framed(0));

        // Losing the focus turns the focused selected item into the plain selected colour.
        form->RichEdit1->setFocus();
        QTRY_VERIFY(!list->hasFocus());
        QApplication::processEvents();
        img = shot(list);
        QCOMPARE(fillOf(2), kListSelectedColor);

        // A focused item that is not selected is drawn on white, with the focus rectangle.
        list->clearSelection();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QApplication::processEvents();
        img = shot(list);
        QCOMPARE(fillOf(1), 0xFFFFFFFFu);
        QVERIFY(framed(1));
    }

    void ampersandIsAMnemonicPrefix() {
        // "&" is not shown and underlines the next letter; "&&" shows one "&".
        list->addItems({QStringLiteral("1 WW"), QStringLiteral("2 W&W"), QStringLiteral("3 W&&W")});
        QCOMPARE(list->item(2)->text(), QStringLiteral("3 W&&W"));
        QApplication::processEvents();
        const QImage img = shot(list);
        auto ink = [&](int row) {
            const QRect r = list->visualItemRect(list->item(row));
            return inkBox(img, QRect(r.left() + 20, r.top(), r.width() - 20, r.height()), dark);
        };
        const QRect plain = ink(0), prefixed = ink(1), doubled = ink(2);
        QVERIFY(qAbs(prefixed.width() - plain.width()) <= 1);
        QVERIFY(doubled.width() > plain.width() + 3);
        // the underline lies below the letters, which have no descenders
        QVERIFY(prefixed.height() > plain.height());
        QCOMPARE(doubled.height(), plain.height());
        // measuring takes the prefix the same way: one line each
        for (int row = 0; row < 3; ++row)
            QCOMPARE(itemHeight(row), qMax(lineHeight() + 4, 18));
        QCOMPARE(ItemText::stripMnemonics(QStringLiteral("a&&b&c&")).text, QStringLiteral("a&bc"));
    }

    void measuredOnceAtTheWidthWhenAdded() {
        // With a scroll bar shown, the client width is narrower; an item added then keeps the
        // height it was measured at.
        const int bar = list->verticalScrollBar()->sizeHint().width();
        const int textWidth = list->width() - 20;
        const QFontMetrics fm(list->font());
        // A two-word name that fits the full text width but not the one narrowed by the bar.
        // Digits have one width, so "1..." and "2..." wrap alike.
        QString name = QStringLiteral("Kar");
        while (fm.horizontalAdvance(QStringLiteral("1") + name + QStringLiteral(" zarar")) <= textWidth - bar)
            name += QLatin1Char('a');
        name += QStringLiteral(" zarar");
        QVERIFY(fm.horizontalAdvance(QStringLiteral("1") + name) <= textWidth);

        list->addItem(QStringLiteral("1") + name);
        QCOMPARE(itemHeight(0), 18 > lineHeight() + 4 ? 18 : lineHeight() + 4);

        const int fillers = list->height() / 18 + 2;
        for (int i = 0; i < fillers; ++i)
            list->addItem(QStringLiteral("0 dolgu %1").arg(i, 3, 10, QLatin1Char('0')));
        list->addItem(QStringLiteral("2") + name);
        QListWidgetItem* late = list->findItems(QStringLiteral("2") + name, Qt::MatchExactly).first();
        QCOMPARE(late->sizeHint().height(), 2 * lineHeight() + 4);

        // The bar goes away; nothing measures the item again, FormResize included.
        for (int i = list->count() - 1; i >= 0; --i)
            if (list->item(i)->text().startsWith(QStringLiteral("0 dolgu")))
                delete list->takeItem(i);
        form->FormResize();
        QApplication::processEvents();
        QCOMPARE(late->sizeHint().height(), 2 * lineHeight() + 4);
        QCOMPARE(list->visualItemRect(late).height(), 2 * lineHeight() + 4);
    }

    void itemsThatGoNoLongerNarrowNewItems_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("taken out one by one") << "take";
        QTest::newRow("deleted") << "delete";
        QTest::newRow("list cleared") << "clear";
    }
    void itemsThatGoNoLongerNarrowNewItems() {
        // Whether a new item sees a scroll bar follows the items in the list now, not every item
        // that was ever added.
        QFETCH(QString, how);
        const int bar = list->verticalScrollBar()->sizeHint().width();
        const int textWidth = list->width() - 20;
        const QFontMetrics fm(list->font());
        QString name = QStringLiteral("Kar");
        while (fm.horizontalAdvance(name + QStringLiteral(" zarar")) <= textWidth - bar)
            name += QLatin1Char('a');
        name += QStringLiteral(" zarar");
        QVERIFY(fm.horizontalAdvance(name) <= textWidth);
        const int oneLine = qMax(18, lineHeight() + 4);

        const int fillers = list->height() / 18 + 2;
        for (int i = 0; i < fillers; ++i)
            list->addItem(QStringLiteral("dolgu %1").arg(i));
        list->addItem(QStringLiteral("1") + name);
        QCOMPARE(list->item(list->count() - 1)->sizeHint().height(), 2 * lineHeight() + 4);

        if (how == QLatin1String("clear")) {
            list->clear();
        } else {
            for (int i = list->count() - 1; i >= 0; --i) {
                if (how == QLatin1String("take"))
                    delete list->takeItem(i);
                else
                    delete list->item(i);
            }
        }
        QCOMPARE(list->count(), 0);
        list->addItem(QStringLiteral("2") + name);
        QCOMPARE(list->item(0)->sizeHint().height(), oneLine);
    }

    void premeasuredNamesGetTheHeightsOfNamesMeasuredAsTheyCome() {
        // A long section's names are measured ahead on worker threads: every item must get the
        // height it gets when measured as it is added, at the width it is added at.
        if (std::thread::hardware_concurrency() < 2)
            QSKIP("one processor: nothing is measured ahead");
        static const char* words[] = {"Kar",  "ve", "zarar",    "&tablosu",  "dönem",
                                      "sonu", "&&", "düzeltme", "kayıtları", "Amortismanlar"};
        QStringList names;
        for (int i = 0; i < 6000; ++i) {
            QString name = QString::number(i);
            for (int w = 0; w < 1 + i % 9; ++w)
                name += QLatin1Char(' ') + QString::fromUtf8(words[(i * 7 + w) % 10]);
            names << name;
        }
        const auto fill = [&](bool ahead) {
            list->clear();
            if (ahead)
                PremeasureListItems(list, names, form->Image1->pixmap());
            for (const QString& name : names)
                list->addItem(name);
            QList<int> heights;
            for (int row = 0; row < list->count(); ++row)
                heights << list->item(row)->sizeHint().height();
            return heights;
        };
        const QList<int> asTheyCome = fill(false);
        QCOMPARE(QSet<int>(asTheyCome.begin(), asTheyCome.end()).size() >= 3, true); // one to three lines
        QCOMPARE(fill(true), asTheyCome);
    }

    void filledInOneStepAsIfAddedOneByOne_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("no locale's collation") << "C" << false;
        QTest::newRow("Turkish collation") << "tr_TR" << false;
        QTest::newRow("Turkish collation, measured ahead") << "tr_TR" << true;
    }
    void filledInOneStepAsIfAddedOneByOne() {
        // A section's names sorted once and inserted in one step: the same rows, and each item
        // the height it gets when the names arrive one by one in the archive's order, measured
        // at the width of the moment it arrives, before or after the scroll bar came.
        QFETCH(QString, locale);
        QFETCH(bool, ahead);
        const int bar = list->verticalScrollBar()->sizeHint().width();
        const QFontMetrics fm(list->font());
        // One line without the scroll bar, two with it.
        QString wide = QStringLiteral("Kar");
        while (fm.horizontalAdvance(QStringLiteral("zz 0 ") + wide + QStringLiteral(" zarar")) <=
               list->width() - 20 - bar)
            wide += QLatin1Char('a');
        wide += QStringLiteral(" zarar");
        QVERIFY(fm.horizontalAdvance(QStringLiteral("zz 0 ") + wide) <= list->width() - 20);

        static const char* words[] = {"kasa", "Kasa",  "KASA",  "İade",     "iade", "Işık", "Çek",
                                      "Cari", "Ödeme", "ortak", "&Bilanço", "a&&b", "",     "Gider"};
        QRandomGenerator rng(14);
        QStringList names;
        // The first to come sort last and arrive before the list overflows.
        for (int i = 0; i < 8; ++i)
            names << QStringLiteral("zz %1 ").arg(i) + wide;
        for (int i = 0; i < 5000; ++i) {
            QString name;
            for (int w = 0, n = 1 + rng.bounded(4); w < n; ++w)
                name += QString::fromUtf8(words[rng.bounded(int(std::size(words)))]) + QLatin1Char(' ');
            if (i % 50 == 0)
                name += wide;
            names << name.trimmed();
        }
        names << names.mid(100, 40); // names that come twice

        const NameOrder order{QLocale(locale)};
        const auto rows = [&] {
            QList<QPair<QString, int>> r;
            for (int row = 0; row < list->count(); ++row)
                r << qMakePair(list->item(row)->text(), list->item(row)->sizeHint().height());
            return r;
        };
        list->clear();
        for (const QString& name : names)
            list->insertItem(order.insertionIndex(
                                 list->count(), [&](int row) { return list->item(row)->text(); }, name),
                             name);
        const QList<QPair<QString, int>> oneByOne = rows();
        const auto heightOf = [&](const QString& name) {
            return std::find_if(oneByOne.begin(), oneByOne.end(),
                                [&](const auto& r) { return r.first == name; })
                ->second;
        };
        QCOMPARE(heightOf(names[7]), qMax(18, lineHeight() + 4));        // measured before the bar came
        QVERIFY(heightOf(names[8 + 4950]) > qMax(18, lineHeight() + 4)); // and after

        list->clear();
        if (ahead)
            PremeasureListItems(list, names, form->Image1->pixmap());
        AddListItemsInOrder(list, names, order.sortedOrder(names));
        QCOMPARE(rows(), oneByOne);
    }

    void aLastLineThatWouldShowInPartIsLeftOut() {
        // An item drawn narrower than it was measured (a scroll bar came) wraps into more lines
        // than it has room for: the line that would be cut is not drawn at all.
        const QString name = threeLineName(list->font(), list->width() - 20);
        QVERIFY(!name.isEmpty());
        list->addItem(name);
        const int lh = lineHeight();
        QImage img(209, 3 * lh + 4, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            DrawListItem(list, 0, QRect(0, 0, 209, 2 * lh + lh / 2), {}, form->Image1->pixmap(), p);
        }
        const QRect ink = inkBox(img, QRect(20, 0, 189, img.height()), dark);
        QVERIFY(ink.bottom() >= lh); // the second line is there
        QVERIFY(ink.bottom() < 2 * lh);
    }

    void drawsNothingOutsideTheList() {
        list->addItem(QStringLiteral("Tek"));
        QImage img(209, 40, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        {
            QPainter p(&img);
            const QPixmap icon = form->Image1->pixmap();
            DrawListItem(list, 5, QRect(0, 0, 209, 18), odSelected, icon, p);
            DrawListItem(list, -1, QRect(0, 0, 209, 18), {}, icon, p);
            DrawListItem(list, 0, QRect(0, list->height() + 1, 209, 18), {}, icon, p);
        }
        QCOMPARE(inkBox(img, img.rect(), [](QRgb c) { return c != QColor(Qt::magenta).rgb(); }), QRect());
    }

    void rightToLeftMirrorsTheLayout() {
        list->addItem(QStringLiteral("Gelir"));
        list->setLayoutDirection(Qt::RightToLeft);
        QImage img(209, 18, QImage::Format_RGB32);
        {
            QPainter p(&img);
            DrawListItem(list, 0, QRect(0, 0, 209, 18), {}, form->Image1->pixmap(), p);
        }
        // the icon at right - 20 + 2, the text right-aligned left of it
        QCOMPARE(img.pixel(209 - 20 + 2, 1), kRed);
        QCOMPARE(img.pixel(2, 1), 0xFFFFFFFFu);
        const QRect ink = inkBox(img, QRect(0, 0, 209 - 20, 18), dark);
        QVERIFY(ink.isValid());
        QVERIFY(ink.right() >= 209 - 20 - 3 && ink.right() < 209 - 20);
    }
};

QTEST_MAIN(TestDocList)
#include "tst_doclist.moc"
