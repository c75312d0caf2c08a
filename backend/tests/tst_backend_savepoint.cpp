/*
 * Tests that a Savepoint undoes the statements run since it was made unless release() is called
 * before it is destroyed, both inside a transaction begun by the caller and with none open. The
 * Numbers fixture gives each test its own SQLite file in a temporary directory and reads the table
 * back sorted. In the first test, units nested inside a caller's transaction keep or drop their
 * rows one by one. In the second, an outer unit that is never released takes its released inner
 * unit's rows with it.
 */
#include "database.h"
#include "savepoint.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// A database of its own with one table of numbers.
struct Numbers {
    QTemporaryDir directory;
    // Members are built in declaration order, so the directory exists before its path is handed to
    // the database. They are destroyed in reverse order, so the database goes before the directory
    // is removed.
    Database database{directory.filePath(QStringLiteral("savepoint.sqlite"))};

    Numbers() { database.run(QStringLiteral("CREATE TABLE numbers (value INTEGER NOT NULL)")); }

    void add(int value) const { database.run(QStringLiteral("INSERT INTO numbers (value) VALUES (?)"), {value}); }

    QList<int> stored() const
    {
        // Sorting by value lets each test compare against one fixed list, whatever order the rows
        // went in.
        QSqlQuery query = database.run(QStringLiteral("SELECT value FROM numbers ORDER BY value"));
        QList<int> values;
        while (query.next())
            values.append(query.value(0).toInt());
        return values;
    }
};

} // namespace

// Units of statements that nest inside each other and inside a caller's transaction.
class TestBackendSavepoint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nestedUnitsKeepWhatIsReleasedAndUndoTheRest()
    {
        Numbers numbers;
        numbers.database.beginTransaction();
        {
            Savepoint outer(numbers.database);
            numbers.add(1);
            {
                Savepoint kept(numbers.database);
                numbers.add(2);
                kept.release();
            }
            try {
                Savepoint failing(numbers.database);
                numbers.add(3);
                // The throw leaves the scope without release(), so the destructor undoes the 3.
                throw std::runtime_error("failed half-way");
            } catch (const std::runtime_error &) {
            }
            {
                Savepoint middle(numbers.database);
                numbers.add(4);
                {
                    Savepoint dropped(numbers.database);
                    // This unit is never released, so leaving the block undoes only the 5. The 6
                    // added after it belongs to middle and stays.
                    numbers.add(5);
                }
                numbers.add(6);
                middle.release();
            }
            outer.release();
        }
        // Still inside the caller's transaction: the units did not end it.
        numbers.add(7);
        numbers.database.commit();
        // Traced: outer 1, kept 2, failing 3 dropped, middle 4 and 6, dropped 5 undone, then 7 in
        // the caller's transaction, giving 1, 2, 4, 6, 7.
        QCOMPARE(numbers.stored(), QList<int>({1, 2, 4, 6, 7}));
    }

    void anUndoneUnitTakesItsReleasedInnerUnitsWithIt()
    {
        Numbers numbers;
        {
            Savepoint outer(numbers.database);
            numbers.add(1);
            Savepoint inner(numbers.database);
            numbers.add(2);
            inner.release();
        }
        // No transaction was open and outer was never released, so both 1 and 2 are gone even
        // though inner was released.
        QCOMPARE(numbers.stored(), QList<int>());
        // Outside any transaction a released unit keeps its work.
        Savepoint alone(numbers.database);
        numbers.add(3);
        alone.release();
        QCOMPARE(numbers.stored(), QList<int>({3}));
    }
};

QTEST_GUILESS_MAIN(TestBackendSavepoint)
#include "tst_backend_savepoint.moc"
