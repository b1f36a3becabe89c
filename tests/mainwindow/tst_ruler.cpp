#include <QtTest>
class TestRuler : public QObject { Q_OBJECT };
QTEST_MAIN(TestRuler)
#include "tst_ruler.moc"
