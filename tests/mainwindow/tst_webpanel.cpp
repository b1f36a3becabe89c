// The web panel's splitter, dragged on the shown window.
#include "form3.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QSplitter>
#include <QtTest>

using namespace zorlant;

namespace {

// Drags the splitter's handle so that the upper pane would be each of the heights in turn.
void drag(QSplitter* splitter, const QList<int>& heights) {
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    for (int height : heights) {
        const QPoint global = splitter->mapToGlobal(QPoint(grip.x(), height + grip.y()));
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(QCursor::pos()));
}

} // namespace

class TestWebPanel : public QObject {
    Q_OBJECT
private slots:
    // Below the minimum of 30 the upper pane snaps shut; the lower pane keeps its 30.
    void splitterSnapsTheUpperPaneShut_data() {
        QTest::addColumn<QList<int>>("heights"); // the drag's steps, as heights of the upper pane
        QTest::addColumn<int>("upper");          // -1: as far as the lower pane's minimum allows
        QTest::newRow("to 200") << QList<int>{200} << 200;
        QTest::newRow("to the minimum 30") << QList<int>{30} << 30;
        QTest::newRow("to 29 closes") << QList<int>{29} << 0;
        QTest::newRow("to 1 closes") << QList<int>{1} << 0;
        QTest::newRow("above the top closes") << QList<int>{-50} << 0;
        QTest::newRow("closed, back to 20 stays closed") << QList<int>{10, 20} << 0;
        QTest::newRow("closed, back to 100 opens") << QList<int>{10, 100} << 100;
        QTest::newRow("to the bottom leaves the lower pane 30") << QList<int>{5000} << -1;
    }
    void splitterSnapsTheUpperPaneShut() {
        QFETCH(QList<int>, heights);
        QFETCH(int, upper);
        TForm3 form(TForm3::Options{false});
        form.resize(998, 800);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.JvXPContainer2->isVisible());
        QCOMPARE(form.JvXPContainer3->height(), 385);
        drag(form.Splitter2, heights);
        const int lowerAtMost = form.Splitter2->height() - form.Splitter2->handleWidth() - 30;
        QCOMPARE(form.Splitter2->sizes().value(0), upper < 0 ? lowerAtMost : upper);
        QCOMPARE(form.JvXPContainer4->height(),
                 form.Splitter2->height() - form.Splitter2->handleWidth() - form.Splitter2->sizes().value(0));
        QVERIFY(form.JvXPContainer4->height() >= 30);
    }
};

QTEST_MAIN(TestWebPanel)
#include "tst_webpanel.moc"
