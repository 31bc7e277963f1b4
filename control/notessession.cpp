#include "control/notessession.h"

#include "colour/colourfile.h"
#include "colour/notecolouring.h"
#include "colour/themetable.h"
#include "control/session.h"
#include "io/textfile.h"
#include "notes/notefile.h"
#include "notes/notesfolderwatch.h"
#include "notes/noteslots.h"
#include "notes/oldrecordfolder.h"
#include "notes/recordreplay.h"
#include "platform/posix/abruptexit.h"
#include "platform/posix/programend.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

NotesSession::NotesSession(NoteSlots &notes, QObject *parent) : QObject(parent), m_slots(notes), m_recorder(notes)
{
    connect(&m_slots, &NoteSlots::windowCreated, &m_recorder, &NoteRecorder::watch);
    connect(&m_slots, &NoteSlots::noteDeleted, this, [this] { m_recorder.dropSettled(); });
    connect(&m_slots, &NoteSlots::savedAndClosed, this, &NotesSession::tellSaved);
    Session::watchForEnd(this, [this] { endWithoutAsking(); });
    Session::watchForCommitData(this, [this] { saveWithoutEnding(); });
    // The display may already be gone here: the notes are saved from what their windows hold,
    // and nothing is shown or asked.
    AbruptExit::saveOnExit(this, [this] { saveWithoutEnding(); });
}

// A Save All still writing ends here, while the recorder it tells is still there.
NotesSession::~NotesSession()
{
    m_slots.finishSaving();
}

void NotesSession::startUp()
{
    // A save cut short by a crash may have left its temporary file beside the notes.
    TextFile::removeLeftovers(QStringLiteral("."));
    recoverTypedNotes();
    m_slots.restoreAllSlots();
    m_recorder.takeBases();
    setColourCode(ColourFile::readColorFile());
    NoteColouring::applyTheme(m_slots, m_colourCode);
}

void NotesSession::setColourCode(const QString &code)
{
    m_colourCode = code;
    emit colourCodeChanged(code);
}

void NotesSession::chooseColour(const QString &code)
{
    setColourCode(code);
    m_colourChosen = true;
}

// What was typed and not saved when the last run was cut short goes into the note files
// first, so that the start goes on exactly as if it had been saved. Whatever did not simply go
// back into its own note is told on standard error, once, here.
void NotesSession::recoverTypedNotes()
{
    const RecordStore &store = m_recorder.store();
    if (!store.isValid()) {
        report(QStringLiteral("what is typed into a note is not kept safe from a crash until the note is "
                              "saved: there is no place for its recovery records (%1).")
                .arg(store.problem()));
        return;
    }
    for (const QString &old : OldRecordFolder::takeOver(store).left) {
        report(QStringLiteral("the recovery record %1 could not be moved to %2; it is left where it is.")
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
            report(QStringLiteral("the text last typed into Pinlet %1 could not go back into %2 (it was "
                                  "changed since, or cannot be written); it is now in %3.")
                    .arg(replayed.slot)
                    .arg(own, NoteFile::noteFileName(replayed.target)));
            break;
        case Outcome::Discarded:
            report(QStringLiteral("Pinlet %1 had been emptied, but %2 was changed since; %2 is kept as it is.")
                    .arg(replayed.slot)
                    .arg(own));
            break;
        case Outcome::Kept:
            report(QStringLiteral("the text last typed into Pinlet %1 could not be put into any note file, "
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
            report(QStringLiteral("the recovery record of Pinlet %1 could not be read (%2); it goes into no "
                                  "note and is kept aside in %3.")
                    .arg(replayed.slot)
                    .arg(why, replayed.record));
            break;
        }
        }
    }
}

void NotesSession::watchFolder()
{
    m_colourFileCode = m_colourCode;
    m_watch = new NotesFolderWatch({ColourFile::fileName()}, this);
    connect(m_watch, &NotesFolderWatch::changed, this, &NotesSession::takeOutsideChanges);
    // The conflict copies a sync program left while the program was not running.
    takeOutsideChanges();
}

void NotesSession::takeOutsideChanges()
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
    if (const auto colour = Themes::themeColor(m_colourCode)) {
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

void NotesSession::takeOutsideColour()
{
    // A colour file that is gone leaves the colour in force; a later save writes it back.
    if (!QFileInfo::exists(ColourFile::fileName()))
        return;
    const QString code = ColourFile::readColorFile();
    if (code == m_colourFileCode)
        return;
    m_colourFileCode = code;
    // The colour file holds the colour in force: written by this program, or the same choice.
    if (code == m_colourCode) {
        m_colourChosen = false;
        return;
    }
    // A colour the user chose here and did not save yet wins over another computer's.
    if (m_colourChosen)
        return;
    setColourCode(code);
    NoteColouring::applyTheme(m_slots, code);
}

QString NotesSession::otherTextsKeptMessage()
{
    const QString lines = NoteCommands::describe(m_slots.takeOtherTextsKept(), m_slots);
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Someone else saved these Pinlets while you were editing them here. Both texts are "
                          "kept:\n\n%1")
        .arg(lines);
}

void NotesSession::tellOtherTextsKept(Ending ending)
{
    if (ending == Ending::ByUser) {
        if (const QString message = otherTextsKeptMessage(); !message.isEmpty())
            Messages::inform(message);
        return;
    }
    const QString lines = NoteCommands::describe(m_slots.takeOtherTextsKept(), m_slots);
    for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        report(line);
}

void NotesSession::saveAll()
{
    m_slots.saveAndCloseAllInBackground();
}

// The end of Save All, which may come while another command is on its way (it waited for the
// writes): the message waits for the events, so that no question opens in the middle of it.
void NotesSession::tellSaved(const QList<NoteSlots::Unsaved> &unsaved)
{
    m_recorder.dropSettled();
    // An ending that asks nobody finished the writes: it tries those notes again, and tells
    // on standard error what it could not save and which texts were kept.
    if (m_stage != Stage::Running)
        return;
    QStringList message;
    if (const QString kept = otherTextsKeptMessage(); !kept.isEmpty())
        message << kept;
    if (!unsaved.isEmpty()) {
        message << QStringLiteral("These Pinlets could not be saved and are still open:\n\n%1")
                       .arg(NoteCommands::describe(unsaved));
    }
    if (message.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, text = message.join(QStringLiteral("\n\n"))] {
        if (m_stage == Stage::Running) {
            Messages::inform(text);
            return;
        }
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            report(line);
    });
}

void NotesSession::restoreAll()
{
    m_slots.restoreAllSlots();
    m_recorder.dropSettled();
    m_recorder.takeBases();
    NoteColouring::applyTheme(m_slots, m_colourCode);
}

void NotesSession::deleteAll()
{
    NoteCommands::deleteAll(m_slots);
    m_recorder.dropSettled();
}

void NotesSession::exitByUser()
{
    if (m_stage != Stage::Running)
        return;
    // A Save All still writing ends first: what it could not save is still open then.
    m_slots.finishSaving();
    const std::optional<Messages::Answer> save =
        askWhileRunning(QStringLiteral("Do you want to save all open pinlets ?"));
    if (!save)
        return;
    if (*save == Messages::Answer::Yes) {
        const QList<NoteCommands::UnsavedNote> unsaved = m_slots.saveAndCloseAll();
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

void NotesSession::endWithoutAsking()
{
    // The user's Exit may be past its questions and still telling what it could not save: the
    // stop ends the program from there all the same.
    if (m_stage == Stage::EndingUnattended || m_stage == Stage::Ended)
        return;
    // Before any save: a question left open returns only after this ending, and finds it begun.
    m_stage = Stage::EndingUnattended;
    const QList<NoteCommands::UnsavedNote> unsaved = m_slots.saveAndCloseAll();
    tellOtherTextsKept(Ending::Unattended);
    m_recorder.dropSettled();
    const bool unsavedLeft = keepUnsaved(unsaved);
    NoteCommands::closeAll(m_slots);
    finishExit(Ending::Unattended, unsavedLeft ? 1 : 0);
}

void NotesSession::saveWithoutEnding()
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
    ColourFile::writeColorFile(m_colourCode);
}

// Nobody is there to answer a question: a note that could not be saved stays in its record,
// and whoever ended the program hears which one and where it is. True when any note's text
// could not be saved.
bool NotesSession::keepUnsaved(const QList<NoteCommands::UnsavedNote> &unsaved)
{
    bool unsavedLeft = false;
    for (const NoteCommands::UnsavedNote &note : unsaved) {
        const NoteRecorder::Kept kept = m_recorder.keepNow(note.slot);
        if (kept == NoteRecorder::Kept::NotNeeded)
            continue;
        unsavedLeft = true;
        const QString what = QStringLiteral("Pinlet %1 could not be saved to %2 (%3)")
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
        report(line.arg(what, where));
    }
    return unsavedLeft;
}

void NotesSession::finishExit(Ending ending, int status)
{
    if (ending == Ending::ByUser)
        m_stage = Stage::ExitingByUser;
    // A colour file that cannot be written keeps the colour it held; the user hears why.
    const TextFile::WriteResult colour = ColourFile::writeColorFile(m_colourCode);
    if (!colour) {
        const QString why = QStringLiteral("The Pinlets colour could not be saved (%1): %2")
                                .arg(ColourFile::fileName(), NoteCommands::reasonText(colour));
        if (ending == Ending::ByUser) {
            Messages::inform(why);
            // A stop taken while the notice was open has ended the program itself.
            if (m_stage != Stage::ExitingByUser)
                return;
        } else {
            report(why);
            status = 1;
        }
    }
    m_stage = Stage::Ended;
    ProgramEnd::end(status);
}

std::optional<Messages::Answer> NotesSession::askWhileRunning(const QString &text)
{
    const Messages::Answer answer = Messages::ask(text);
    if (m_stage != Stage::Running)
        return std::nullopt;
    return answer;
}

void NotesSession::report(const QString &line)
{
    std::fprintf(stderr, "Pinlets: %s\n", qPrintable(line));
}
