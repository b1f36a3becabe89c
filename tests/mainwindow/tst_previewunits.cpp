// Paper size, page rectangle and footer place at the screen's resolution; CTest runs this at 96
// and at 120 pixels per inch.
#include "previewfixture.h"

#include <QFontMetricsF>
#include <QtTest>

#include <map>

#include "flatbutton.h"

using namespace previewtest;

class TestPreviewUnits : public QObject {
    Q_OBJECT
private slots:
    void paperAndPageRectangleFollowTheScreen() {
        struct Expected {
            int ppi, width, height;
        };
        const int ppi = qRound(print::PrintPreview::screenPixelsPerInch());
        const QList<Expected> table{{96, 21008, 29713}, {120, 16806, 23770}};
        auto it = std::find_if(table.begin(), table.end(), [&](const Expected& e) { return e.ppi == ppi; });
        if (it == table.end())
            QFAIL(qPrintable(QStringLiteral("run at 96 or 120 pixels per inch, not %1").arg(ppi)));
        const int width = it->width;
        const int height = it->height;

        auto form = makeForm();
        // Enough wrapped text to fill page 1 and go on to page 2.
        QStringList words;
        for (int i = 0; i < 3000; ++i)
            words << QStringLiteral("w%1").arg(i);
        form->RichEdit1->setPlainText(words.join(' '));
        form->JvXPButton3->click();
        print::PrintPreview& preview = *form->PrintPreview;
        QCOMPARE(preview.units(), print::Units::mmHiMetric);
        QCOMPARE(preview.paperWidth(), width);
        QCOMPARE(preview.paperHeight(), height);
        QVERIFY(preview.PageCount() >= 2);

        const print::UnitRect rect{2000, 2000, width - 1000, height - 2000};
        const QList<pagetext::Piece> pieces = pagetext::read(preview.page(1));
        // The footer: its top 10 mm above the paper's bottom edge.
        QFont footerFont(QStringLiteral("Arial"));
        footerFont.setPixelSize(500);
        const double ascent = QFontMetricsF(footerFont).ascent();
        QVERIFY2(qAbs(pieces.first().at.y() - ascent - (height - 1000)) < 30,
                 qPrintable(QString::number(pieces.first().at.y() - ascent)));
        // The text: lines start on the left edge of the rectangle, stay inside it and fill it.
        const QFontMetricsF body(form->RichEdit1->document()->defaultFont());
        const double toUnits = 2540.0 / QPicture().logicalDpiY();
        // A line may come in several pieces: gather them by baseline.
        std::map<int, std::pair<double, double>> lines; // baseline -> leftmost start, rightmost end
        for (const pagetext::Piece& p : pieces.mid(1)) {
            const double end = p.at.x() + body.horizontalAdvance(p.text) * toUnits;
            auto [it, fresh] = lines.try_emplace(qRound(p.at.y()), p.at.x(), end);
            if (!fresh)
                it->second = {std::min(it->second.first, p.at.x()), std::max(it->second.second, end)};
        }
        QVERIFY(lines.size() > 10);
        for (const auto& [baseline, extent] : lines) {
            QCOMPARE(qRound(extent.first), rect.left);
            QVERIFY2(extent.second <= rect.right + 1, qPrintable(QString::number(extent.second)));
            QVERIFY(baseline > rect.top);
            QVERIFY(baseline < rect.bottom);
        }
        const double lowest = lines.rbegin()->first;
        QVERIFY(pieces.at(1).at.y() < rect.top + 2 * body.height() * toUnits);
        QVERIFY(lowest > rect.bottom - 2 * body.height() * toUnits);
    }
};

QTEST_MAIN(TestPreviewUnits)
#include "tst_previewunits.moc"
