// The program's message boxes on a real X server: what answers a question, what closes a
// notice, and how a text is laid out.
#include "platform/messages.h"
#include "tests/support/holds.h"
#include "tests/support/x11window.h"
#include "widgets/returnkeyfilter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString restoreQuestion = QStringLiteral(
    "Do you want to restore the Pinlets window ? ( Note-Selecting 'No' will close the program.)");
const QString exitQuestion = QStringLiteral("Do you want to save all open pinlets ?");
const QString exitAnywayQuestion = QStringLiteral(
    "These Pinlets could not be saved:\n\nNote 3 (Note3.TXT): Permission denied\n\n"
    "Do you want to exit anyway ? Their text will be lost.");

QDialog *shownBox()
{
    return qobject_cast<QDialog *>(QApplication::activeModalWidget());
}

QDialogButtonBox *buttonBox(QDialog *box)
{
    return box->findChild<QDialogButtonBox *>();
}

QPushButton *button(QDialog *box, QDialogButtonBox::StandardButton which)
{
    return buttonBox(box)->button(which);
}

// The label that shows the message, found by what it says.
QLabel *textLabel(QDialog *box, const QString &text)
{
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Plays one key as the keyboard would: to the widget that holds the focus. "close" is the
// close request; "alt+y" and the like hold Alt.
void press(QDialog *box, const QString &key)
{
    if (key == "close") {
        QVERIFY(!box->close());
        return;
    }
    Qt::KeyboardModifiers modifiers;
    QString name = key;
    if (name.startsWith("alt+")) {
        modifiers = Qt::AltModifier;
        name.remove(0, 4);
    }
    static const QMap<QString, Qt::Key> keys{{"Escape", Qt::Key_Escape}, {"Return", Qt::Key_Return},
                                             {"Enter", Qt::Key_Enter},   {"Tab", Qt::Key_Tab},
                                             {"space", Qt::Key_Space},   {"y", Qt::Key_Y},
                                             {"n", Qt::Key_N},           {"o", Qt::Key_O}};
    QVERIFY2(keys.contains(name), qPrintable(key));
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && focused->window() == box);
    QTest::keyClick(focused, keys.value(name), modifiers);
}

// Shows a box through Messages and runs `play` on it once it has the keyboard. A box still
// open five seconds later is taken down, so a key that fails to answer fails the test
// instead of hanging it; `timedOut` then says so.
void whileShown(const std::function<void(QDialog *)> &play, bool &timedOut)
{
    timedOut = false;
    QTimer::singleShot(0, qApp, [play, &timedOut] {
        QPointer<QDialog> box = shownBox();
        QVERIFY(box);
        QTimer::singleShot(5000, box, [box, &timedOut] {
            timedOut = true;
            box->done(QDialog::Rejected);
        });
        QVERIFY(QTest::qWaitForWindowActive(box));
        play(box);
    });
}

} // namespace

class TestMessageDialog final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReturnKeyFilter::installOnApplication(); }

    void questionKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        // What answers: "Yes", "No", or "open" when the keys leave the question unanswered.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Return takes the default Yes") << QStringList{"Return"} << "Yes";
        QTest::newRow("keypad Enter takes the default Yes") << QStringList{"Enter"} << "Yes";
        QTest::newRow("alt+y") << QStringList{"alt+y"} << "Yes";
        QTest::newRow("alt+n") << QStringList{"alt+n"} << "No";
        QTest::newRow("y alone") << QStringList{"y"} << "Yes";
        QTest::newRow("n alone") << QStringList{"n"} << "No";
        QTest::newRow("Tab to No, Return") << QStringList{"Tab", "Return"} << "No";
        QTest::newRow("Tab to No, Space") << QStringList{"Tab", "space"} << "No";
        QTest::newRow("Tab twice comes back to Yes") << QStringList{"Tab", "Tab", "Return"} << "Yes";
        QTest::newRow("Escape is ignored") << QStringList{"Escape"} << "open";
        QTest::newRow("Escape twice is ignored") << QStringList{"Escape", "Escape"} << "open";
        QTest::newRow("the close request is ignored") << QStringList{"close"} << "open";
        QTest::newRow("a letter of no button is ignored") << QStringList{"o"} << "open";
        QTest::newRow("Escape on No is ignored") << QStringList{"Tab", "Escape"} << "open";
    }

    void questionKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, outcome);
        bool timedOut = false;
        bool leftOpen = false;
        whileShown(
            [&](QDialog *box) {
                for (const QString &key : keys)
                    press(box, key);
                if (outcome != "open")
                    return;
                // Nothing that answers may be on its way either: the box stays open for the
                // time a click's animation takes, then the mouse answers, and must still find it.
                leftOpen = holdsFor([&] { return box->isVisible(); }, 300);
                if (box->isVisible())
                    QTest::mouseClick(button(box, QDialogButtonBox::Yes), Qt::LeftButton);
            },
            timedOut);
        const Messages::Answer answer = Messages::ask(exitQuestion);
        QVERIFY(!timedOut);
        if (outcome == "open") {
            QVERIFY(leftOpen);
            QCOMPARE(answer, Messages::Answer::Yes); // the mouse's answer
        } else {
            QCOMPARE(answer, outcome == "Yes" ? Messages::Answer::Yes : Messages::Answer::No);
        }
    }

    void noticeCloses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("keypad Enter") << "Enter";
        QTest::newRow("Space on OK") << "space";
    }

    void noticeCloses()
    {
        QFETCH(QString, key);
        bool timedOut = false;
        whileShown([&](QDialog *box) { press(box, key); }, timedOut);
        Messages::inform(QStringLiteral("You have an unused Pinlet already opened"));
        QVERIFY(!timedOut);
    }

    void noticeClosesOnCloseRequest()
    {
        bool timedOut = false;
        bool closed = false;
        whileShown([&](QDialog *box) { closed = box->close(); }, timedOut);
        Messages::inform(QStringLiteral("You can not have more than 10 Pinlets open at one time"));
        QVERIFY(!timedOut);
        QVERIFY(closed);
    }

    // The hints on the X window decide whether a window manager draws a close box and acts on
    // Alt+F4: a question offers no close, a notice does.
    void closeBoxOnlyOnNotices_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("offersClose");
        QTest::newRow("question") << true << false;
        QTest::newRow("notice") << false << true;
    }

    void closeBoxOnlyOnNotices()
    {
        QFETCH(bool, question);
        QFETCH(bool, offersClose);
        bool timedOut = false;
        bool offered = !offersClose;
        whileShown(
            [&](QDialog *box) {
                offered = X11Window::offersClose(box);
                QTest::mouseClick(button(box, question ? QDialogButtonBox::No : QDialogButtonBox::Ok),
                                  Qt::LeftButton);
            },
            timedOut);
        if (question)
            QCOMPARE(Messages::ask(exitQuestion), Messages::Answer::No);
        else
            Messages::inform(QStringLiteral("You have an unused Pinlet already opened"));
        QVERIFY(!timedOut);
        QCOMPARE(offered, offersClose);
    }

    void boxLooks_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("question") << true << QStringList{"&Yes", "&No"};
        QTest::newRow("notice") << false << QStringList{"OK"};
    }

    void boxLooks()
    {
        QFETCH(bool, question);
        QFETCH(QStringList, buttons);
        bool timedOut = false;
        QString title;
        QStringList captions;
        QString focusedCaption;
        bool hasIcon = false;
        whileShown(
            [&](QDialog *box) {
                title = box->windowTitle();
                for (QAbstractButton *b : buttonBox(box)->buttons())
                    captions << b->text();
                if (auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget()))
                    focusedCaption = focused->text();
                for (const QLabel *label : box->findChildren<QLabel *>())
                    hasIcon = hasIcon || !label->pixmap().isNull();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            timedOut);
        if (question)
            Messages::ask(exitQuestion);
        else
            Messages::inform(QStringLiteral("You have an unused Pinlet already opened"));
        QVERIFY(!timedOut);
        QCOMPARE(title, QStringLiteral("Kestrow Software"));
        QCOMPARE(captions, buttons);
        QVERIFY(hasIcon);
        QCOMPARE(focusedCaption, buttons.first()); // Yes (or OK) holds the keyboard
    }

    // Every text shows as written: on one line, or on its own lines, unless a line would be
    // wider than the screen.
    void textAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("minimumBoxWidth");
        QTest::newRow("the restore question, wider than 500 pixels") << restoreQuestion << 1 << 501;
        QTest::newRow("Exit's question") << exitQuestion << 1 << 0;
        QTest::newRow("the exit anyway question keeps its line breaks") << exitAnywayQuestion << 5 << 0;
    }

    void textAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, minimumBoxWidth);
        bool timedOut = false;
        int boxWidth = 0, labelHeight = 0, labelWidth = 0, lineSpacing = 1, widestLine = 0;
        whileShown(
            [&](QDialog *box) {
                const QLabel *label = textLabel(box, text); // the text as written, untouched
                QVERIFY(label);
                boxWidth = box->frameGeometry().width();
                labelHeight = label->height();
                labelWidth = label->contentsRect().width();
                lineSpacing = label->fontMetrics().lineSpacing();
                for (const QString &line : text.split('\n'))
                    widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(line));
                QTest::mouseClick(button(box, QDialogButtonBox::Yes), Qt::LeftButton);
            },
            timedOut);
        QCOMPARE(Messages::ask(text), Messages::Answer::Yes);
        QVERIFY(!timedOut);
        QVERIFY2(boxWidth >= minimumBoxWidth, qPrintable(QString::number(boxWidth)));
        QVERIFY2(labelWidth >= widestLine, qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(widestLine)));
        // A label of N lines stands between N and N + 1 line spacings tall.
        QVERIFY2(labelHeight >= lines * lineSpacing - lineSpacing / 2 && labelHeight < (lines + 1) * lineSpacing,
                 qPrintable(QStringLiteral("%1 px, line spacing %2").arg(labelHeight).arg(lineSpacing)));
    }

    void textWiderThanTheScreenWraps()
    {
        const QString text = QStringLiteral("A long message that goes on and on. ").repeated(60).trimmed();
        bool timedOut = false;
        int boxWidth = 0, labelHeight = 0, lineSpacing = 1;
        whileShown(
            [&](QDialog *box) {
                boxWidth = box->width();
                const QLabel *label = textLabel(box, text);
                QVERIFY(label);
                labelHeight = label->height();
                lineSpacing = box->fontMetrics().lineSpacing();
                QTest::mouseClick(button(box, QDialogButtonBox::Ok), Qt::LeftButton);
            },
            timedOut);
        Messages::inform(text);
        QVERIFY(!timedOut);
        const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
        QCOMPARE(screenWidth, 1280); // the private display of tests/support/with-xvfb.sh
        QVERIFY2(boxWidth <= screenWidth, qPrintable(QString::number(boxWidth)));
        QVERIFY2(labelHeight >= 2 * lineSpacing, qPrintable(QString::number(labelHeight)));
    }
};

QTEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
