// The names and descriptions a screen reader reads from the windows the AT-SPI test does not
// open (note 10, a notice, the help viewer), the colour chooser's option buttons and the help
// page's links as Qt hands them to the bridge, and the rule that keeps a state-only box out of
// the accessible tree, on a small window of its own.
#include "colour/colourchooser.h"
#include "desktop/helpviewer.h"
#include "notes/noteslots.h"
#include "notes/notewindow.h"
#include "widgets/accessibility.h"
#include "widgets/messagedialog.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QList<QObject *> listedChildren(QObject *object)
{
    QList<QObject *> children;
    QAccessibleInterface *iface = accessible(object);
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        if (QAccessibleInterface *child = iface->child(i))
            children.append(child->object());
    }
    return children;
}

// Everything a screen reader can reach below an object, walking the tree as it does.
QList<QAccessibleInterface *> treeBelow(QAccessibleInterface *iface)
{
    QList<QAccessibleInterface *> found;
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        if (QAccessibleInterface *child = iface->child(i)) {
            found.append(child);
            found.append(treeBelow(child));
        }
    }
    return found;
}

// The options that read as checked, by name, in their order on the screen.
QStringList checkedOptions(const ColourChooser &chooser)
{
    QStringList names;
    for (const QRadioButton *option : chooser.findChildren<QRadioButton *>()) {
        QAccessibleInterface *iface = accessible(const_cast<QRadioButton *>(option));
        if (iface && iface->state().checked)
            names.append(iface->text(QAccessible::Name));
    }
    return names;
}

// A page with a link in two faces, which is still one link, and a topic far below the first,
// so that a link that is followed shows in the window's title.
QByteArray linkedBook()
{
    QByteArray filler;
    for (int line = 1; line <= 60; ++line)
        filler += "<p>Filler line " + QByteArray::number(line) + ".</p>\n";
    return "<html><head><title>Fixture Book</title></head><body>\n"
           "<h2 id=\"start\">Start Here</h2>\n"
           "<p>Read <a href=\"#second\">The <b>Second</b> Topic</a> next, or <a href=\"#third\">the third</a>.</p>\n"
           + filler + "<h2 id=\"second\">The Second Topic</h2>\n<p>Back to <a href=\"#start\">the start</a>.</p>\n"
           + filler + "<h2 id=\"third\">The Third Topic</h2>\n" + filler + "</body></html>\n";
}

QList<QAccessibleInterface *> linksIn(QWidget *window)
{
    QList<QAccessibleInterface *> links;
    for (QAccessibleInterface *node : treeBelow(accessible(window))) {
        if (node->role() == QAccessible::Link)
            links.append(node);
    }
    return links;
}

} // namespace

class TestAccessibleNames final : public QObject
{
    Q_OBJECT

private slots:
    void noteWindow_data();
    void noteWindow();
    void messageBox_data();
    void messageBox();
    void helpViewer();
    void chooserOptions_data();
    void chooserOptions();
    void chooserByKeyboard_data();
    void chooserByKeyboard();
    void helpLinks_data();
    void helpLinks();
    void helpLinksFollowTheFileOnShow();
    void keptOutBoxIsNeitherListedNorRead();
    void windowAskedForBeforeItIsPresented();
};

void TestAccessibleNames::noteWindow_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("deleteName");
    QTest::addColumn<QString>("deleteDescription");
    QTest::newRow("note 1") << 1 << "Pinlet Note 1" << "Delete Pinlet 1" << "Closes Pinlet 1 and deletes its file";
    QTest::newRow("note 10") << 10 << "Pinlet Note 10" << "Delete Pinlet 10"
                             << "Closes Pinlet 10 and deletes its file";
}

void TestAccessibleNames::noteWindow()
{
    QFETCH(int, slot);
    QFETCH(QString, name);
    QFETCH(QString, deleteName);
    QFETCH(QString, deleteDescription);

    NoteWindow note(slot);
    note.show();
    QVERIFY(QTest::qWaitForWindowExposed(&note));
    QCOMPARE(nameOf(&note), name);
    QCOMPARE(accessible(&note)->role(), QAccessible::Window);

    auto *area = note.findChild<QPlainTextEdit *>(QStringLiteral("txtNote%1").arg(slot));
    QVERIFY(area);
    QCOMPARE(nameOf(area), name);
    QCOMPARE(accessible(area)->role(), QAccessible::EditableText);

    auto *button = note.findChild<QPushButton *>(QStringLiteral("cmdDel"));
    QVERIFY(button);
    QCOMPARE(nameOf(button), deleteName);
    QCOMPARE(accessible(button)->text(QAccessible::Description), deleteDescription);
    // The caption on the screen stays as it was.
    QCOMPARE(button->text(), QStringLiteral("Delete"));

    auto *pin = note.findChild<QLabel *>(QStringLiteral("Image1"));
    QVERIFY(pin);
    QCOMPARE(nameOf(pin), QStringLiteral("Push pin"));
    QCOMPARE(accessible(pin)->role(), QAccessible::Graphic);
}

void TestAccessibleNames::messageBox_data()
{
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iconName");
    QTest::addColumn<QStringList>("buttonNames");
    QTest::newRow("question") << MessageDialog::Kind::Question
                              << "Do you want to save all open pinlets ?" << "Question"
                              << QStringList{"Yes", "No"};
    QTest::newRow("notice") << MessageDialog::Kind::Information
                            << "You can not have more than 10 Pinlets open at one time" << "Information"
                            << QStringList{"OK"};
}

void TestAccessibleNames::messageBox()
{
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, iconName);
    QFETCH(QStringList, buttonNames);

    MessageDialog box(kind, QStringLiteral("Kestrow Software"), text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(nameOf(&box), QStringLiteral("Kestrow Software"));
    QCOMPARE(accessible(&box)->text(QAccessible::Description), text);
    QCOMPARE(accessible(&box)->role(), QAccessible::Dialog);

    auto *icon = box.findChild<QLabel *>(QStringLiteral("messageIcon"));
    QVERIFY(icon);
    QCOMPARE(nameOf(icon), iconName);
    auto *label = box.findChild<QLabel *>(QStringLiteral("messageText"));
    QVERIFY(label);
    QCOMPARE(nameOf(label), text);

    QStringList names;
    for (QAbstractButton *button : box.findChild<QDialogButtonBox *>()->buttons())
        names.append(nameOf(button));
    names.sort();
    buttonNames.sort();
    QCOMPARE(names, buttonNames);
    box.done(0);
}

void TestAccessibleNames::helpViewer()
{
    HelpViewer viewer;
    viewer.openContents(QStringLiteral("/nonexistent/Pinlets.hlp"));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // The window reads its title, which names the topic on show, or Pinlets Help.
    QCOMPARE(nameOf(&viewer), QStringLiteral("Pinlets Help"));
    QCOMPARE(accessible(&viewer)->role(), QAccessible::Window);
    auto *text = viewer.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    QVERIFY(text);
    QCOMPARE(nameOf(text), QStringLiteral("Help text"));
    QCOMPARE(nameOf(viewer.findChild<QPushButton *>(QStringLiteral("helpContents"))), QStringLiteral("Contents"));
    QCOMPARE(nameOf(viewer.findChild<QPushButton *>(QStringLiteral("helpBack"))), QStringLiteral("Back"));
}

void TestAccessibleNames::chooserOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("Yellow") << "Option1" << "Label5" << "Yellow";
    QTest::newRow("Blue") << "Option2" << "Label2" << "Blue";
    QTest::newRow("Green") << "Option3" << "Label3" << "Green";
    QTest::newRow("White") << "Option4" << "Label4" << "White";
    QTest::newRow("Orange") << "Option5" << "Label1" << "Orange";
}

// Each option is a radio button that carries its colour's name and its state; the swatch beside
// it stays on the screen with the same words, but is not read a second time.
void TestAccessibleNames::chooserOptions()
{
    QFETCH(QString, option);
    QFETCH(QString, label);
    QFETCH(QString, name);

    NoteSlots notes;
    ColourChooser chooser(notes);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *button = chooser.findChild<QRadioButton *>(option);
    QVERIFY(button);
    QAccessibleInterface *iface = accessible(button);
    QCOMPARE(iface->role(), QAccessible::RadioButton);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->state().checkable);
    QVERIFY(!iface->state().checked);

    button->click();
    QVERIFY(iface->state().checked);
    QCOMPARE(checkedOptions(chooser), QStringList{name});

    auto *swatch = chooser.findChild<QLabel *>(label);
    QVERIFY(swatch);
    QCOMPARE(swatch->text(), name);
    QVERIFY(swatch->isVisible());
    QStringList readers;
    for (QAccessibleInterface *node : treeBelow(accessible(&chooser))) {
        const bool says = node->text(QAccessible::Name) == name
                          || (node->textInterface()
                              && node->textInterface()->text(0, node->textInterface()->characterCount()) == name);
        if (says)
            readers.append(node->object() ? node->object()->objectName() : QStringLiteral("<no object>"));
    }
    QCOMPARE(readers, QStringList{option});
}

void TestAccessibleNames::chooserByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("nothing pressed") << QList<int>{} << QStringList{};
    QTest::newRow("Tab alone picks nothing") << QList<int>{Qt::Key_Tab, Qt::Key_Backtab} << QStringList{};
    QTest::newRow("Space on the first") << QList<int>{Qt::Key_Space} << QStringList{"Yellow"};
    QTest::newRow("Space, then Down") << QList<int>{Qt::Key_Space, Qt::Key_Down} << QStringList{"Blue"};
    QTest::newRow("Space, then Down to the last")
        << QList<int>{Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << QStringList{"Orange"};
    QTest::newRow("down and up again")
        << QList<int>{Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << QStringList{"Blue"};
    QTest::newRow("Tab away and back, then Down twice")
        << QList<int>{Qt::Key_Space, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Down} << QStringList{"Green"};
}

// The keys a person uses: the focus starts on the first option, Space picks the one in focus
// and the arrows move the pick; exactly the picked one reads as checked.
void TestAccessibleNames::chooserByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, checked);

    NoteSlots notes;
    ColourChooser chooser(notes);
    chooser.show();
    chooser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&chooser));
    QCOMPARE(QApplication::focusWidget(), chooser.option(0));
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(checkedOptions(chooser), checked);
}

void TestAccessibleNames::helpLinks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("title");
    QTest::newRow("a link in two faces") << 0 << "The Second Topic" << "second" << "Fixture Book - The Second Topic";
    QTest::newRow("the next link") << 1 << "the third" << "third" << "Fixture Book - The Third Topic";
    QTest::newRow("a link far below") << 2 << "the start" << "start" << "Fixture Book - Start Here";
}

// The page's links are objects of their own with the role of a link, named by their words, at
// their place on the screen, and their press follows them as a click does.
void TestAccessibleNames::helpLinks()
{
    QFETCH(int, index);
    QFETCH(QString, words);
    QFETCH(QString, anchor);
    QFETCH(QString, title);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Book.hlp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(linkedBook());
    file.close();
    HelpViewer viewer;
    viewer.openContents(path);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    QVERIFY(page);

    const QList<QAccessibleInterface *> links = linksIn(&viewer);
    QStringList names;
    for (QAccessibleInterface *link : links)
        names.append(link->text(QAccessible::Name));
    QCOMPARE(names, (QStringList{"The Second Topic", "the third", "the start"}));

    QAccessibleInterface *link = links.at(index);
    QCOMPARE(link->text(QAccessible::Name), words);
    QCOMPARE(QUrl(link->text(QAccessible::Value)).fragment(), anchor);
    // A reader finds its way back up from the link, as the bridge does for its index.
    QVERIFY(link->parent());
    QCOMPARE(link->parent()->child(link->parent()->indexOfChild(link)), link);
    const QRect onShow(page->viewport()->mapToGlobal(QPoint(0, 0)), page->viewport()->size());
    QVERIFY(!link->rect().isEmpty());
    QCOMPARE(link->state().offscreen, !onShow.intersects(link->rect()));
    QVERIFY(link->actionInterface());
    QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(viewer.windowTitle(), title);
    QCOMPARE(page->source().fragment(), anchor);
}

// Help asked for again reads the file afresh: a reader finds the links of the new page, not
// those it found before.
void TestAccessibleNames::helpLinksFollowTheFileOnShow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("First.hlp"));
    const QString second = folder.filePath(QStringLiteral("Second.hlp"));
    const QByteArray shortBook = "<html><body><h2 id=\"top\">Top</h2><p><a href=\"#top\">Up again</a></p></body></html>";
    for (const auto &[path, body] : {std::pair{first, linkedBook()}, std::pair{second, shortBook}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    HelpViewer viewer;
    viewer.openContents(first);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(linksIn(&viewer).size(), 3);

    viewer.openContents(second);
    QStringList names;
    for (QAccessibleInterface *link : linksIn(&viewer))
        names.append(link->text(QAccessible::Name));
    QCOMPARE(names, QStringList{"Up again"});
    // A file that cannot be opened puts its notice in the page's place; the page's links go
    // out of sight with it.
    viewer.openContents(folder.filePath(QStringLiteral("Missing.hlp")));
    QStringList inSight;
    for (QAccessibleInterface *link : linksIn(&viewer)) {
        if (!link->state().invisible)
            inSight.append(link->text(QAccessible::Name));
    }
    QCOMPARE(inSight, QStringList());
}

// A window with a plain inner area, like the control window's: a button, a hidden box kept
// out, and a hidden box that is not, which Qt lists although it is hidden.
void TestAccessibleNames::keptOutBoxIsNeitherListedNorRead()
{
    QWidget window;
    auto *inner = new QWidget(&window);
    auto *button = new QPushButton(QStringLiteral("New Pinlet"), inner);
    auto *kept = new QLineEdit(QStringLiteral("Kept-Code-42"), inner);
    kept->hide();
    auto *ordinary = new QLineEdit(QStringLiteral("ordinary"), inner);
    ordinary->hide();
    // Asked for already, as a listening screen reader would when the box takes its text.
    QVERIFY(accessible(kept)->textInterface());
    QCOMPARE(accessible(inner)->childCount(), 3);
    Accessibility::keepFromScreenReaders(kept);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(listedChildren(inner), (QList<QObject *>{button, ordinary}));

    kept->setText(QStringLiteral("e"));
    QAccessibleInterface *iface = accessible(kept);
    QVERIFY(iface);
    QVERIFY(iface->textInterface() == nullptr);
    QVERIFY(iface->editableTextInterface() == nullptr);
    QVERIFY(iface->actionInterface() == nullptr);
    for (QAccessible::Text field : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                    QAccessible::Help})
        QCOMPARE(iface->text(field), QString());
    QVERIFY(iface->state().invisible);
    QCOMPARE(iface->childCount(), 0);
}

// A screen reader may ask for a window the moment it is made, before it is marked.
void TestAccessibleNames::windowAskedForBeforeItIsPresented()
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Pinlet Note 4"));
    QCOMPARE(accessible(&window)->role(), QAccessible::Client);
    Accessibility::presentAsWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(accessible(&window)->role(), QAccessible::Window);
    QCOMPARE(nameOf(&window), QStringLiteral("Pinlet Note 4"));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
