#pragma once

#include "colour/colourchooser.h"
#include "control/notecommands.h"
#include "control/noterecorder.h"
#include "notes/noteslots.h"
#include "platform/messages.h"
#include "platform/windowholder.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class NotesFolderWatch;
class PrintCommand;
class AboutWindow;
class HelpControl;
class QAction;
class QLineEdit;
class QPushButton;
class TrayIcon;

// The control window: eight command buttons and a menu bar offering the same commands and
// About. It holds the colour code in force for the whole run, and creating it is the start
// of the program: it restores the notes, applies the stored theme and sets up the tray icon.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The five public operations.
    void cut();    // Delete All
    void bye();    // Exit Program
    void stik();   // New Pinlet
    void keep();   // Save All
    void appear(); // Restore

    // Saves every shown note and the colour code without asking, and ends: for the desktop
    // session ending or a signal to stop.
    void endWithoutAsking();

    // Saves every shown note and the colour code without asking, and leaves every window as it
    // is: for the session manager's request before a logout that may still be cancelled.
    void saveWithoutEnding();

    // Shows the control window, un-minimised, on top and with the keyboard: for a later start
    // of the program in the same folder.
    void bringForward();

    // The colour code in force, held in the hidden text box txtVc.
    QString colorCode() const;
    void setColorCode(const QString &code);

    QPushButton *button(const char *name) const;
    QAction *menuAction(const char *name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void openColorChooser();
    // What the tray icon's two notifications do.
    void trayHide();
    void trayRestore();

    void createButtons();
    void createMenus();
    void createTrayAndHelp();
    void startUp();
    void centreOnScreen();
    // Who is ending the program: the user, who can be told what could not be saved, or the
    // desktop or a signal, when nobody is there to answer.
    enum class Ending { ByUser, Unattended };
    void finishExit(Ending ending, int status = 0);
    // Asks the user, or gives nothing when an ending that asks nobody came while the question
    // was open: that ending closed the box and settled every note, so no answer may act.
    std::optional<Messages::Answer> askWhileRunning(const QString &text);
    void recoverTypedNotes();
    bool keepUnsaved(const QList<NoteCommands::UnsavedNote> &unsaved);
    void setUpTrayIcon();
    // Other programs' changes to the notes folder while the program runs (a sync client's).
    void watchFolder();
    void takeOutsideChanges();
    void takeOutsideColour();
    // Says which notes now hold which text after a save kept someone else's text beside the
    // user's: in a message for the user, on standard error when nobody is there.
    void tellOtherTextsKept(Ending ending);
    QString otherTextsKeptMessage();

    void printNotes();
    void openHelp();
    void openAbout();

    // A child, so that whoever holds the window can find the notes.
    NoteSlots m_slots{this};
    // Declared after the slots, so that it finishes its writes while the notes still exist.
    NoteRecorder m_recorder{m_slots};
    WindowHolder<ColourChooser> m_chooser;
    // Made on the first Print, so that starting the program never touches the print system.
    std::unique_ptr<PrintCommand> m_printer;
    QLineEdit *m_colorCode = nullptr;
    // How far the program is on its way out. A stop or the session's end may come while a
    // question or the last notice of the user's Exit is open, and then takes over.
    enum class Stage { Running, ExitingByUser, EndingUnattended, Ended };
    Stage m_stage = Stage::Running;
    TrayIcon *m_tray = nullptr;
    HelpControl *m_help = nullptr;
    WindowHolder<AboutWindow> m_about;
    NotesFolderWatch *m_watch = nullptr;
    // The code the colour file held when last looked at, and whether the user chose a colour
    // since the colour file last held the one in force.
    QString m_colourFileCode;
    bool m_colourChosen = false;
    bool m_takingChanges = false;
    bool m_changesAgain = false;
};
