#include "control/mainwindow.h"

#include "colour/colourfile.h"
#include "colour/notecolouring.h"
#include "colour/themetable.h"
#include "control/mainwindowdesign.h"
#include "control/notecommands.h"
#include "control/session.h"
#include "desktop/aboutwindow.h"
#include "desktop/helpcontrol.h"
#include "desktop/helpfilepath.h"
#include "desktop/imagelist.h"
#include "desktop/trayicon.h"
#include "io/textfile.h"
#include "notes/notefile.h"
#include "notes/notesfolderwatch.h"
#include "notes/oldrecordfolder.h"
#include "notes/recordreplay.h"
#include "platform/messages.h"
#include "platform/posix/abruptexit.h"
#include "platform/posix/programend.h"
#include "platform/x11/frameextents.h"
#include "platform/x11/taskbar.h"
#include "print/printcommand.h"
#include "widgets/accessibility.h"
#include "widgets/pictures.h"
#include "widgets/solidfacebutton.h"
#include "widgets/twips.h"
#include "widgets/widgetcolours.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      m_chooser([this] {
          auto *chooser = new ColourChooser(m_slots);
          connect(chooser, &ColourChooser::confirmed, this, [this](const std::optional<QString> &code) {
              if (code) {
                  setColorCode(*code);
                  m_colourChosen = true;
              }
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
    connect(&m_slots, &NoteSlots::windowCreated, &m_recorder, &NoteRecorder::watch);
    connect(&m_slots, &NoteSlots::noteDeleted, this, [this] { m_recorder.dropSettled(); });
    Session::watchForEnd(this, [this] { endWithoutAsking(); });
    Session::watchForCommitData(this, [this] { saveWithoutEnding(); });
    // The display may already be gone here: the notes are saved from what their windows hold,
    // and nothing is shown or asked.
    AbruptExit::saveOnExit(this, [this] { saveWithoutEnding(); });

    startUp();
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

void MainWindow::startUp()
{
    // A save cut short by a crash may have left its temporary file beside the notes.
    TextFile::removeLeftovers(QStringLiteral("."));
    recoverTypedNotes();
    centreOnScreen();
    m_slots.restoreAllSlots();
    m_recorder.takeBases();
    setColorCode(ColourFile::readColorFile());
    NoteColouring::applyTheme(m_slots, colorCode());
    setUpTrayIcon();
    watchFolder();
}

// What was typed and not saved when the last run was cut short goes into the note files
// first, so that the start goes on exactly as if it had been saved. Whatever did not simply go
// back into its own note is told on standard error, once, here.
void MainWindow::recoverTypedNotes()
{
    auto say = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    const RecordStore &store = m_recorder.store();
    if (!store.isValid()) {
        say(QStringLiteral("Pinlets: what is typed into a note is not kept safe from a crash until the note is "
                           "saved: there is no place for its recovery records (%1).")
                .arg(store.problem()));
        return;
    }
    for (const QString &old : OldRecordFolder::takeOver(store).left) {
        say(QStringLiteral("Pinlets: the recovery record %1 could not be moved to %2; it is left where it is.")
                .arg(QDir::current().absoluteFilePath(old), store.path()));
    }
    using Outcome = RecordReplay::Replayed::Outcome;
    for (const RecordReplay::Replayed &replayed : RecordReplay::replay(store)) {
        const QString own = NoteFile::noteFileName(replayed.slot);
        switch (replayed.outcome) {
        case Outcome::IntoOwnFile:
        case Outcome::AlreadyInNote:
            break;
        case Outcome::IntoFreeSlot:
            say(QStringLiteral("Pinlets: the text last typed into Pinlet %1 could not go back into %2 (it was "
                               "changed since, or cannot be written); it is now in %3.")
                    .arg(replayed.slot)
                    .arg(own, NoteFile::noteFileName(replayed.target)));
            break;
        case Outcome::Discarded:
            say(QStringLiteral("Pinlets: Pinlet %1 had been emptied, but %2 was changed since; %2 is kept as it is.")
                    .arg(replayed.slot)
                    .arg(own));
            break;
        case Outcome::Kept:
            say(QStringLiteral("Pinlets: the text last typed into Pinlet %1 could not be put into any note file, "
                               "as none is free; it is kept in %2 and goes into the first free note file at a "
                               "later start.")
                    .arg(replayed.slot)
                    .arg(replayed.record));
            break;
        case Outcome::Unreadable: {
            QString why;
            switch (replayed.problem) {
            case RecordStore::ReadProblem::NotAFile:
                why = QStringLiteral("it is not a plain file");
                break;
            case RecordStore::ReadProblem::TooLarge:
                why = QStringLiteral("it is larger than any record of a note");
                break;
            case RecordStore::ReadProblem::Damaged:
                why = QStringLiteral("it is damaged or cut short");
                break;
            case RecordStore::ReadProblem::None:
            case RecordStore::ReadProblem::Missing:
            case RecordStore::ReadProblem::Unreadable:
                why = QStringLiteral("the system refused to read it");
                break;
            }
            say(QStringLiteral("Pinlets: the recovery record of Pinlet %1 could not be read (%2); it goes into no "
                               "note and is kept aside in %3.")
                    .arg(replayed.slot)
                    .arg(why, replayed.record));
            break;
        }
        }
    }
}

void MainWindow::setUpTrayIcon()
{
    m_tray->setTipText(QStringLiteral("Pinlets"));
    m_tray->setImageList(QStringLiteral("ImageList1"));
    m_tray->setImageNumber(1);
    m_tray->setIconShown(true);
}

void MainWindow::watchFolder()
{
    m_colourFileCode = colorCode();
    m_watch = new NotesFolderWatch({ColourFile::fileName()}, this);
    connect(m_watch, &NotesFolderWatch::changed, this, &MainWindow::takeOutsideChanges);
    // The conflict copies a sync program left while the program was not running.
    takeOutsideChanges();
}

void MainWindow::takeOutsideChanges()
{
    if (m_stage != Stage::Running)
        return;
    // A message below runs its own event loop, in which the folder may change again.
    if (m_takingChanges) {
        m_changesAgain = true;
        return;
    }
    m_takingChanges = true;
    m_changesAgain = false;
    const QList<std::pair<int, OutsideChange::Step>> steps = m_slots.takeOutsideChanges();
    const NoteSlots::CopiesTaken copies = m_slots.takeConflictCopies();
    QList<int> opened = copies.opened;
    for (const auto &[slot, step] : steps) {
        if (step == OutsideChange::Step::OpenNote)
            opened << slot;
    }
    if (const auto colour = Themes::themeColor(colorCode())) {
        for (const int slot : std::as_const(opened))
            NoteColouring::colourNote(m_slots.window(slot), *colour);
    }
    // The records of the notes that took a text go on from it; typing elsewhere keeps its base.
    if (!steps.isEmpty() || !opened.isEmpty()) {
        m_recorder.dropSettled();
        m_recorder.takeBases();
    }
    // A copy's text is the user's unsaved text from now on, kept through a crash too.
    for (const int slot : copies.opened)
        m_recorder.keepNow(slot);
    takeOutsideColour();
    for (const QString &name : std::as_const(copies.noRoom)) {
        Messages::inform(QStringLiteral("%1 is a copy of a Pinlet that a sync program made when the note was "
                                        "changed on two computers at once. No Pinlet is free to show it, so it "
                                        "stays in the notes folder; it opens as a Pinlet once one is free.")
                             .arg(name));
    }
    m_takingChanges = false;
    if (m_changesAgain)
        takeOutsideChanges();
}

void MainWindow::takeOutsideColour()
{
    // A colour file that is gone leaves the colour in force; a later save writes it back.
    if (!QFileInfo::exists(ColourFile::fileName()))
        return;
    const QString code = ColourFile::readColorFile();
    if (code == m_colourFileCode)
        return;
    m_colourFileCode = code;
    // The colour file holds the colour in force: written by this program, or the same choice.
    if (code == colorCode()) {
        m_colourChosen = false;
        return;
    }
    // A colour the user chose here and did not save yet wins over another computer's.
    if (m_colourChosen)
        return;
    setColorCode(code);
    NoteColouring::applyTheme(m_slots, code);
}

QString MainWindow::otherTextsKeptMessage()
{
    const QString lines = NoteCommands::describe(m_slots.takeOtherTextsKept(), m_slots);
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Someone else saved these Pinlets while you were editing them here. Both texts are "
                          "kept:\n\n%1")
        .arg(lines);
}

void MainWindow::tellOtherTextsKept(Ending ending)
{
    if (ending == Ending::ByUser) {
        if (const QString message = otherTextsKeptMessage(); !message.isEmpty())
            Messages::inform(message);
        return;
    }
    const QString lines = NoteCommands::describe(m_slots.takeOtherTextsKept(), m_slots);
    for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        std::fprintf(stderr, "Pinlets: %s\n", qPrintable(line));
}

void MainWindow::trayHide()
{
    hide();
}

void MainWindow::trayRestore()
{
    if (m_stage != Stage::Running)
        return;
    const std::optional<Messages::Answer> answer = askWhileRunning(QStringLiteral(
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
    return m_colorCode->text();
}

void MainWindow::setColorCode(const QString &code)
{
    m_colorCode->setText(code);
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
    if (m_stage == Stage::Running)
        bye();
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

void MainWindow::keep()
{
    const QList<NoteCommands::UnsavedNote> unsaved = NoteCommands::saveAndCloseAll(m_slots);
    m_recorder.dropSettled();
    QStringList message;
    if (const QString kept = otherTextsKeptMessage(); !kept.isEmpty())
        message << kept;
    if (!unsaved.isEmpty()) {
        message << QStringLiteral("These Pinlets could not be saved and are still open:\n\n%1")
                       .arg(NoteCommands::describe(unsaved));
    }
    if (!message.isEmpty())
        Messages::inform(message.join(QStringLiteral("\n\n")));
}

void MainWindow::appear()
{
    m_slots.restoreAllSlots();
    m_recorder.dropSettled();
    m_recorder.takeBases();
    NoteColouring::applyTheme(m_slots, colorCode());
}

void MainWindow::cut()
{
    NoteCommands::deleteAll(m_slots);
    m_recorder.dropSettled();
}

void MainWindow::bye()
{
    if (m_stage != Stage::Running)
        return;
    const std::optional<Messages::Answer> save =
        askWhileRunning(QStringLiteral("Do you want to save all open pinlets ?"));
    if (!save)
        return;
    if (*save == Messages::Answer::Yes) {
        const QList<NoteCommands::UnsavedNote> unsaved = NoteCommands::saveAndCloseAll(m_slots);
        tellOtherTextsKept(Ending::ByUser);
        // That message is a box of its own, which a stop may have ended.
        if (m_stage != Stage::Running)
            return;
        if (!unsaved.isEmpty()) {
            const QString question =
                QStringLiteral("These Pinlets could not be saved:\n\n%1\n\nDo you want to exit anyway ? "
                               "Their text will be lost.")
                    .arg(NoteCommands::describe(unsaved));
            const std::optional<Messages::Answer> anyway = askWhileRunning(question);
            if (!anyway)
                return;
            if (*anyway == Messages::Answer::No) {
                m_recorder.dropSettled();
                return;
            }
        }
    }
    // Either answer settles every note: No is the user's choice to let the typing go.
    NoteCommands::closeAll(m_slots);
    m_recorder.dropSettled();
    finishExit(Ending::ByUser);
}

void MainWindow::endWithoutAsking()
{
    // The user's Exit may be past its questions and still telling what it could not save: the
    // stop ends the program from there all the same.
    if (m_stage == Stage::EndingUnattended || m_stage == Stage::Ended)
        return;
    // Before any save: a question left open returns only after this ending, and finds it begun.
    m_stage = Stage::EndingUnattended;
    const QList<NoteCommands::UnsavedNote> unsaved = NoteCommands::saveAndCloseAll(m_slots);
    tellOtherTextsKept(Ending::Unattended);
    m_recorder.dropSettled();
    const bool unsavedLeft = keepUnsaved(unsaved);
    NoteCommands::closeAll(m_slots);
    finishExit(Ending::Unattended, unsavedLeft ? 1 : 0);
}

void MainWindow::saveWithoutEnding()
{
    if (m_stage != Stage::Running)
        return;
    // The notes stay open: a saved note's record goes (it would otherwise outlive the text it
    // kept), and what its file holds now is what later typing is recorded against.
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (m_slots.state(slot) == SlotState::Shown && m_slots.saveSlot(slot))
            m_recorder.dropNow(slot);
    }
    tellOtherTextsKept(Ending::Unattended);
    m_recorder.takeBases();
    ColourFile::writeColorFile(colorCode());
}

void MainWindow::bringForward()
{
    if (m_stage != Stage::Running)
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Nobody is there to answer a question: a note that could not be saved stays in its record,
// and whoever ended the program hears which one and where it is. True when any note's text
// could not be saved.
bool MainWindow::keepUnsaved(const QList<NoteCommands::UnsavedNote> &unsaved)
{
    bool unsavedLeft = false;
    for (const NoteCommands::UnsavedNote &note : unsaved) {
        const NoteRecorder::Kept kept = m_recorder.keepNow(note.slot);
        if (kept == NoteRecorder::Kept::NotNeeded)
            continue;
        unsavedLeft = true;
        const QString what = QStringLiteral("Pinlets: Pinlet %1 could not be saved to %2 (%3)")
                                 .arg(note.slot)
                                 .arg(NoteFile::noteFileName(note.slot), NoteCommands::reasonText(note.outcome));
        const RecordStore &store = m_recorder.store();
        const QString where = store.path().isEmpty() ? QStringLiteral("a recovery record (%1)").arg(store.problem())
                                                     : m_recorder.recordPath(note.slot);
        QString line;
        switch (kept) {
        case NoteRecorder::Kept::NotNeeded:
        case NoteRecorder::Kept::Kept:
            line = QStringLiteral("%1; its text is kept in %2 and goes into a note file at the next start.");
            break;
        case NoteRecorder::Kept::EarlierKept:
            line = QStringLiteral("%1, nor kept in %2; a text typed into it earlier is kept there and goes into a "
                                  "note file at the next start, what was typed since is lost.");
            break;
        case NoteRecorder::Kept::Lost:
            line = QStringLiteral("%1, nor kept in %2; its text is lost.");
            break;
        }
        std::fprintf(stderr, "%s\n", qPrintable(line.arg(what, where)));
    }
    return unsavedLeft;
}

void MainWindow::finishExit(Ending ending, int status)
{
    if (ending == Ending::ByUser)
        m_stage = Stage::ExitingByUser;
    // A colour file that cannot be written keeps the colour it held; the user hears why.
    const TextFile::WriteResult colour = ColourFile::writeColorFile(colorCode());
    if (!colour) {
        const QString why = QStringLiteral("The Pinlets colour could not be saved (%1): %2")
                                .arg(ColourFile::fileName(), NoteCommands::reasonText(colour));
        if (ending == Ending::ByUser) {
            Messages::inform(why);
            // A stop taken while the notice was open has ended the program itself.
            if (m_stage != Stage::ExitingByUser)
                return;
        } else {
            std::fprintf(stderr, "Pinlets: %s\n", qPrintable(why));
            status = 1;
        }
    }
    m_stage = Stage::Ended;
    hide();
    ProgramEnd::end(status);
}

std::optional<Messages::Answer> MainWindow::askWhileRunning(const QString &text)
{
    const Messages::Answer answer = Messages::ask(text);
    if (m_stage != Stage::Running)
        return std::nullopt;
    return answer;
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
