// Help opens the program's help file at its contents, in a viewer window beside the program,
// from the Help button and from Help > Contents alike. The file's path is fixed when the
// program is built, so a program started in another folder, even one that holds a file of
// the same name, opens the same file.
#include "desktop/helpfilepath.h"
#include "tests/support/onscreen.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>

using namespace OnScreen;

namespace {

QWidget *shownViewer()
{
    QWidget *viewer = topLevel("helpViewer");
    return viewer && viewer->isVisible() ? viewer : nullptr;
}

int viewersShown()
{
    int shown = 0;
    for (const QString &title : shownTitles())
        shown += title.startsWith("Pinlets Help");
    return shown;
}

// A click at the right of the Contents heading puts the cursor before the first link, Tab
// goes to that link and Enter follows it.
bool followFirstLink(QWidget *viewer)
{
    auto *browser = viewer->findChild<QTextBrowser *>("helpText");
    if (!browser || !activate(viewer)) {
        qWarning("followFirstLink: no help text to click");
        return false;
    }
    const QRectF heading = browser->document()->documentLayout()->blockBoundingRect(browser->document()->begin());
    const QPoint at(browser->viewport()->width() - 40, int(heading.center().y()) - browser->verticalScrollBar()->value());
    return click(browser->viewport(), at) && press(Qt::Key_Tab) && press(Qt::Key_Return);
}

} // namespace

class TestHelpContents final : public QObject
{
    Q_OBJECT

private slots:
    void theBuildNamesTheHelpFile()
    {
        QCOMPARE(HelpFilePath::value(), QStringLiteral(CONFIGURED_HELP_FILE));
        const QFileInfo file(HelpFilePath::value());
        QVERIFY(file.isAbsolute());
        QCOMPARE(file.fileName(), QString("Pinlets.hlp"));
        QVERIFY2(file.isFile(), "the build keeps a copy of the help file beside the program");
    }

    void helpContents()
    {
        if (!QFileInfo(HelpFilePath::value()).isFile())
            QSKIP("the build keeps no copy of the help file beside the program");
        BoxAnswers boxes;

        // From the first folder, with the Help button.
        {
            WorkingFolder first;
            const auto program = startProgram();
            QVERIFY(clickButton(*program, "cmdHelp"));
            QTRY_VERIFY(shownViewer());
            QPointer<QWidget> viewer = shownViewer();
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - Contents"));
            QVERIFY(QTest::qWaitForWindowExposed(viewer));
            QCOMPARE(viewersShown(), 1);

            QVERIFY(followFirstLink(viewer));
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - The notes"));
            QVERIFY(press(Qt::Key_B, Qt::AltModifier));
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - Contents"));
            QVERIFY(followFirstLink(viewer));
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - The notes"));
            QVERIFY(click(viewer->findChild<QPushButton *>("helpContents")));
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - Contents"));

            // The viewer does not block the program: Help again reuses it, at its contents.
            QVERIFY(followFirstLink(viewer));
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - The notes"));
            QVERIFY(clickButton(*program, "cmdHelp"));
            QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - Contents"));
            QCOMPARE(viewersShown(), 1);
            QCOMPARE(shownViewer(), viewer.data());
            QVERIFY(program->isVisible());
        }
        QCOMPARE(viewersShown(), 0);

        // From a second folder that holds a decoy of the same name, through Help > Contents.
        WorkingFolder second;
        putFile("Pinlets.hlp", "<html><head><title>Decoy</title></head><body><h2>Contents</h2>"
                               "<p>The wrong file.</p></body></html>\n");
        const auto program = startProgram();
        QVERIFY(activate(program.get()));
        QVERIFY(press(Qt::Key_H, Qt::AltModifier));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(press(Qt::Key_C));
        QTRY_VERIFY(shownViewer());
        QWidget *viewer = shownViewer();
        QTRY_COMPARE(viewer->windowTitle(), QString("Pinlets Help - Contents"));
        QCOMPARE(viewersShown(), 1);
        QCOMPARE(viewer->findChild<QTextBrowser *>("helpText")->source().toLocalFile(),
                 QStringLiteral(CONFIGURED_HELP_FILE));
        for (const QString &title : shownTitles())
            QVERIFY2(!title.contains("Decoy"), qPrintable(title));
        QVERIFY(QTest::qWaitForWindowExposed(viewer));

        // The viewer shows text: dark pixels below its buttons.
        const QImage image = viewer->grab().toImage();
        int dark = 0;
        for (int y = 60; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY2(dark > 500, qPrintable(QString("%1 dark pixels").arg(dark)));
        QVERIFY(boxes.seen.isEmpty());
    }
};

QTEST_MAIN(TestHelpContents)
#include "tst_helpcontents.moc"
