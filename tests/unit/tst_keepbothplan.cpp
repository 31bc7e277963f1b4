/*
 * Checks the step KeepBoth::plan() picks before a note's own text goes into a file that may have
 * changed since it was read. Each row gives the bytes known from the last read, the bytes there
 * now, the note's own bytes and the free slots, and expects a step with the slot for the other
 * text. The words "missing" and "never looked" are not file contents: readResult() turns them into
 * those states.
 */
#include "notes/keepbothplan.h"
#include "tests/support/readresults.h"

#include <QTest>

using Step = KeepBoth::Plan::Step;
// QTest keeps column values in a QVariant, so addColumn<Step>() and QFETCH need Step known as a
// metatype.
Q_DECLARE_METATYPE(Step)

class TestKeepBothPlan final : public QObject
{
    Q_OBJECT

private slots:
    void plan_data()
    {
        QTest::addColumn<QByteArray>("known");
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<QByteArray>("own");
        QTest::addColumn<QList<int>>("free");
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("otherSlot");

        // Two free slots show which one is taken: the rows that need a slot expect 4, the first in
        // the list.
        const QList<int> free{4, 7};
        QTest::newRow("file as read") << QByteArray("read\r\n") << QByteArray("read\r\n") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("file changed") << QByteArray("read\r\n") << QByteArray("theirs\r\n") << QByteArray("mine\r\n") << free << Step::OtherTextFirst << 4;
        QTest::newRow("file changed, one free note") << QByteArray("read\r\n") << QByteArray("theirs\r\n") << QByteArray("mine\r\n") << QList<int>{9} << Step::OtherTextFirst << 9;
        QTest::newRow("file changed, no free note") << QByteArray("read\r\n") << QByteArray("theirs\r\n") << QByteArray("mine\r\n") << QList<int>() << Step::NoFreeSlot << 0;
        QTest::newRow("file removed") << QByteArray("read\r\n") << QByteArray("missing") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("file removed, no free note") << QByteArray("read\r\n") << QByteArray("missing") << QByteArray("mine\r\n") << QList<int>() << Step::WriteOwn << 0;
        // A line break alone is an empty text, so there is nothing to keep and no slot is used.
        QTest::newRow("file emptied") << QByteArray("read\r\n") << QByteArray("\r\n") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("file emptied to nothing") << QByteArray("read\r\n") << QByteArray("") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("both typed the same") << QByteArray("read\r\n") << QByteArray("mine\r\n") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        // The comparison goes by bytes: "mine" and "mine\r\n" differ, so the file's version moves
        // to slot 4.
        QTest::newRow("same text, other line ending") << QByteArray("read\r\n") << QByteArray("mine") << QByteArray("mine\r\n") << free << Step::OtherTextFirst << 4;
        QTest::newRow("read missing, file appeared") << QByteArray("missing") << QByteArray("theirs\r\n") << QByteArray("mine\r\n") << free << Step::OtherTextFirst << 4;
        QTest::newRow("read missing, still missing") << QByteArray("missing") << QByteArray("missing") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("never looked, file holds a text") << QByteArray("never looked") << QByteArray("theirs\r\n") << QByteArray("mine\r\n") << free << Step::OtherTextFirst << 4;
        QTest::newRow("never looked, file empty") << QByteArray("never looked") << QByteArray("\r\n") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("never looked, file missing") << QByteArray("never looked") << QByteArray("missing") << QByteArray("mine\r\n") << free << Step::WriteOwn << 0;
        QTest::newRow("read empty, file has a text") << QByteArray("\r\n") << QByteArray("theirs\r\n") << QByteArray("mine\r\n") << free << Step::OtherTextFirst << 4;
    }
    void plan()
    {
        QFETCH(QByteArray, known);
        QFETCH(QByteArray, now);
        QFETCH(QByteArray, own);
        QFETCH(QList<int>, free);
        QFETCH(Step, step);
        QFETCH(int, otherSlot);
        // The state now is dereferenced, so "never looked" can stand only in the known column,
        // which is passed on as it is.
        const KeepBoth::Plan plan = KeepBoth::plan(readResult(known), *readResult(now), own, free);
        QCOMPARE(plan.step, step);
        // Only OtherTextFirst names a slot; WriteOwn and NoFreeSlot expect 0.
        QCOMPARE(plan.otherSlot, otherSlot);
    }
};

QTEST_APPLESS_MAIN(TestKeepBothPlan)
#include "tst_keepbothplan.moc"
