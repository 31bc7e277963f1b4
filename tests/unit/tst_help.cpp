#include "control/mainwindow.h"
#include "desktop/helpcontrol.h"
#include "desktop/helpfilepath.h"
#include "tests/support/notefiles.h"
#include "tests/support/standinprogram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A small book, long enough that each of its two topics can be scrolled to the top of the view.
QByteArray fixtureBook(const QByteArray &title = "Fixture Book", const QByteArray &lead = {})
{
    // The same filler follows both topics. Without it after the second one, the page would end too
    // soon for that heading to reach the top of the view.
    QByteArray filler;
    for (int line = 1; line <= 60; ++line)
        filler += "<p>Filler line " + QByteArray::number(line) + ".</p>\n";
    // The lead goes before the first heading, so a test can put ordinary text there. An empty
    // title still writes the title element, with nothing in it.
    return "<html><head><title>" + title + "</title></head><body>\n" + lead
           + "<h2 id=\"start\">Start Here</h2>\n<p>Read <a href=\"#second\">The Second Topic</a> next.</p>\n"
           + filler + "<h2 id=\"second\">The Second Topic</h2>\n<p>Back to <a href=\"#start\">the start</a>.</p>\n"
           + filler + "</body></html>\n";
}

// Hidden windows are passed over, so a viewer that has been closed but not yet deleted no longer
// counts.
QList<QWidget *> visibleViewers()
{
    QList<QWidget *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "helpViewer" && window->isVisible())
            found << window;
    }
    return found;
}

// The one viewer on the screen, or nullptr when there is none or more than one.
QWidget *theViewer()
{
    const QList<QWidget *> viewers = visibleViewers();
    return viewers.size() == 1 ? viewers.front() : nullptr;
}

// Lets a null viewer through as a null page, so the result of theViewer() can be passed in
// directly. A caller that has not checked the viewer must check the page.
QTextBrowser *pageOf(QWidget *viewer)
{
    return viewer ? viewer->findChild<QTextBrowser *>("helpText") : nullptr;
}

// The line at the top of the view: what the reader sees first.
QString topLine(QTextBrowser *page)
{
    // The point is in viewport coordinates, just inside the top left corner. The whole block is
    // returned, so a paragraph wrapped over several lines still gives its full text.
    return page->cursorForPosition(QPoint(10, 5)).block().text();
}

// Clicks the link whose words are on show, as a reader would with the mouse.
bool clickLink(QTextBrowser *page, const QString &words)
{
    // The search starts at the beginning of the document and ignores case, so the first match
    // counts. In the fixture book "The Second Topic" is found in the link under the first heading,
    // before the heading of the same name.
    const QTextCursor found = page->document()->find(words);
    if (found.isNull())
        return false;
    QTextCursor inside(page->document());
    // One character in, the point falls within the link rather than on its edge, where the page
    // might report no anchor.
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = page->cursorRect(inside).center();
    // Fails when the first match is plain text rather than a link. Nothing here scrolls, so the
    // link must already be in view for the click to land on it.
    if (page->anchorAt(at).isEmpty())
        return false;
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Counts pixels darker than mid-grey, which tells a page with painted text from a blank light one.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
}

// Command 3 is the one that opens the viewer; otherCommandsAreDropped() shows that 0, 1 and 2 open
// none. Both values must be set before showHelp(), which takes no arguments.
void askForHelp(HelpControl *control, const QString &file)
{
    control->setHelpCommand(3);
    control->setHelpFile(file);
    control->showHelp();
}

// A file that even root cannot open for reading: a Unix socket.
bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Zeroed first, so that the copied path is followed by a zero byte, since the copy below
    // brings none of its own.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that fills the array exactly is refused too, as it would leave no room for the
    // closing zero: with 108 bytes, 107 is the longest that passes.
    if (name.size() >= int(sizeof address.sun_path))
        return false;
    memcpy(address.sun_path, name.constData(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding is what creates the entry in the file system. If the socket could not be made, bind
    // is not called and the result is false.
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    // Closing the descriptor does not remove the bound path, so the socket file is still there for
    // the test to open.
    if (fd >= 0)
        close(fd);
    return bound;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for its
// namesake, which then runs once for each row.
class TestHelp final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each table row, including those that failed, so a viewer left open
    // cannot make theViewer() see two windows in the next one. The wait keeps the event loop
    // turning until they are gone from the screen.
    void cleanup()
    {
        for (QWidget *viewer : visibleViewers())
            viewer->close();
        QTRY_VERIFY(visibleViewers().isEmpty());
    }

    // An absolute path keeps the choice of help file independent of the folder the program is
    // started from.
    void helpFileHasAFixedAbsolutePath()
    {
        const QString path = HelpFilePath::value();
        QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
        QCOMPARE(QFileInfo(path).fileName(), QString("Pinlets.hlp"));
    }

    void shippedHelpIsPlainHtml()
    {
        const QString path = QStringLiteral(RESOURCES_DIR "/Pinlets.hlp");
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Well-formed markup with nothing that runs or reaches out: only links inside the page.
        QXmlStreamReader xml(&file);
        // Links are checked against the ids only after the whole file is read, because the
        // contents list points forward to topics that come later.
        QStringList ids;
        QStringList links;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString tag = xml.name().toString();
            QVERIFY2(!QStringList({"script", "style", "link", "img", "iframe", "object", "embed"}).contains(tag),
                     qPrintable(tag));
            QVERIFY2(!xml.attributes().hasAttribute("src"), qPrintable(tag));
            if (xml.attributes().hasAttribute("id"))
                ids << xml.attributes().value("id").toString();
            if (tag == "a") {
                const QString href = xml.attributes().value("href").toString();
                // An anchor without an href gives an empty string here and fails as well.
                QVERIFY2(href.startsWith('#'), qPrintable(href));
                links << href.mid(1);
            }
        }
        // The loop also ends at the first markup error, so this check is what tells a complete
        // read from one cut short.
        QVERIFY2(!xml.hasError(), qPrintable(QString("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())));
        for (const QString &target : links)
            QVERIFY2(ids.contains(target), qPrintable(target));

        // As the viewer shows it: its title, the contents first, and every topic there.
        QTextBrowser page;
        // The type is given outright, so the .hlp ending plays no part in how the page is read.
        page.setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
        QCOMPARE(page.documentTitle(), QString("Pinlets Help"));
        QStringList headings;
        for (QTextBlock block = page.document()->begin(); block.isValid(); block = block.next()) {
            // Ordinary paragraphs have heading level 0.
            if (block.blockFormat().headingLevel() > 0)
                headings << block.text();
        }
        QCOMPARE(headings, (QStringList{"Contents", "The notes", "Where the notes are kept", "New Pinlet", "Save All",
                                        "Restore", "Delete All", "Choose Color", "Print", "Exit", "The tray icon",
                                        "About This Software"}));
        // Links are in document order, so the first eleven are the contents list: one for each of
        // the twelve headings except "Contents" itself. Links further down are free to change as
        // long as their targets exist.
        QCOMPARE(links.mid(0, 11), (QStringList{"notes", "files", "new", "saveall", "restore", "deleteall", "color",
                                                "print", "exit", "tray", "about"}));
    }

    // Crosses the two ways of asking for the contents with the presence of a file of the same name
    // in the program's folder, which must not be picked up.
    void contentsFromAnyFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("decoy");
        QTest::newRow("Help button") << "cmdHelp" << false;
        QTest::newRow("Contents menu item") << "mnuHelpall" << false;
        QTest::newRow("Help button, a Pinlets.hlp in the folder") << "cmdHelp" << true;
        QTest::newRow("Contents menu item, a Pinlets.hlp in the folder") << "mnuHelpall" << true;
    }
    void contentsFromAnyFolder()
    {
        QFETCH(QString, command);
        QFETCH(bool, decoy);
        const QString file = HelpFilePath::value();
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file + " is not there: the build keeps a copy beside the program"));
        StandInProgram program;
        if (decoy)
            putFile(program.folder.file("Pinlets.hlp"), "<html><head><title>Decoy</title></head><body>Wrong</body></html>");
        MainWindow &window = program.start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Whatever the help control was left at, Help sets the command and the file again.
        auto *control = window.findChild<HelpControl *>("CommonDialog1");
        QVERIFY(control);
        // Command 1 opens no viewer by itself, and the file named here is the decoy when there is
        // one. If either setting survived the click, the checks below would fail.
        control->setHelpCommand(1);
        control->setHelpFile(program.folder.file("Pinlets.hlp"));

        if (command == "cmdHelp")
            QTest::mouseClick(window.button("cmdHelp"), Qt::LeftButton);
        else
            window.menuAction("mnuHelpall")->trigger();

        // Looked up without waiting, so the viewer must be shown before the click or trigger
        // returns.
        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->windowTitle(), QString("Pinlets Help - Contents"));
        QTextBrowser *page = pageOf(viewer);
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->source(), QUrl::fromLocalFile(file));
        QVERIFY2(page->toPlainText().startsWith("Contents\nPinlets keeps up to ten short notes on your desktop."),
                 qPrintable(page->toPlainText().left(80)));
        QCOMPARE(topLine(page), QString("Contents"));
        // The checks above read the document, which would pass even if nothing were drawn.
        // Grabbing the viewport shows that text really reaches the screen.
        const int dark = darkPixels(page->viewport()->grab().toImage());
        QVERIFY2(dark > 500, qPrintable(QString("dark pixels: %1").arg(dark)));
        // The program says nothing of its own about help, and stays usable beside the viewer.
        QVERIFY(program.prompter.questions.isEmpty() && program.prompter.notices.isEmpty());
        QVERIFY(window.isVisible() && window.isEnabled());
    }

    void titleFromTheDocument_data()
    {
        QTest::addColumn<QByteArray>("opening"); // what comes before <html>
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("lead");
        QTest::addColumn<QString>("expected");
        QTest::newRow("titled") << QByteArray() << QByteArray("Fixture Book") << QByteArray() << "Fixture Book - Start Here";
        QTest::newRow("another title") << QByteArray() << QByteArray("Kestrow Notes") << QByteArray()
                                       << "Kestrow Notes - Start Here";
        // With no title in the document, the window falls back to "Pinlets Help", while the topic
        // still comes from the first heading.
        QTest::newRow("untitled") << QByteArray() << QByteArray() << QByteArray() << "Pinlets Help - Start Here";
        // The view opens on a paragraph with no heading above it, and the title must still name
        // the first topic.
        QTest::newRow("words before the first heading") << QByteArray() << QByteArray("Fixture Book")
                                                        << QByteArray("<p>A short book.</p>\n")
                                                        << "Fixture Book - Start Here";
        QTest::newRow("a doctype") << QByteArray("<!DOCTYPE html>\n") << QByteArray("Fixture Book") << QByteArray()
                                   << "Fixture Book - Start Here";
        QTest::newRow("a comment first") << QByteArray("<!-- notes -->\n") << QByteArray("Fixture Book") << QByteArray()
                                         << "Fixture Book - Start Here";
        // The first three bytes are the UTF-8 byte-order mark. Like the doctype and the comment
        // above, they put something ahead of the html tag that must not get the file rejected as
        // not HTML.
        QTest::newRow("a byte-order mark and blank lines") << QByteArray("\xef\xbb\xbf\n\n  ") << QByteArray("Fixture Book")
                                                           << QByteArray() << "Fixture Book - Start Here";
    }
    void titleFromTheDocument()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, lead);
        QFETCH(QString, expected);
        WorkingFolder folder;
        putFile(folder.file("Book.hlp"), opening + fixtureBook(title, lead));
        HelpControl control;
        askForHelp(&control, folder.file("Book.hlp"));
        QVERIFY(theViewer());
        QCOMPARE(theViewer()->windowTitle(), expected);
        QVERIFY(pageOf(theViewer())->isVisible());
    }

    void linksAndBack_data()
    {
        QTest::addColumn<QStringList>("steps"); // "link WORDS", "back" or "contents"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("backAvailable");
        QTest::newRow("at first") << QStringList() << "Fixture Book - Start Here" << "Start Here" << false;
        QTest::newRow("a link leads to its topic")
            << QStringList{"link The Second Topic"} << "Fixture Book - The Second Topic" << "The Second Topic" << true;
        QTest::newRow("Back returns") << QStringList{"link The Second Topic", "back"} << "Fixture Book - Start Here"
                                      << "Start Here" << false;
        // Shows the same place as "Back returns", but a followed link adds to the history instead
        // of undoing it, so Back stays available.
        QTest::newRow("a link back to the first topic")
            << QStringList{"link The Second Topic", "link the start"} << "Fixture Book - Start Here" << "Start Here"
            << true;
        QTest::newRow("Back twice") << QStringList{"link The Second Topic", "link the start", "back", "back"}
                                    << "Fixture Book - Start Here" << "Start Here" << false;
        QTest::newRow("Contents from a topic") << QStringList{"link The Second Topic", "contents"}
                                               << "Fixture Book - Start Here" << "Start Here" << true;
        // The history runs start, second topic, start. One step back lands on the second topic
        // with the first start still behind it, so Back remains enabled.
        QTest::newRow("Back after Contents") << QStringList{"link The Second Topic", "contents", "back"}
                                             << "Fixture Book - The Second Topic" << "The Second Topic" << true;
    }
    void linksAndBack()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, title);
        QFETCH(QString, top);
        QFETCH(bool, backAvailable);
        WorkingFolder folder;
        putFile(folder.file("Book.hlp"), fixtureBook());
        HelpControl control;
        askForHelp(&control, folder.file("Book.hlp"));
        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        // Clicks and cursor positions depend on the page being laid out at its real size, so the
        // window must be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QTextBrowser *page = pageOf(viewer);
        for (const QString &step : steps) {
            // Dropping the five characters of "link " leaves the words to click. A step that is
            // neither a link nor "back" presses Contents.
            if (step.startsWith("link "))
                QVERIFY2(clickLink(page, step.mid(5)), qPrintable(step));
            else
                QTest::mouseClick(viewer->findChild<QPushButton *>(step == "back" ? "helpBack" : "helpContents"),
                                  Qt::LeftButton);
        }
        QCOMPARE(viewer->windowTitle(), title);
        QCOMPARE(topLine(page), top);
        QCOMPARE(viewer->findChild<QPushButton *>("helpBack")->isEnabled(), backAvailable);
        // Following a link adds a fragment such as #second to the source, so it is removed before
        // comparing files.
        QCOMPARE(page->source().adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(folder.file("Book.hlp")));
    }

    void unusableFileReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes"); // what a "file" holds
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "missing" << QByteArray() << "there is no such file";
        QTest::newRow("a folder") << "folder" << QByteArray() << "it is a folder, not a file";
        // The content is a valid book, so only the missing permission can cause the report.
        QTest::newRow("no read permission") << "unreadable" << fixtureBook() << "it cannot be read";
        QTest::newRow("a socket") << "socket" << QByteArray() << "it cannot be read";
        // The length is passed because the data contains zero bytes; without it the array would
        // end after the first three.
        QTest::newRow("a Windows Help file") << "file" << QByteArray("?_\x03\x00\x10\x00\x00\x00\xff\xff", 10)
                                             << "it is not an HTML help file";
        QTest::newRow("plain text") << "file" << QByteArray("Pinlets keeps up to ten notes.\n")
                                    << "it is not an HTML help file";
        QTest::newRow("empty") << "file" << QByteArray("") << "it is not an HTML help file";
        // Starts with an angle bracket but no tag, so looking at the first character alone is not
        // enough to accept a file as HTML.
        QTest::newRow("a stray angle bracket") << "file" << QByteArray("<= ten notes\n") << "it is not an HTML help file";
    }
    void unusableFileReported()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        WorkingFolder folder;
        const QString path = folder.file("Pinlets.hlp");
        // The kind "missing" matches no branch, so nothing is created at the path.
        if (kind == "folder") {
            QVERIFY(QDir(folder.path()).mkdir("Pinlets.hlp"));
        } else if (kind == "unreadable") {
            if (geteuid() == 0)
                QSKIP("root reads any file, whatever its permissions");
            putFile(path, bytes);
            // The permission is taken away after writing, leaving the owner able to write but not
            // to read.
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        } else if (kind == "socket") {
            QVERIFY(makeSocket(path));
        } else if (kind == "file") {
            putFile(path, bytes);
        }
        ScriptedPrompter prompter;
        HelpControl control;
        // A working book shown first must not linger behind the report.
        putFile(folder.file("Good.hlp"), fixtureBook());
        askForHelp(&control, folder.file("Good.hlp"));
        askForHelp(&control, path);

        // Two requests have been made by now, so finding exactly one viewer also shows that the
        // failed request reused the window.
        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), QString("Pinlets Help"));
        auto *report = viewer->findChild<QLabel *>("helpProblem");
        QVERIFY(report && report->isVisible());
        QVERIFY(!pageOf(viewer)->isVisible());
        // The label holds rich text, so it is turned into plain lines before comparing. For a
        // missing file the last line reads "there is no such file." with the full stop added by
        // the pattern. One arg call fills in both values, so a percent sign in the path is not
        // taken for a placeholder.
        QTextDocument shown;
        shown.setHtml(report->text());
        QCOMPARE(shown.toPlainText(), QString("The help file cannot be opened\n%1\n%2.").arg(path, problem));
        QVERIFY(!viewer->findChild<QPushButton *>("helpContents")->isEnabled());
        QVERIFY(!viewer->findChild<QPushButton *>("helpBack")->isEnabled());
        QVERIFY(prompter.questions.isEmpty() && prompter.notices.isEmpty());

        // Once the file is there, the next request shows it in the same window.
        askForHelp(&control, folder.file("Good.hlp"));
        QCOMPARE(theViewer(), viewer);
        QVERIFY(pageOf(viewer)->isVisible() && !report->isVisible());
        QCOMPARE(viewer->windowTitle(), QString("Fixture Book - Start Here"));
        QVERIFY(viewer->findChild<QPushButton *>("helpContents")->isEnabled());
        // Neither the first showing nor the failed request may leave an entry to go back to.
        QVERIFY(!viewer->findChild<QPushButton *>("helpBack")->isEnabled());
    }

    void helpTwiceOneViewer()
    {
        QVERIFY2(QFileInfo(HelpFilePath::value()).isFile(), "the build keeps a copy of the help file beside the program");
        StandInProgram program;
        MainWindow &window = program.start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.button("cmdHelp"), Qt::LeftButton);
        // Becomes null when the window is destroyed, which is how the test later tells deletion
        // from mere hiding.
        QPointer<QWidget> first = theViewer();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(clickLink(pageOf(first), "Save All"));
        QCOMPARE(first->windowTitle(), QString("Pinlets Help - Save All"));
        // A minimized window still counts as visible to Qt, so theViewer() goes on finding it and
        // isMinimized() has to be checked separately.
        first->showMinimized();

        // The second request brings the same window back, at the contents, with no history.
        QTest::mouseClick(window.button("cmdHelp"), Qt::LeftButton);
        QCOMPARE(theViewer(), first.data());
        QVERIFY(!first->isMinimized());
        QCOMPARE(first->windowTitle(), QString("Pinlets Help - Contents"));
        QCOMPARE(pageOf(first)->source(), QUrl::fromLocalFile(HelpFilePath::value()));
        QVERIFY(!first->findChild<QPushButton *>("helpBack")->isEnabled());

        // Closed, it is gone; the next Help opens a fresh one at the contents.
        first->close();
        // Waits with the event loop running, since the deletion may come some time after close()
        // returns.
        QTRY_VERIFY(first.isNull());
        window.menuAction("mnuHelpall")->trigger();
        QVERIFY(theViewer());
        QCOMPARE(theViewer()->windowTitle(), QString("Pinlets Help - Contents"));
        QVERIFY(program.prompter.questions.isEmpty() && program.prompter.notices.isEmpty());
    }

    // The path stays the same and only the content changes, so a page kept from the first request
    // would show the old title.
    void eachRequestReadsTheFileAgain()
    {
        WorkingFolder folder;
        putFile(folder.file("Book.hlp"), fixtureBook());
        HelpControl control;
        askForHelp(&control, folder.file("Book.hlp"));
        QCOMPARE(theViewer()->windowTitle(), QString("Fixture Book - Start Here"));
        putFile(folder.file("Book.hlp"), fixtureBook("Fixture Book, Second Edition"));
        askForHelp(&control, folder.file("Book.hlp"));
        QCOMPARE(theViewer()->windowTitle(), QString("Fixture Book, Second Edition - Start Here"));
    }

    void otherCommandsAreDropped_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("none set") << 0;
        QTest::newRow("a topic by number") << 1;
        QTest::newRow("quit") << 2;
    }
    // The file is a good book, so the command alone decides that nothing opens. A dropped command
    // must be silent too, with no question or notice.
    void otherCommandsAreDropped()
    {
        QFETCH(int, command);
        WorkingFolder folder;
        putFile(folder.file("Book.hlp"), fixtureBook());
        ScriptedPrompter prompter;
        HelpControl control;
        control.setHelpCommand(command);
        control.setHelpFile(folder.file("Book.hlp"));
        control.showHelp();
        QVERIFY(visibleViewers().isEmpty());
        QVERIFY(prompter.questions.isEmpty() && prompter.notices.isEmpty());
    }
};

// Supplies a main function that creates the application object before running the tests. The moc
// output is included below because the class with Q_OBJECT is defined in this source file rather
// than in a header.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
