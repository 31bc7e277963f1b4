#pragma once

#include "colour/colourchooser.h"
#include "notes/noteslots.h"
#include "platform/windowholder.h"

#include <QMainWindow>

#include <memory>

class NotePrinter;
class AboutWindow;
class HelpDialog;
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
    void cut();
    void bye();
    void stik();
    void keep();
    void appear();

    NoteSlots &noteSlots() { return m_slots; }
    // The colour chooser while it is open.
    ColourChooser *colourChooser() const { return m_chooser.peek(); }
    void openColorChooser();

    // Saves every shown note and the colour code without asking, and ends: for the desktop
    // session ending or a signal to stop.
    void endWithoutAsking();

    // The colour code in force, held in the hidden text box txtVc.
    QString colorCode() const;
    void setColorCode(const QString &code);

    QPushButton *button(const char *name) const;
    QAction *menuAction(const char *name) const;

    // What the tray icon's two notifications do.
    void trayHide();
    void trayRestore();
    TrayIcon *trayIcon() const { return m_tray; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createButtons();
    void createMenus();
    void createTrayAndHelp();
    void startUp();
    void centreOnScreen();
    void colourNewNoteOne(NoteWindow *note);
    void finishExit();
    void setUpTrayIcon();

    void printNotes();
    void openHelp();
    void openAbout();

    NoteSlots m_slots;
    WindowHolder<ColourChooser> m_chooser;
    // Made on the first Print, so that starting the program never touches the print system.
    std::unique_ptr<NotePrinter> m_printer;
    QLineEdit *m_colorCode = nullptr;
    bool m_ending = false;
    TrayIcon *m_tray = nullptr;
    HelpDialog *m_help = nullptr;
    WindowHolder<AboutWindow> m_about;
};
