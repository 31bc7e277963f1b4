#include "control/mainwindow.h"

#include "control/mainwindowdesign.h"
#include "control/notecommands.h"
#include "desktop/aboutwindow.h"
#include "desktop/helpcontrol.h"
#include "desktop/helpfilepath.h"
#include "desktop/imagelist.h"
#include "desktop/trayicon.h"
#include "platform/messages.h"
#include "platform/x11/frameextents.h"
#include "platform/x11/taskbar.h"
#include "print/printcommand.h"
#include "widgets/accessibility.h"
#include "widgets/pictures.h"
#include "widgets/solidfacebutton.h"
#include "widgets/twips.h"
#include "widgets/widgetcolours.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      m_chooser([this] {
          auto *chooser = new ColourChooser(m_slots);
          connect(chooser, &ColourChooser::confirmed, this, [this](const std::optional<QString> &code) {
              if (code)
                  m_session.chooseColour(*code);
              m_chooser.close();
          });
          return chooser;
      }),
      m_about([this] {
          auto *about = new AboutWindow;
          connect(about, &AboutWindow::closed, this, [this] { m_about.close(); });
          return about;
      })
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pinlets 2.0"));
    setAccessibleName(windowTitle());
    setWindowIcon(Pictures::programIcon());

    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("innerArea"));
    inner->setFixedSize(Twips::toScreenRect(0, 0, MainDesign::innerWidth, MainDesign::innerHeight).size());
    WidgetColours::setBackground(inner, WidgetColours::padColour);
    setCentralWidget(inner);

    createButtons();
    createMenus();
    createTrayAndHelp();
    // Fixed single border: the window takes exactly the size of its menu bar and inner area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Taskbar::keepOff(this);
    connect(&m_session, &NotesSession::colourCodeChanged, m_colorCode, &QLineEdit::setText);

    centreOnScreen();
    m_session.startUp();
    setUpTrayIcon();
    // The first frame does not wait for the watch: it starts on the first turn of the event
    // loop, once the window is shown, and then reads every note file once, so that what another
    // program changed while the program started is taken in all the same.
    QTimer::singleShot(0, &m_session, &NotesSession::watchFolder);
}

MainWindow::~MainWindow() = default;

void MainWindow::createButtons()
{
    QWidget *inner = centralWidget();

    Pictures::addPushPin(inner, MainDesign::pictureLeft);

    m_colorCode = new QLineEdit(QStringLiteral(" "), inner);
    m_colorCode->setObjectName(QStringLiteral("txtVc"));
    // The colour file's first line is carried whole, however long: no cut at 32,767 characters.
    m_colorCode->setMaxLength(std::numeric_limits<int>::max());
    m_colorCode->setGeometry(Twips::toScreenRect(MainDesign::codeLeft, MainDesign::codeTop,
                                                 MainDesign::codeWidth, MainDesign::codeHeight));
    m_colorCode->setFocusPolicy(Qt::NoFocus);
    m_colorCode->hide();
    // The code is the program's own state, not something to read out.
    Accessibility::keepFromScreenReaders(m_colorCode);

    QPushButton *previous = nullptr;
    for (const MainDesign::Button &design : MainDesign::buttons) {
        const QString caption = QString::fromLatin1(design.caption);
        QPushButton *button = design.blue ? new SolidFaceButton(caption, MainDesign::blueButton, inner)
                                          : new QPushButton(caption, inner);
        button->setObjectName(QLatin1String(design.name));
        button->setGeometry(Twips::toScreenRect(design.left, design.top, MainDesign::buttonWidth,
                                                MainDesign::buttonHeight));
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }

    connect(button("cmdNew"), &QPushButton::clicked, this, &MainWindow::stik);
    connect(button("cmdSavall"), &QPushButton::clicked, this, &MainWindow::keep);
    connect(button("cmdRestore"), &QPushButton::clicked, this, &MainWindow::appear);
    connect(button("cmdDelall"), &QPushButton::clicked, this, &MainWindow::cut);
    connect(button("cmdExit"), &QPushButton::clicked, this, &MainWindow::bye);
    connect(button("cmdColor"), &QPushButton::clicked, this, &MainWindow::openColorChooser);
    connect(button("cmdPrint"), &QPushButton::clicked, this, &MainWindow::printNotes);
    connect(button("cmdHelp"), &QPushButton::clicked, this, &MainWindow::openHelp);
}

void MainWindow::createMenus()
{
    auto addItem = [this](QWidget *menu, const char *name, const QString &text, void (MainWindow::*run)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        menu->addAction(action);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    addItem(file, "mnuNoo", QStringLiteral("&New"), &MainWindow::stik);
    addItem(file, "mnuRestoreall", QStringLiteral("&Restore"), &MainWindow::appear);
    file->addSeparator()->setObjectName(QStringLiteral("mnuli"));
    addItem(file, "mnuKeep", QStringLiteral("&Save"), &MainWindow::keep);
    addItem(file, "mnuDelall", QStringLiteral("&Delete"), &MainWindow::cut);

    // These bar items are commands themselves, with no menu under them.
    addItem(bar, "mnuPrint", QStringLiteral("&Print"), &MainWindow::printNotes);
    addItem(bar, "mnuColor", QStringLiteral("&Color"), &MainWindow::openColorChooser);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHalp"));
    help->menuAction()->setObjectName(QStringLiteral("mnuHalp"));
    addItem(help, "mnuHelpall", QStringLiteral("&Contents"), &MainWindow::openHelp);
    help->addSeparator()->setObjectName(QStringLiteral("mnuLine"));
    addItem(help, "mnuAbt", QStringLiteral("&About This Software"), &MainWindow::openAbout);

    addItem(bar, "mnuExitall", QStringLiteral("E&xit"), &MainWindow::bye);
}

// The three controls that take no room on the window: the tray icon with its image list, and
// the control that asks the help viewer for help.
void MainWindow::createTrayAndHelp()
{
    auto *images = new ImageList(this);
    images->setObjectName(QStringLiteral("ImageList1"));
    images->add(Pictures::notePad());

    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::trayHide, this, &MainWindow::trayHide);
    connect(m_tray, &TrayIcon::trayRestore, this, &MainWindow::trayRestore);

    m_help = new HelpControl(this);
    m_help->setObjectName(QStringLiteral("CommonDialog1"));
}

QPushButton *MainWindow::button(const char *name) const
{
    return centralWidget()->findChild<QPushButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QAction *MainWindow::menuAction(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

void MainWindow::setUpTrayIcon()
{
    m_tray->setTipText(QStringLiteral("Pinlets"));
    m_tray->setImageList(QStringLiteral("ImageList1"));
    m_tray->setImageNumber(1);
    m_tray->setIconShown(true);
}

void MainWindow::trayHide()
{
    hide();
}

void MainWindow::trayRestore()
{
    if (!m_session.isRunning())
        return;
    const std::optional<Messages::Answer> answer = m_session.askWhileRunning(QStringLiteral(
        "Do you want to restore the Pinlets window ? ( Note-Selecting 'No' will close the program.)"));
    if (!answer)
        return;
    if (*answer == Messages::Answer::No) {
        bye();
        return;
    }
    bringForward();
}

void MainWindow::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    layout()->activate();
    // The outer size counts the window manager's frame and title bar, which exist only once
    // the window is shown: the window manager tells them beforehand. Without one they are none.
    const QMargins frame = FrameExtents::beforeFirstShow(this);
    const QSize outer = size().grownBy(frame);
    const QRect screenArea = screen->geometry();
    const double dx = Twips::screenDpiX();
    const double dy = Twips::screenDpiY();
    const int left = Twips::centredPosition(Twips::fromPixels(screenArea.width(), dx),
                                            Twips::fromPixels(outer.width(), dx));
    const int top = Twips::centredPosition(Twips::fromPixels(screenArea.height(), dy),
                                           Twips::fromPixels(outer.height(), dy));
    // The window's own area is placed inside where the frame will stand; the window manager
    // puts the frame around it and leaves it there.
    const QPoint outerCorner(screenArea.left() + Twips::toPixels(left, dx), screenArea.top() + Twips::toPixels(top, dy));
    setGeometry(QRect(outerCorner + QPoint(frame.left(), frame.top()), size()));
}

QString MainWindow::colorCode() const
{
    return m_session.colourCode();
}

void MainWindow::setColorCode(const QString &code)
{
    m_session.setColourCode(code);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Shown after the notes, the control window takes the keyboard, on New Pinlet.
    activateWindow();
    button("cmdNew")->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The close box, the system menu and the desktop's close shortcut all mean Exit.
    event->ignore();
    m_session.exitByUser();
}

void MainWindow::stik()
{
    switch (NoteCommands::openNewNote(m_slots)) {
    case NoteCommands::NewOutcome::Opened:
        break;
    case NoteCommands::NewOutcome::UnusedAlreadyOpen:
        Messages::inform(QStringLiteral("You have an unused Pinlet already opened"));
        break;
    case NoteCommands::NewOutcome::AllInUse:
        Messages::inform(QStringLiteral("You can not have more than 10 Pinlets open at one time"));
        break;
    }
}

void MainWindow::bringForward()
{
    if (!m_session.isRunning())
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::openColorChooser()
{
    ColourChooser *chooser = m_chooser.show();
    chooser->raise();
    chooser->activateWindow();
}

void MainWindow::printNotes()
{
    if (!m_printer)
        m_printer = std::make_unique<PrintCommand>(m_slots);
    m_printer->printNotes();
}

void MainWindow::openHelp()
{
    m_help->setHelpCommand(HelpControl::contentsCommand);
    m_help->setHelpFile(HelpFilePath::value());
    m_help->showHelp();
}

void MainWindow::openAbout()
{
    AboutWindow *about = m_about.show();
    about->raise();
    about->activateWindow();
}
