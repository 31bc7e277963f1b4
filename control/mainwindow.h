#pragma once

#include "colour/colourchooser.h"
#include "control/notessession.h"
#include "notes/noteslots.h"
#include "platform/windowholder.h"

#include <QMainWindow>

#include <memory>

class NotesFolderWatch;
class PrintCommand;
class AboutWindow;
class HelpControl;
class QAction;
class QLineEdit;
class QPushButton;
class TrayIcon;

// The control window: eight command buttons and a menu bar offering the same commands and
// About, the tray icon and the help. Creating it is the start of the program: its session
// restores the notes and the stored theme, and each command is the session's.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The five public operations; all but New are the session's.
    void cut() { m_session.deleteAll(); }     // Delete All
    void bye() { m_session.exitByUser(); }    // Exit Program
    void stik();                              // New Pinlet
    void keep() { m_session.saveAll(); }      // Save All
    void appear() { m_session.restoreAll(); } // Restore

    // The desktop session's end or a signal to stop, and the request before a logout; see
    // NotesSession.
    void endWithoutAsking() { m_session.endWithoutAsking(); }
    void saveWithoutEnding() { m_session.saveWithoutEnding(); }

    // Shows the control window, un-minimised, on top and with the keyboard: for a later start
    // of the program in the same folder.
    void bringForward();

    // The session's colour code in force, which the hidden text box txtVc shows.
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
    void setUpTrayIcon();
    void centreOnScreen();

    void printNotes();
    void openHelp();
    void openAbout();

    // A child, so that whoever holds the window can find the notes.
    NoteSlots m_slots{this};
    // Declared after the slots, so that its records are finished while the notes still exist.
    NotesSession m_session{m_slots};
    WindowHolder<ColourChooser> m_chooser;
    // Made on the first Print, so that starting the program never touches the print system.
    std::unique_ptr<PrintCommand> m_printer;
    // Shows the colour code in force, hidden.
    QLineEdit *m_colorCode = nullptr;
    TrayIcon *m_tray = nullptr;
    HelpControl *m_help = nullptr;
    WindowHolder<AboutWindow> m_about;
};
