/*
 * Tests the help feature from the bytes of a help file up to the window that shows it. The first
 * tests parse text into topics and render them as HTML without any window, and one loads the help
 * file shipped with the program. The later ones set a command and a file on a dialog, call
 * showHelp and look at the viewer it opens, or start from the main window's own button and menu
 * item. Command and file have to be set before showHelp, which acts on what it finds there.
 * Visible viewers are counted over the whole process, so one left open by a test would show up in
 * the next.
 */
#include "control/mainwindow.h"
#include "desktop/helpbook.h"
#include "desktop/helpdialog.h"
#include "desktop/helpfilepath.h"
#include "desktop/helpviewer.h"
#include "support/notefiles.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

// The first topic doubles as the contents, so viewers opened on this book start at "start". Each
// topic links to the other, once by bare id and once with words of its own, and rejectsFaults
// relies on there being exactly two topics.
const QByteArray smallBook = "PINLETS HELP 1\n"
                             "; two topics\n"
                             "= start | Start Here\n"
                             "Read {second} next.\n"
                             "\n"
                             "= second | The Second Topic\n"
                             "Back to {start|the start}.\n";

int openViewers()
{
    // Each comparison adds 0 or 1. A viewer that is closed but not yet destroyed is still a
    // top-level widget, and the visibility test keeps it out of the count.
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += window->objectName() == "helpViewer" && window->isVisible();
    return count;
}

// Every request a help control passes on, in the order it sees them.
struct RequestLog
{
    // The dialog is the context object, so the connections end with it. The lambdas write through
    // this, so the log must not be copied or moved and must exist whenever the dialog emits.
    explicit RequestLog(HelpDialog *dialog)
    {
        QObject::connect(dialog, &HelpDialog::helpCommandSet, dialog,
                         [this](int command) { steps << QStringLiteral("command %1").arg(command); });
        QObject::connect(dialog, &HelpDialog::helpFileSet, dialog,
                         [this](const QString &path) { steps << QStringLiteral("file %1").arg(path); });
        // This signal carries the command and the path together, so its entry shows what was in
        // force when help was asked for, for instance "show 3 /some/path".
        QObject::connect(dialog, &HelpDialog::helpRequested, dialog, [this](int command, const QString &path) {
            steps << QStringLiteral("show %1 %2").arg(command).arg(path);
        });
    }
    QStringList steps;
};

} // namespace

class TestHelp final : public QObject
{
    Q_OBJECT

private slots:
    void readsTopics_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("topics"); // "id: title: blocks"
        // Block text keeps its links as written, braces included. They become titles or words only
        // when the topic is rendered.
        QTest::newRow("two topics") << smallBook
                                    << QStringList{"start: Start Here: P<Read {second} next.>",
                                                   "second: The Second Topic: P<Back to {start|the start}.>"};
        // Traced: "one" and "two" are joined by a space into one paragraph, the blank line closes
        // it, and "three" opens the next.
        QTest::newRow("lines join, a blank line ends the paragraph")
            << QByteArray("PINLETS HELP 1\n= a | A\none\ntwo\n\nthree\n")
            << QStringList{"a: A: P<one two> P<three>"};
        // A "- " line ends the open paragraph without a blank line before it. "goes on" loses its
        // indent and joins the first item, and the unindented "after" still joins the second,
        // because only a blank line or a new item ends an item.
        QTest::newRow("list items and their next lines")
            << QByteArray("PINLETS HELP 1\n= a | A\nbefore\n- first\n  goes on\n- second\nafter\n\nlast\n")
            << QStringList{"a: A: P<before> I<first goes on> I<second after> P<last>"};
        // Only the first bar separates id from title, so the title keeps its own " | bar". The
        // spaces around "=" and the bar are optional, and a remark inside a topic adds nothing to
        // the paragraph.
        QTest::newRow("CR LF, a byte-order mark, remarks anywhere")
            << QByteArray("\xef\xbb\xbfPINLETS HELP 1\r\n; remark\r\n=x-1|Title with | bar\r\n;inside\r\nword\r\n")
            << QStringList{"x-1: Title with | bar: P<word>"};
        QTest::newRow("UTF-8 text") << QByteArray("PINLETS HELP 1\n= a | Über\nnaïve\n") << QStringList{"a: Über: P<naïve>"};
    }
    void readsTopics()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, topics);
        HelpBook book;
        QString error;
        QVERIFY2(HelpBook::parse(bytes, &book, &error), qPrintable(error));
        QStringList seen;
        // Each topic is flattened to one string, with I< for an item and P< for a paragraph, so a
        // single comparison covers ids, titles, block kinds and text, along with their order.
        for (const HelpBook::Topic &topic : book.topics()) {
            QString line = topic.id + ": " + topic.title + ":";
            for (const HelpBook::Block &block : topic.blocks)
                line += (block.kind == HelpBook::Block::Kind::Item ? " I<" : " P<") + block.text + ">";
            seen << line;
        }
        QCOMPARE(seen, topics);
        // The contents is the first topic in the file, whatever its id. The expected id is the
        // part before the first colon: "start" from "start: Start Here: ...".
        QCOMPARE(book.contents().id, topics.front().section(':', 0, 0));
    }

    void rejectsFaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty file") << QByteArray() << "line 1: this is not a Pinlets help file";
        QTest::newRow("another format") << QByteArray("?_\x03\x00LN") << "line 1: this is not a Pinlets help file";
        // Faults that belong to the file as a whole, such as this one and bad UTF-8, are reported
        // without a line number.
        QTest::newRow("no topic") << QByteArray("PINLETS HELP 1\n; nothing\n") << "the file holds no topic";
        QTest::newRow("text before a topic") << QByteArray("PINLETS HELP 1\nwords\n= a | A\n")
                                             << "line 2: text before the first topic";
        QTest::newRow("topic without a title") << QByteArray("PINLETS HELP 1\n= a\n")
                                               << "line 2: a topic starts with \"= id | Title\"";
        // Same message as for a missing title: an id with a capital letter makes the whole line
        // fail the topic form, while digits and hyphens pass, as "x-1" does above.
        QTest::newRow("upper-case id") << QByteArray("PINLETS HELP 1\n= New | New\n")
                                       << "line 2: a topic starts with \"= id | Title\"";
        QTest::newRow("same id twice") << QByteArray("PINLETS HELP 1\n= a | A\n= b | B\n= a | C\n")
                                       << "line 4: the topic \"a\" is there twice";
        QTest::newRow("link to nowhere") << QByteArray("PINLETS HELP 1\n= a | A\nsee\n{b}\n")
                                         << "line 4: a link to the unknown topic \"b\"";
        QTest::newRow("open brace") << QByteArray("PINLETS HELP 1\n= a | A\nsee {a\n")
                                    << "line 3: a link is written {id} or {id|words}";
        QTest::newRow("stray closing brace") << QByteArray("PINLETS HELP 1\n= a | A\n{a} and }\n")
                                             << "line 3: a link is written {id} or {id|words}";
        QTest::newRow("not UTF-8") << QByteArray("PINLETS HELP 1\n= a | A\n\xe9t\xe9\n") << "the file is not UTF-8 text";
    }
    void rejectsFaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        HelpBook book;
        // The book is filled first, so the size check at the end can tell an untouched book from
        // one that was emptied or half overwritten. Passing no error string is allowed.
        QVERIFY(HelpBook::parse(smallBook, &book, nullptr));
        QString why;
        QVERIFY(!HelpBook::parse(bytes, &book, &why));
        QCOMPARE(why, error);
        QCOMPARE(book.topics().size(), 2); // a fault leaves the book as it was
    }

    void topicAsRichText()
    {
        HelpBook book;
        // The link to "b" comes before that topic is defined, so links can be checked only once
        // all topics are read. A bare {b} shows the target's title, Bee, while {b|two} shows its
        // own words. Neighbouring items share one list, and "end" continues the item "three".
        QVERIFY(HelpBook::parse("PINLETS HELP 1\n= a | A & B\nx < y, see {b}\n- one {b|two}\n- three\nend\n\n= b | Bee\n",
                                &book, nullptr));
        QCOMPARE(book.html(book.contents()),
                 QString("<h2>A &amp; B</h2>\n"
                         "<p>x &lt; y, see <a href=\"#b\">Bee</a></p>\n"
                         "<ul>\n<li>one <a href=\"#b\">two</a></li>\n<li>three end</li>\n</ul>\n"));
    }

    void shippedFileCoversTheProgram()
    {
        // The macro looks for the file relative to the test's source and build folders and gives
        // an empty string when it finds nothing, hence the check before loading.
        const QString path = QFINDTESTDATA("../resources/Pinlets.hlp");
        QVERIFY(!path.isEmpty());
        HelpBook book;
        QString error;
        QVERIFY2(HelpBook::load(path, &book, &error), qPrintable(error));
        QCOMPARE(book.contents().title, QString("Contents"));
        QStringList titles;
        for (const HelpBook::Topic &topic : book.topics())
            titles << topic.title;
        for (const char *wanted : {"New Pinlet", "Save All", "Restore", "Delete All", "Choose Color", "Print",
                                   "Exit", "The tray icon", "The notes", "Where the notes are kept"})
            QVERIFY2(titles.contains(wanted), wanted);
        // The contents links to every other topic.
        const QString contents = book.html(book.contents());
        // The contents is topic 0 and is skipped, since it need not link to itself. The search
        // uses the exact href form that html() writes.
        for (const HelpBook::Topic &topic : book.topics().mid(1))
            QVERIFY2(contents.contains(QString("href=\"#%1\"").arg(topic.id)), qPrintable(topic.id));
    }

    void helpFileHasAFixedAbsolutePath()
    {
        // An absolute path names the same file whatever folder the process is in.
        const QString path = HelpFilePath::value();
        QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
        QCOMPARE(QFileInfo(path).fileName(), QString("Pinlets.hlp"));
    }

    void openHelpRequestsInOrder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Help button") << "cmdHelp";
        QTest::newRow("Contents menu item") << "mnuHelpall";
    }
    void openHelpRequestsInOrder()
    {
        QFETCH(QString, command);
        WorkingFolder folder;
        ScriptedPrompter prompter;
        MainWindow window;
        auto *dialog = window.findChild<HelpDialog *>("CommonDialog1");
        QVERIFY(dialog);
        // Connected after the main window is built, so only requests made from here on are
        // recorded.
        RequestLog log(dialog);
        auto run = [&] {
            if (command == "cmdHelp")
                QTest::mouseClick(window.button("cmdHelp"), Qt::LeftButton);
            else
                window.menuAction("mnuHelpall")->trigger();
        };
        const QString file = HelpFilePath::value();
        // The order matters: command and file must both be in place before the show request, whose
        // entry repeats them. Command 3 is the one that opens the viewer at its contents.
        const QStringList once{"command 3", "file " + file, "show 3 " + file};
        run();
        QCOMPARE(log.steps, once);
        // Every request sets the command and the file again, whatever they were left at.
        dialog->setHelpCommand(1);
        dialog->setHelpFile("elsewhere.hlp");
        // Cleared after the two setters, so that anything they logged themselves does not count as
        // part of the second request.
        log.steps.clear();
        run();
        QCOMPARE(log.steps, once);

        QVERIFY(dialog->viewer());
        QCOMPARE(dialog->viewer()->fileName(), file);
        // Two requests have been made by now, and both went to the same window.
        QCOMPARE(openViewers(), 1);
        // The program itself says nothing about help, found or not.
        QVERIFY(prompter.questions.isEmpty() && prompter.notices.isEmpty());
        // The main window stays usable while help is open.
        QVERIFY(window.isEnabled());
        dialog->viewer()->close();
    }

    void viewerOpensAtContents()
    {
        WorkingFolder folder;
        // The book is written before showHelp, which reads the file when it is called.
        putFile(folder.file("Book.hlp"), smallBook);
        HelpDialog dialog;
        dialog.setHelpCommand(3);
        dialog.setHelpFile(folder.file("Book.hlp"));
        dialog.showHelp();
        HelpViewer *viewer = dialog.viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QString("Pinlets Help - Start Here"));
        QCOMPARE(viewer->currentTopic(), QString("start"));
        QVERIFY(viewer->browser()->toPlainText().contains("Read The Second Topic next."));

        // Emitting the signal stands in for a click on the link, with no need to find its place on
        // the page. The fragment is the topic id, just as html() writes it.
        emit viewer->browser()->anchorClicked(QUrl("#second"));
        QCOMPARE(viewer->windowTitle(), QString("Pinlets Help - The Second Topic"));
        QTest::mouseClick(viewer->findChild<QPushButton *>("helpContents"), Qt::LeftButton);
        QCOMPARE(viewer->currentTopic(), QString("start"));

        // A second request goes to the same window, brought back if it was minimised,
        // at the contents again, read afresh.
        viewer->showTopic("second");
        viewer->showMinimized();
        // The file changes while the viewer is open. "Start Again" in the title therefore proves
        // both that the file was read anew and that the viewer left the topic "second".
        putFile(folder.file("Book.hlp"), QByteArray(smallBook).replace("Start Here", "Start Again"));
        dialog.showHelp();
        QCOMPARE(dialog.viewer(), viewer);
        QCOMPARE(openViewers(), 1);
        QCOMPARE(viewer->windowTitle(), QString("Pinlets Help - Start Again"));
        QVERIFY(viewer->isVisible() && !viewer->isMinimized());
    }

    void viewerReportsUnusableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "Pinlets.hlp" << QByteArray() << "there is no such file";
        QTest::newRow("a folder") << "folder" << QByteArray() << "it is a folder, not a file";
        QTest::newRow("not a help file") << "Pinlets.hlp" << QByteArray("MZ\x90\x00") << "line 1: this is not a Pinlets help file";
        QTest::newRow("broken link") << "Pinlets.hlp" << QByteArray("PINLETS HELP 1\n= a | A\n{zz}\n")
                                     << "line 3: a link to the unknown topic \"zz\"";
    }
    void viewerReportsUnusableFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        WorkingFolder folder;
        ScriptedPrompter prompter;
        // Three cases: a folder under the help file's name, a file with the given bytes, or
        // nothing at all when the bytes are null. isNull is used because an empty array could also
        // mean an empty file.
        if (name == "folder")
            QVERIFY(QDir(folder.path()).mkdir(name));
        else if (!bytes.isNull())
            putFile(folder.file(name), bytes);
        HelpDialog dialog;
        dialog.setHelpCommand(3);
        dialog.setHelpFile(folder.file(name));
        dialog.showHelp();
        // An unusable file still opens the viewer: the failure is told in its page, and the
        // prompter must stay silent.
        HelpViewer *viewer = dialog.viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->problem(), problem);
        // With no topic to show, the title has no " - topic" part.
        QCOMPARE(viewer->windowTitle(), QString("Pinlets Help"));
        const QString shown = viewer->browser()->toPlainText();
        QVERIFY2(shown.contains("The help file cannot be opened") && shown.contains(folder.file(name))
                     && shown.contains(problem),
                 qPrintable(shown));
        QVERIFY(viewer->currentTopic().isEmpty());
        QVERIFY(prompter.questions.isEmpty() && prompter.notices.isEmpty());
    }

    void otherCommandsAreDropped_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("none set") << 0;
        QTest::newRow("a topic by number") << 1;
        QTest::newRow("quit") << 2;
    }
    void otherCommandsAreDropped()
    {
        QFETCH(int, command);
        WorkingFolder folder;
        // The file is a good one in every row, so only the command can be the reason that no
        // viewer opens.
        putFile(folder.file("Book.hlp"), smallBook);
        HelpDialog dialog;
        dialog.setHelpCommand(command);
        dialog.setHelpFile(folder.file("Book.hlp"));
        dialog.showHelp();
        QVERIFY(!dialog.viewer());
        // The count also catches a window that the dialog does not know about.
        QCOMPARE(openViewers(), 0);
    }

    void closingTheViewerDropsIt()
    {
        WorkingFolder folder;
        putFile(folder.file("Book.hlp"), smallBook);
        HelpDialog dialog;
        dialog.setHelpCommand(3);
        dialog.setHelpFile(folder.file("Book.hlp"));
        dialog.showHelp();
        // A QPointer becomes null when its object is destroyed, so the test can watch the viewer
        // go without holding a dangling pointer.
        QPointer<HelpViewer> first = dialog.viewer();
        first->showTopic("second");
        first->close();
        // The dialog forgets the viewer at once, while the object itself may go later, when the
        // event loop runs. The next line therefore waits for it.
        QVERIFY(!dialog.viewer());
        QTRY_VERIFY(first.isNull());
        dialog.showHelp();
        QVERIFY(dialog.viewer());
        // The new viewer begins at the contents, not at "second", where the old one was closed.
        QCOMPARE(dialog.viewer()->currentTopic(), QString("start"));
    }
};

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
