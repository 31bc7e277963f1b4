// The stand-ins for the desktop's services: each is in place while it lives, passes on what it
// does not script, and puts back exactly what it replaced.
#include "platform/messages.h"
#include "platform/pageprinter.h"
#include "platform/posix/programend.h"
#include "tests/support/pagerecorder.h"
#include "tests/support/scriptedprompter.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

class TestPlatformServices final : public QObject
{
    Q_OBJECT

private slots:
    // Three stand-ins at once, made in the order of the row: every service reaches the one that
    // scripts it, whichever was made last.
    void eachServiceReachesItsStandIn_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("prompter, end, printer") << "PEL";
        QTest::newRow("printer, end, prompter") << "LEP";
        QTest::newRow("end, printer, prompter") << "ELP";
    }
    void eachServiceReachesItsStandIn()
    {
        QFETCH(QString, order);
        std::vector<std::unique_ptr<StandInServices>> made;
        for (const QChar which : order) {
            if (which == 'P')
                made.push_back(std::make_unique<ScriptedPrompter>());
            else if (which == 'E')
                made.push_back(std::make_unique<EndRecorder>());
            else
                made.push_back(std::make_unique<PageRecorder>());
        }
        auto *asked = findStandIn<ScriptedPrompter>(made);
        auto *ended = findStandIn<EndRecorder>(made);
        auto *printed = findStandIn<PageRecorder>(made);
        QVERIFY(asked && ended && printed);

        asked->answerNext(Messages::Answer::Yes);
        QCOMPARE(Messages::ask(QStringLiteral("Do you want to save all open pinlets ?")), Messages::Answer::Yes);
        Messages::inform(QStringLiteral("You have an unused Pinlet already opened"));
        PagePrinter::printPage(QStringLiteral("Pinlets"), [](QPainter &painter, double, double) {
            painter.drawText(QPointF(100, 100), QStringLiteral("page"));
        });
        QWidget shown;
        shown.show();
        ProgramEnd::end(3);

        QCOMPARE(asked->questions, QStringList{"Do you want to save all open pinlets ?"});
        QCOMPARE(asked->notices, QStringList{"You have an unused Pinlet already opened"});
        QCOMPARE(printed->jobs.size(), 1);
        QCOMPARE(printed->jobs.first().name, QString("Pinlets"));
        QCOMPARE(ended->statuses, QList<int>{3});
        // Ending takes every window off the screen.
        QVERIFY(shown.isHidden());

        // Made last, destroyed first, as locals in a test are.
        while (!made.empty())
            made.pop_back();
    }

    // A stand-in made after another and gone before it hands the services back to the first.
    void theReplacedServicesComeBack()
    {
        EndRecorder outer;
        {
            EndRecorder inner;
            ProgramEnd::end(1);
            QCOMPARE(inner.statuses, QList<int>{1});
        }
        ProgramEnd::end(2);
        QCOMPARE(outer.statuses, QList<int>{2});
        QCOMPARE(&PlatformServices::current(), static_cast<PlatformServices *>(&outer));
    }

private:
    template <typename StandIn>
    static StandIn *findStandIn(const std::vector<std::unique_ptr<StandInServices>> &made)
    {
        for (const auto &standIn : made) {
            if (auto *found = dynamic_cast<StandIn *>(standIn.get()))
                return found;
        }
        return nullptr;
    }
};

QTEST_MAIN(TestPlatformServices)
#include "tst_platformservices.moc"
