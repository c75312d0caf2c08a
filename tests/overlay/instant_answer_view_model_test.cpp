#include <QtTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "instant_answer_view_model_test.moc"
