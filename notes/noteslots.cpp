#include "notes/noteslots.h"

#include "notes/conflictcopy.h"
#include "notes/derivablebytes.h"
#include "notes/keepbothplan.h"
#include "notes/notefile.h"
#include "notes/notetextedit.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// Hands the keyboard back to a window once the note it watches has taken it.
class ActivationGiveBack final : public QObject
{
public:
    ActivationGiveBack(QWidget *previous, QWidget *note) : QObject(note), m_previous(previous) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            if (m_previous && m_previous->isVisible())
                m_previous->activateWindow();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_previous;
};

} // namespace

NoteSlots::NoteSlots(QObject *parent) : QObject(parent)
{
    for (int slot = 1; slot <= count; ++slot)
        at(slot).holder = std::make_unique<WindowHolder<NoteWindow>>([this, slot] { return createWindow(slot); });
}

NoteSlots::~NoteSlots() = default;

NoteSlots::Slot &NoteSlots::at(int slot)
{
    Q_ASSERT(slot >= 1 && slot <= count);
    return m_slots[static_cast<std::size_t>(slot - 1)];
}

const NoteSlots::Slot &NoteSlots::at(int slot) const
{
    Q_ASSERT(slot >= 1 && slot <= count);
    return m_slots[static_cast<std::size_t>(slot - 1)];
}

NoteWindow *NoteSlots::createWindow(int slot)
{
    auto *window = new NoteWindow(slot);
    connect(window, &NoteWindow::deleteClicked, this, &NoteSlots::deleteNote);
    emit windowCreated(window);
    return window;
}

SlotState NoteSlots::state(int slot) const
{
    const auto &holder = *at(slot).holder;
    if (!holder.exists())
        return SlotState::Closed;
    return holder.isShown() ? SlotState::Shown : SlotState::Hidden;
}

NoteWindow *NoteSlots::existingWindow(int slot) const
{
    return at(slot).holder->peek();
}

NoteWindow *NoteSlots::window(int slot)
{
    finishSaving();
    return at(slot).holder->get();
}

QString NoteSlots::text(int slot)
{
    return window(slot)->text();
}

// The user's New: the note takes the keyboard. The notes shown by the start, Restore or another
// program take it only while the program is in use, as their own show decides.
void NoteSlots::show(int slot)
{
    finishSaving();
    NoteWindow *note = window(slot);
    note->showForTyping();
    note->raise();
}

void NoteSlots::restoreSlot(int slot)
{
    finishSaving();
    takeFileText(slot, NoteFile::readNote(slot));
    if (!at(slot).readText.isEmpty()) {
        NoteWindow *note = window(slot);
        note->show();
        note->raise();
    }
}

void NoteSlots::restoreAllSlots()
{
    for (int slot = 1; slot <= count; ++slot)
        restoreSlot(slot);
}

struct NoteSlots::Saving
{
    struct Write
    {
        int slot;
        Save save;
        TextFile::WriteResult outcome;
    };
    std::vector<Write> writes;
    // The notes whose save was refused before any write; they took typing all along.
    QList<Unsaved> refused;
    // The writing thread, and the end of its writes; waiting here joins it.
    std::future<void> done;
};

TextFile::WriteResult NoteSlots::saveSlot(int slot)
{
    finishSaving();
    return saveNow(slot);
}

TextFile::WriteResult NoteSlots::saveNow(int slot)
{
    TextFile::WriteResult outcome;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Save save = prepareSave(slot);
        if (save.done)
            return *save.done;
        outcome = finishSave(slot, save, writeSave(slot, save));
        if (outcome.failure != TextFile::WriteFailure::ChangedWhileSaving)
            break;
    }
    return outcome;
}

NoteSlots::Save NoteSlots::prepareSave(int slot)
{
    if (state(slot) != SlotState::Shown)
        return Save::ended({});
    const QString text = existingWindow(slot)->text();
    Slot &s = at(slot);
    const TextFile::ReadResult now = NoteFile::readNote(slot);
    switch (now.status) {
    case TextFile::ReadStatus::NotRegularFile:
        return Save::ended({TextFile::WriteFailure::NotRegularFile, 0});
    case TextFile::ReadStatus::Unreadable:
        return Save::ended({TextFile::WriteFailure::Unreadable, 0});
    case TextFile::ReadStatus::TooLarge:
        return Save::ended({TextFile::WriteFailure::TooLarge, 0});
    case TextFile::ReadStatus::Read:
    case TextFile::ReadStatus::Missing:
        break;
    }
    if (s.read && text == s.readText) {
        // Nothing typed since the read: a file someone else changed since wins over a stale
        // copy of it. A file deleted since has nothing to lose, and the note is written back.
        const TextFile::ReadResult read = *readFile(slot, &now);
        if (now != read && now.status != TextFile::ReadStatus::Missing)
            return Save::ended({});
        // An empty text is always written as CR LF alone, so only a real text keeps its bytes.
        if (!text.isEmpty()) {
            emit aboutToWrite(slot, read.bytes);
            return {std::nullopt, read.bytes, std::nullopt, now};
        }
    }
    const QByteArray bytes = NoteFile::encodeNoteText(text);
    if (const TextFile::WriteResult kept = keepOtherText(slot, now, bytes); !kept)
        return Save::ended(kept);
    emit aboutToWrite(slot, bytes);
    // A note that stays open after its save goes on from what its file then holds.
    return {std::nullopt, bytes, text, now};
}

// Runs on the writing thread of a Save All in the background too: it touches nothing of the
// slots, and the recorder answers aboutToReplace on whichever thread asks. Another program may
// write the file between the save's look at it and the new bytes taking its place (a sync
// client bringing another computer's text): the file is read again at the last moment, and
// one that changed is left as it is.
TextFile::WriteResult NoteSlots::writeSave(int slot, const Save &save)
{
    return NoteFile::writeNoteBytes(slot, save.bytes, [this, slot, &save] {
        emit aboutToReplace(slot);
        return NoteFile::readNote(slot) == save.found;
    });
}

TextFile::WriteResult NoteSlots::finishSave(int slot, const Save &save, const TextFile::WriteResult &outcome)
{
    if (outcome)
        emit written(slot);
    else
        emit notWritten(slot);
    if (outcome && save.takesText) {
        setRead(slot, {TextFile::ReadStatus::Read, save.bytes}, *save.takesText, true);
        settleConflictCopies(slot, *save.takesText);
    }
    return outcome;
}

// Every shown note's save up to its write, the writes begun on threads of their own; a slot
// not shown, or saved with nothing to write, is closed at once.
std::unique_ptr<NoteSlots::Saving> NoteSlots::startSavingAll(bool inBackground)
{
    auto saving = std::make_unique<Saving>();
    for (int slot = 1; slot <= count; ++slot) {
        Save save = prepareSave(slot);
        if (save.done) {
            if (*save.done)
                closeSlot(slot);
            else
                saving->refused.append({slot, *save.done});
            continue;
        }
        // The note stays on the screen until its file is written, and takes no typing meanwhile:
        // whatever was typed now would go with its window.
        existingWindow(slot)->textEdit()->setReadOnly(true);
        saving->writes.push_back({slot, std::move(save), {}});
    }
    if (saving->writes.empty())
        return saving;
    Saving *writing = saving.get();
    writing->done = std::async(std::launch::async, [this, writing, inBackground] {
        // Each file on a thread of its own: the disk takes the syncs of several files together,
        // where one after the other each would wait for its own.
        std::vector<std::future<void>> each;
        for (Saving::Write &write : writing->writes)
            each.push_back(std::async(std::launch::async, [this, &write] { write.outcome = writeSave(write.slot, write.save); }));
        for (const std::future<void> &written : each)
            written.wait();
        // On a disk that is nearly full the files written at once took the room from each
        // other: each that found none is written again alone, as it would have been.
        for (Saving::Write &write : writing->writes) {
            if (write.outcome.failure == TextFile::WriteFailure::System
                && (write.outcome.error == ENOSPC || write.outcome.error == EDQUOT))
                write.outcome = writeSave(write.slot, write.save);
        }
        // Finished on the window thread once it comes back to its events, unless something
        // that needs the slots has finished it before.
        if (inBackground)
            QMetaObject::invokeMethod(this, [this] { finishSaving(); }, Qt::QueuedConnection);
    });
    return saving;
}

// Waits for the writes and closes each note saved; one that could not be saved takes typing
// again. The notes left open, in slot order.
QList<NoteSlots::Unsaved> NoteSlots::endSaving(Saving &saving)
{
    if (saving.done.valid())
        saving.done.wait();
    QList<Unsaved> unsaved = saving.refused;
    for (const Saving::Write &write : saving.writes) {
        TextFile::WriteResult outcome = finishSave(write.slot, write.save, write.outcome);
        // Saved again here, on this thread: the changed file may need its text kept first.
        if (outcome.failure == TextFile::WriteFailure::ChangedWhileSaving)
            outcome = saveNow(write.slot);
        if (outcome) {
            closeSlot(write.slot);
            continue;
        }
        unsaved.append({write.slot, outcome});
        existingWindow(write.slot)->textEdit()->setReadOnly(false);
    }
    std::sort(unsaved.begin(), unsaved.end(), [](const Unsaved &a, const Unsaved &b) { return a.slot < b.slot; });
    return unsaved;
}

QList<NoteSlots::Unsaved> NoteSlots::saveAndCloseAll()
{
    finishSaving();
    const std::unique_ptr<Saving> saving = startSavingAll(false);
    return endSaving(*saving);
}

void NoteSlots::saveAndCloseAllInBackground()
{
    finishSaving();
    std::unique_ptr<Saving> saving = startSavingAll(true);
    if (saving->writes.empty()) {
        emit savedAndClosed(saving->refused);
        return;
    }
    m_saving = std::move(saving);
}

void NoteSlots::finishSaving()
{
    if (!m_saving)
        return;
    // Taken first: whatever the signals sent meanwhile call finds nothing left to finish.
    const std::unique_ptr<Saving> saving = std::move(m_saving);
    emit savedAndClosed(endSaving(*saving));
}

std::optional<TextFile::ReadResult> NoteSlots::lastRead(int slot) const
{
    return readFile(slot);
}

bool NoteSlots::hasRead(int slot) const
{
    return at(slot).read.has_value();
}

std::function<std::optional<TextFile::ReadResult>()> NoteSlots::lastReadLater(int slot) const
{
    const Slot &s = at(slot);
    if (!s.read || !s.readBytesFromText)
        return [read = s.read] { return read; };
    // Copies share their characters: the text is not copied here.
    return [status = s.read->status, text = s.readText] {
        return std::optional(TextFile::ReadResult{status, NoteFile::encodeNoteText(text)});
    };
}

// The one way to what the slot's file held when last read or saved: every comparison and
// write-back sees the file's bytes, whether kept or made again from the text. A file read
// just now (now) that still holds them gives them, so that comparing an unchanged file with
// its read neither writes a text again nor copies one.
std::optional<TextFile::ReadResult> NoteSlots::readFile(int slot, const TextFile::ReadResult *now) const
{
    const Slot &s = at(slot);
    if (!s.read || !s.readBytesFromText)
        return s.read;
    if (now && now->status == s.read->status && DerivableBytes::areTextWritten(s.readText, now->bytes))
        return *now;
    return lastReadLater(slot)();
}

// The slot goes on from its file and the text the window took from it. A large file's bytes
// read are not kept beside that text when the text writes them again as they are. Bytes the
// program has just written are kept: a note is mostly closed right after its save, and its
// closed slot keeps them then anyway.
void NoteSlots::setRead(int slot, const TextFile::ReadResult &file, const QString &text, bool justWritten)
{
    Slot &s = at(slot);
    s.read = file;
    s.readText = text;
    s.readBytesFromText = file.status == TextFile::ReadStatus::Read && file.bytes.size() >= DerivableBytes::keptBelow
                          && !justWritten && DerivableBytes::areDerivable(file.bytes);
    if (s.readBytesFromText)
        s.read->bytes = QByteArray();
}

// What the program now knows a file of a note not being edited to hold, without a text taken
// from it: those bytes are all it has of them.
void NoteSlots::keepFileBytes(int slot, const TextFile::ReadResult &file)
{
    Slot &s = at(slot);
    if (s.read) {
        s.read = file;
        s.readBytesFromText = false;
    } else {
        s.seen = file;
    }
}

void NoteSlots::closeSlot(int slot)
{
    finishSaving();
    Slot &s = at(slot);
    s.holder->close();
    if (s.read)
        s.seen = readFile(slot);
    s.read.reset();
    s.readBytesFromText = false;
    s.readText.clear();
    s.copies.clear();
}

void NoteSlots::deleteNote(int slot)
{
    finishSaving();
    closeSlot(slot);
    NoteFile::deleteNoteFile(slot);
    emit noteDeleted(slot);
}

std::optional<TextFile::ReadResult> NoteSlots::known(int slot, const TextFile::ReadResult *now) const
{
    const Slot &s = at(slot);
    return s.read ? readFile(slot, now) : s.seen;
}

// Typing that its file already holds (saved without closing) is no longer the user's alone.
bool NoteSlots::isEditedSinceRead(int slot) const
{
    const NoteWindow *note = existingWindow(slot);
    return note && note->textEdit()->isEdited() && note->text() != at(slot).readText;
}

QList<int> NoteSlots::freeSlots(int except) const
{
    QList<int> free;
    for (int slot = 1; slot <= count; ++slot) {
        if (slot != except && state(slot) != SlotState::Shown && !NoteFile::holdsNote(slot))
            free << slot;
    }
    return free;
}

// A note shown in use takes the keyboard as it is mapped; one that another program brought
// gives it back at once to the window the user was typing in.
void NoteSlots::showAside(int slot)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    NoteWindow *note = window(slot);
    note->show();
    note->raise();
    if (!active || active == note)
        return;
    auto *giveBack = new ActivationGiveBack(active, note);
    note->installEventFilter(giveBack);
}

void NoteSlots::takeFileText(int slot, const TextFile::ReadResult &file)
{
    const QString text = file.status == TextFile::ReadStatus::Read ? NoteFile::decodeNoteText(file.bytes) : QString();
    window(slot)->setText(text);
    setRead(slot, file, text, false);
    at(slot).seen.reset();
}

QList<std::pair<int, OutsideChange::Step>> NoteSlots::takeOutsideChanges()
{
    finishSaving();
    QList<std::pair<int, OutsideChange::Step>> taken;
    for (int slot = 1; slot <= count; ++slot) {
        const bool shown = state(slot) == SlotState::Shown;
        const TextFile::ReadResult file = NoteFile::readNote(slot);
        const OutsideChange::Step step = OutsideChange::stepFor({shown, shown && isEditedSinceRead(slot), known(slot, &file), file});
        Slot &s = at(slot);
        if (step != OutsideChange::Step::Nothing)
            taken.append({slot, step});
        switch (step) {
        case OutsideChange::Step::Nothing:
            // An edited note keeps what it read, for its save to tell someone else's text by.
            if (!shown)
                keepFileBytes(slot, file);
            break;
        case OutsideChange::Step::ShowFileText:
            takeFileText(slot, file);
            break;
        case OutsideChange::Step::OpenNote:
            takeFileText(slot, file);
            showAside(slot);
            break;
        case OutsideChange::Step::CloseNote:
            closeSlot(slot);
            s.seen = file;
            break;
        }
    }
    return taken;
}

NoteSlots::CopiesTaken NoteSlots::takeConflictCopies()
{
    finishSaving();
    CopiesTaken taken;
    const QStringList names = QDir(QStringLiteral(".")).entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (ConflictCopy::noteOf(name) == 0 || m_copiesTaken.contains(name))
            continue;
        const TextFile::ReadResult copy = TextFile::readFile(name);
        if (copy.status != TextFile::ReadStatus::Read)
            continue;
        const QString text = NoteFile::decodeNoteText(copy.bytes);
        bool held = text.isEmpty();
        for (int slot = 1; slot <= count && !held; ++slot) {
            const TextFile::ReadResult file = NoteFile::readNote(slot);
            held = file.status == TextFile::ReadStatus::Read && file.bytes == copy.bytes;
        }
        if (held) {
            TextFile::removeDurably(name);
            continue;
        }
        // A second copy of a text that a note already took waits for that note's save.
        int takenBy = 0;
        for (int slot = 1; slot <= count && takenBy == 0; ++slot) {
            for (const auto &[copyName, copyText] : at(slot).copies) {
                if (copyText == text)
                    takenBy = slot;
            }
        }
        if (takenBy == 0) {
            const QList<int> free = freeSlots(0);
            if (free.isEmpty()) {
                if (!m_copiesTold.contains(name)) {
                    m_copiesTold.insert(name);
                    taken.noRoom << name;
                }
                continue;
            }
            takenBy = free.first();
            takeFileText(takenBy, NoteFile::readNote(takenBy));
            NoteWindow *note = window(takenBy);
            note->setText(text);
            showAside(takenBy);
            // Shown first: the text area fills itself at its first show and counts that as read.
            note->textEdit()->document()->setModified(true);
            taken.opened << takenBy;
        }
        at(takenBy).copies.append({name, text});
        m_copiesTaken.insert(name);
    }
    return taken;
}

TextFile::WriteResult NoteSlots::keepOtherText(int slot, const TextFile::ReadResult &now, const QByteArray &ownBytes)
{
    // Only typing is kept beside the file's text; a text the program itself put in the note
    // goes as saving always wrote it.
    if (!isEditedSinceRead(slot))
        return {};
    QList<int> free = freeSlots(slot);
    const KeepBoth::Plan plan = KeepBoth::plan(known(slot, &now), now, ownBytes, free);
    switch (plan.step) {
    case KeepBoth::Plan::Step::WriteOwn:
        return {};
    case KeepBoth::Plan::Step::NoFreeSlot:
        return {TextFile::WriteFailure::ChangedElsewhere, 0};
    case KeepBoth::Plan::Step::OtherTextFirst:
        break;
    }
    // The other text is on the disk, synced, before the user's may take its file; a free file
    // that cannot be written makes way for the next one.
    TextFile::WriteResult written;
    for (const int other : std::as_const(free)) {
        written = NoteFile::writeNoteBytes(other, now.bytes);
        if (!written)
            continue;
        keepFileBytes(other, now);
        m_otherTextsKept.append({slot, other});
        return {};
    }
    return written;
}

void NoteSlots::settleConflictCopies(int slot, const QString &savedText)
{
    Slot &s = at(slot);
    for (auto copy = s.copies.begin(); copy != s.copies.end();) {
        if (copy->second == savedText && TextFile::removeDurably(copy->first))
            copy = s.copies.erase(copy);
        else
            ++copy;
    }
}

QList<NoteSlots::OtherTextKept> NoteSlots::takeOtherTextsKept()
{
    return std::exchange(m_otherTextsKept, {});
}
