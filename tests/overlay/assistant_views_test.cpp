/*
 * An empty test object with no test functions.
 */
#include <QtTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "assistant_views_test.moc"
