#include <QtTest>
class TestMenus : public QObject { Q_OBJECT };
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
