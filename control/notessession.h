#pragma once

#include "control/notecommands.h"
#include "control/noterecorder.h"
#include "notes/noteslots.h"
#include "platform/messages.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class NotesFolderWatch;

// One run of the program over the notes folder, without any window of its own: the start (what
// a crash or an earlier version left, the notes, the colour, the watch on the folder), the
// colour code in force, the commands that save, and the three ways the run ends. The user's
// Exit asks and tells in message boxes; the desktop session's end and a signal to stop ask
// nobody, and what they could not save is told on standard error.
class NotesSession final : public QObject
{
    Q_OBJECT

public:
    // The notes belong to whoever shows them; the session works on them from the start to its end.
    explicit NotesSession(NoteSlots &notes, QObject *parent = nullptr);
    ~NotesSession() override;

    // Removes what a save cut short left, takes in the recovery records of the last run and
    // restores the notes and the colour.
    void startUp();
    // Follows other programs' changes to the notes folder (a sync client's) from now on, and
    // takes in the conflict copies left while the program was not running: the last step of
    // the start, once the tray icon is there.
    void watchFolder();

    // The colour code in force. A code the user chose wins over another computer's until the
    // colour file holds it.
    QString colourCode() const { return m_colourCode; }
    void setColourCode(const QString &code);
    void chooseColour(const QString &code);

    // Save All, Restore and Delete All. Save All writes the notes' files in the background,
    // the notes closing as they are saved, and tells what it could not save once the writes
    // end. Every other command waits for those writes.
    void saveAll();
    void restoreAll();
    void deleteAll();

    // Exit asked by the user: asks whether to save, and whether to end when a note could not be
    // saved; either answer to the first question settles every note.
    void exitByUser();

    // Saves every shown note and the colour code without asking, and ends: for the desktop
    // session ending or a signal to stop. The status is 1 when a note's text could not be
    // saved or the colour not written.
    void endWithoutAsking();

    // Saves every shown note and the colour code without asking, and leaves every note as it
    // is: for the session manager's request before a logout that may still be cancelled.
    void saveWithoutEnding();

    // Until the run begins to end; from then on no command and no answer may act.
    bool isRunning() const { return m_stage == Stage::Running; }

    // Asks the user, or gives nothing when an ending that asks nobody came while the question
    // was open: that ending closed the box and settled every note, so no answer may act.
    std::optional<Messages::Answer> askWhileRunning(const QString &text);

signals:
    void colourCodeChanged(const QString &code);

private:
    // Who is ending the program: the user, who can be told what could not be saved, or the
    // desktop or a signal, when nobody is there to answer.
    enum class Ending { ByUser, Unattended };
    void finishExit(Ending ending, int status = 0);
    void recoverTypedNotes();
    void tellSaved(const QList<NoteSlots::Unsaved> &unsaved);
    bool keepUnsaved(const QList<NoteCommands::UnsavedNote> &unsaved);
    void takeOutsideChanges();
    void takeOutsideColour();
    // Says which notes now hold which text after a save kept someone else's text beside the
    // user's: in a message for the user, on standard error when nobody is there.
    void tellOtherTextsKept(Ending ending);
    QString otherTextsKeptMessage();
    // One line on standard error, after the program's name, for whoever started the program
    // when nobody is there to ask.
    static void report(const QString &line);

    NoteSlots &m_slots;
    NoteRecorder m_recorder;
    // How far the program is on its way out. A stop or the session's end may come while a
    // question or the last notice of the user's Exit is open, and then takes over.
    enum class Stage { Running, ExitingByUser, EndingUnattended, Ended };
    Stage m_stage = Stage::Running;
    NotesFolderWatch *m_watch = nullptr;
    QString m_colourCode;
    // The code the colour file held when last looked at, and whether the user chose a colour
    // since the colour file last held the one in force.
    QString m_colourFileCode;
    bool m_colourChosen = false;
    bool m_takingChanges = false;
    bool m_changesAgain = false;
};
