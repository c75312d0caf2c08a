#include "http/reply_order.h"

#include <QTest>

// The replies of one connection leave in the order of its requests, whatever order they are
// made in.
class TestBackendReplyOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repliesAreWrittenInTheOrderOfTheirTickets_data()
    {
        QTest::addColumn<QList<int>>("filled");  // tickets 0..n-1, in the order their replies are made
        QTest::addColumn<QList<int>>("written"); // how many replies are out after each fill
        QTest::newRow("in order") << QList<int>{0, 1, 2} << QList<int>{1, 2, 3};
        QTest::newRow("last first") << QList<int>{2, 1, 0} << QList<int>{0, 0, 3};
        QTest::newRow("first last") << QList<int>{1, 2, 0} << QList<int>{0, 0, 3};
        QTest::newRow("a gap filled late") << QList<int>{0, 2, 3, 1} << QList<int>{1, 1, 1, 4};
    }

    void repliesAreWrittenInTheOrderOfTheirTickets()
    {
        QFETCH(QList<int>, filled);
        QFETCH(QList<int>, written);
        ReplyOrder order;
        QList<ReplyOrder::Ticket> tickets;
        for (qsizetype index = 0; index < filled.size(); ++index)
            tickets.append(order.reserve());
        QList<ReplyOrder::Ticket> out;
        for (qsizetype step = 0; step < filled.size(); ++step) {
            const ReplyOrder::Ticket ticket = tickets.at(filled.at(step));
            order.fill(ticket, [&out, ticket] { out.append(ticket); });
            QCOMPARE(out.size(), written.at(step));
            QCOMPARE(order.hasPending(), out.size() < tickets.size());
        }
        QCOMPARE(out, tickets);
    }

    // A ticket filled twice, or one never handed out, writes nothing and holds nothing up.
    void unknownAndRepeatedTicketsAreIgnored()
    {
        ReplyOrder order;
        QVERIFY(!order.hasPending());
        const ReplyOrder::Ticket first = order.reserve();
        const ReplyOrder::Ticket second = order.reserve();
        int writes = 0;
        order.fill(second + 1, [&writes] { ++writes; });
        order.fill(second, [&writes] { ++writes; });
        order.fill(second, [&writes] { ++writes; });
        QCOMPARE(writes, 0);
        order.fill(first, [&writes] { ++writes; });
        QCOMPARE(writes, 2);
        order.fill(first, [&writes] { ++writes; });
        QCOMPARE(writes, 2);
        QVERIFY(!order.hasPending());
    }
};

QTEST_GUILESS_MAIN(TestBackendReplyOrder)
#include "tst_backend_reply_order.moc"
