// The registry behind shared(): what is registered is what shared() gives, registrations nest,
// and asking for what nobody registered ends the process with a message.
#include "core/shared_instance.h"

#include <QProcess>
#include <QTest>

namespace {

struct Service
{
    // The id tells the outer and inner registrations apart.
    int id = 0;
};

// The virtual destructor makes Base polymorphic. Derived is registered under Base through
// add<Base>.
struct Base
{
    virtual ~Base() = default;
};

struct Derived final : Base
{
};

struct NeverRegistered
{
};

} // namespace

class SharedInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A registration lasts for its scope. An inner one hides the outer until it is destroyed, and
    // after both end find() gives nullptr again.
    void registrationsNest()
    {
        QCOMPARE(SharedInstance<Service>::find(), nullptr);
        Service outer{1};
        Service inner{2};
        {
            SharedInstance<Service>::Registration outerRegistration(outer);
            QCOMPARE(&SharedInstance<Service>::get(), &outer);
            {
                SharedInstance<Service>::Registration innerRegistration(inner);
                QCOMPARE(SharedInstance<Service>::get().id, 2);
            }
            QCOMPARE(SharedInstance<Service>::get().id, 1);
        }
        QCOMPARE(SharedInstance<Service>::find(), nullptr);
    }

    void severalRegistrationsEndLastFirst()
    {
        Service first{1};
        Service second{2};
        Derived derived;
        {
            // add() returns the registrations object so calls chain. The second Service hides the
            // first, and the whole set is undone when the scope ends.
            SharedRegistrations registrations;
            registrations.add(first).add(second).add<Base>(derived);
            QCOMPARE(SharedInstance<Service>::get().id, 2);
            QCOMPARE(&SharedInstance<Base>::get(), static_cast<Base *>(&derived));
        }
        QCOMPARE(SharedInstance<Service>::find(), nullptr);
        QCOMPARE(SharedInstance<Base>::find(), nullptr);
    }

    // The check runs in a child copy of this executable, so ending the process does not stop the
    // test run. The child must crash or exit nonzero and print the message on standard error.
    void askingForAnUnregisteredClassEndsTheProcess()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SHARED_INSTANCE_ASK_UNREGISTERED"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath());
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0);
        QVERIFY2(process.readAllStandardError().contains("No shared instance is registered"), "no message");
    }
};

// A hand-written main, so the child branch runs before any QCoreApplication or test. Returning 0
// is reached only if get() returns, and the parent's exit-code check rejects that.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("SHARED_INSTANCE_ASK_UNREGISTERED")) {
        (void)SharedInstance<NeverRegistered>::get();
        return 0;
    }
    QCoreApplication app(argc, argv);
    SharedInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_instance.moc"
