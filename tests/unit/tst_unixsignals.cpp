#include "platform/posix/unixsignals.h"

#include <QList>
#include <QTest>

#include <memory>

#include <signal.h>

namespace {

struct Heard
{
    QList<int> numbers;
};

std::unique_ptr<UnixSignals> watch(std::initializer_list<int> signalNumbers, Heard &heard)
{
    auto watcher = std::make_unique<UnixSignals>(signalNumbers);
    QObject::connect(watcher.get(), &UnixSignals::received, watcher.get(),
                     [&heard](int number) { heard.numbers << number; });
    return watcher;
}

void (*currentHandler(int number))(int)
{
    struct sigaction now {};
    ::sigaction(number, nullptr, &now);
    return now.sa_handler;
}

} // namespace

class TestUnixSignals final : public QObject
{
    Q_OBJECT

private slots:
    void reportedOnTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void reportedOnTheEventLoop()
    {
        QFETCH(int, number);
        Heard heard;
        auto watcher = watch({SIGTERM, SIGHUP, SIGINT}, heard);
        ::raise(number);
        // The handler only wakes the loop: nothing is reported until the loop runs.
        QCOMPARE(heard.numbers, QList<int>());
        QTRY_COMPARE(heard.numbers, QList<int>{number});
    }

    // Signals that come before the loop turns are each reported, in the order they came.
    void aBurstIsReportedWholeAndInOrder()
    {
        Heard heard;
        auto watcher = watch({SIGTERM, SIGHUP, SIGINT}, heard);
        ::raise(SIGHUP);
        ::raise(SIGINT);
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        QTRY_COMPARE(heard.numbers, (QList<int>{SIGHUP, SIGINT, SIGTERM, SIGHUP}));
    }

    // Once the watcher goes, each signal has again the handler it had before.
    void theEarlierHandlersComeBack()
    {
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGINT, SIG_DFL);
        Heard heard;
        auto watcher = watch({SIGHUP, SIGINT}, heard);
        QVERIFY(currentHandler(SIGHUP) != SIG_IGN);
        QVERIFY(currentHandler(SIGINT) != SIG_DFL);
        watcher.reset();
        QVERIFY(currentHandler(SIGHUP) == SIG_IGN);
        QVERIFY(currentHandler(SIGINT) == SIG_DFL);
        // Ignored as before the watcher: the test goes on.
        ::raise(SIGHUP);
        ::signal(SIGHUP, SIG_DFL);
    }

    // A signal caught for a watcher that went before the loop turned is not reported to the
    // next one.
    void aLaterWatcherHearsOnlyItsOwn()
    {
        Heard first;
        auto early = watch({SIGTERM, SIGINT}, first);
        ::raise(SIGTERM);
        early.reset();
        Heard second;
        auto later = watch({SIGTERM, SIGINT}, second);
        ::raise(SIGINT);
        QTRY_COMPARE(second.numbers, QList<int>{SIGINT});
        QCOMPARE(first.numbers, QList<int>());
    }
};

QTEST_GUILESS_MAIN(TestUnixSignals)
#include "tst_unixsignals.moc"
