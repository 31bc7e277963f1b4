/*
 * Checks that a save registered with AbruptExit runs when the process ends through exit(), and
 * that it runs once and only while its context object lives. Since exit() would end the test
 * itself, childSaves() forks a child that registers saves according to a plan and exits, while the
 * parent collects through a pipe what the saves wrote. The child's exit status is checked as well,
 * so a crash during the save is not taken for silence.
 */
#include "platform/posix/abruptexit.h"

#include <QObject>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a child process wrote into the pipe before it ended through exit(), as the toolkit
// ends it when the display goes away.
QByteArray childSaves(const QString &plan)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const int out = pipeEnds[1];
        // The returned function copies the descriptor and a pointer to a string literal, both
        // still valid during exit(). It calls write() directly, so no stdio buffer has to be
        // flushed for the text to reach the parent.
        auto saveAs = [out](const char *what) {
            return [out, what] { [[maybe_unused]] auto n = ::write(out, what, std::strlen(what)); };
        };
        auto first = std::make_unique<QObject>();
        QObject second;
        AbruptExit::saveOnExit(first.get(), saveAs("first"));
        if (plan == "replaced")
            AbruptExit::saveOnExit(&second, saveAs("second"));
        if (plan == "context gone")
            first.reset();
        // std::exit() runs the exit handlers without destroying the local objects of this
        // function. Both contexts are thus still alive when the save runs, unless the plan has
        // reset the first.
        std::exit(3);
    }
    ::close(pipeEnds[1]);
    QByteArray saved;
    char buffer[64];
    ssize_t count = 0;
    // read() reports the end of the pipe only when no write end is open, so the parent had to
    // close its own copy first. The loop also joins text that arrives in several pieces.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        saved.append(buffer, count);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 3)
        return "<the child did not exit with its status>";
    return saved;
}

} // namespace

class TestAbruptExit final : public QObject
{
    Q_OBJECT

private slots:
    void savesOnceWhileItsContextLives_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QByteArray>("saved");
        // "alive" matches neither special plan, so just the first save is registered.
        QTest::newRow("context alive at exit") << "alive" << QByteArray("first");
        QTest::newRow("context gone before exit") << "context gone" << QByteArray();
        QTest::newRow("a later save replaces the first") << "replaced" << QByteArray("second");
    }
    void savesOnceWhileItsContextLives()
    {
        QFETCH(QString, plan);
        QFETCH(QByteArray, saved);
        QCOMPARE(childSaves(plan), saved);
    }
};

QTEST_APPLESS_MAIN(TestAbruptExit)
#include "tst_abruptexit.moc"
