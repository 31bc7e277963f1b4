#pragma once

#include "notes/noteslots.h"
#include "notes/recordstore.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <mutex>
#include <memory>

class QTimer;

// Keeps what is typed into the notes in their recovery records. A record is written a short
// while after the typing stops (and at least once a second during a long burst), on a thread
// of its own, so that a slow disk never holds up a keystroke; writes reach the disk in the
// order they were asked for. A record that a newer write of the same slot overtakes before it
// is written (a record asked for since, the record kept before a save, or its removal) is not
// written at all, so neither a save nor a later record waits for it. Before a typed note is
// saved, its record is written once more, with the very bytes of the save, on the writing
// thread while the save writes the note's new file beside the old one; the save waits for it
// before the new file takes the old one's place, and the record goes once the save is done:
// a record that a crash leaves behind then either holds what its note file holds, or a text
// the file never got.
// Without a records folder nothing is recorded.
class NoteRecorder final : public QObject
{
    Q_OBJECT

public:
    // How long the typing must rest before the text is recorded, and the longest a typed text
    // waits to be recorded while the typing goes on.
    static constexpr int quietMs = 250;
    static constexpr int longestWaitMs = 800;

    // The records go to the working folder's records folder.
    explicit NoteRecorder(NoteSlots &notes, QObject *parent = nullptr);
    // Finishes every write asked for so far.
    ~NoteRecorder() override;

    // Records what the user types into this note.
    void watch(NoteWindow *note);

    // Every slot's text was just read from its file, or saved to it: what the slots took from
    // their files is what later records are based on.
    void takeBases();

    // Drops the records of the notes whose text equals their file again: those that are no
    // longer shown, and shown ones not edited since they were read.
    void dropSettled();

    // The slot's note was just saved: its record goes at once, on the calling thread, after
    // every queued write.
    void dropNow(int slot);

    enum class Kept {
        NotNeeded,   // the note file holds the note's text, or nothing was typed
        Kept,        // a record holds exactly the note's text
        EarlierKept, // the record could not be written; it holds a text typed earlier
        Lost,        // no record holds anything of the note
    };
    // Writes the slot's record at once, on the calling thread, after every queued write, and
    // says what a record on the disk holds afterwards.
    Kept keepNow(int slot);

    // Where the records are, and why they cannot be kept when they cannot.
    const RecordStore &store() const { return m_store; }
    // The absolute path of the slot's live record.
    QString recordPath(int slot) const;

    // Returns once every write asked for so far has been done or overtaken.
    void waitForWrites();
    // Runs the task on the writing thread, after every write asked for so far and before any
    // asked for later: the tests hold the thread with it.
    void runAfterWrites(std::function<void()> task);

private:
    // A record's base, worked out once, by whichever thread first needs it: the records'
    // own thread mostly, since hashing a large note's file costs a keystroke's worth and more.
    class Base
    {
    public:
        explicit Base(std::function<QByteArray()> make) : m_make(std::move(make)) { }
        QByteArray get() const;

    private:
        mutable std::once_flag m_once;
        mutable QByteArray m_value;
        mutable std::function<QByteArray()> m_make;
    };

    struct Slot
    {
        QTimer *timer = nullptr;
        QElapsedTimer waiting;
        std::shared_ptr<const Base> base;
        // The slot took its text from its file, and the base is what the slot says it read
        // then, worked out when the note is first recorded: most notes are never typed into,
        // and hashing ten large ones at every start and Restore would cost more than all the
        // rest of reading them. A large note keeps no copy of its file's bytes, so they are
        // asked for only then too.
        bool baseFromSlot = false;
        bool recorded = false;
        // The record of a save's bytes is on its way to the disk, and the save waits for it:
        // read by the thread that writes the note's file, which may be another than the windows'.
        std::atomic<bool> keptForSave = false;
        // The number of the slot's newest write, read by the writing thread too: a record
        // whose number is no longer this one has been overtaken, and is not written.
        std::atomic<quint64> newest = 0;
    };

    void edited(int slot);
    // Whether the note is shown and edited since it was read, and its text while it is.
    bool isEdited(int slot) const;
    std::optional<QString> editedText(int slot) const;
    std::shared_ptr<const Base> baseFor(int slot);
    void record(int slot);
    void drop(int slot);
    void keepBeforeSave(int slot, const QByteArray &bytes);
    void finishKeepingBeforeSave(int slot);
    // Every write of the slot's that is still to come is overtaken by the one asked for now.
    void overtake(int slot);
    Slot &at(int slot) { return m_slots[static_cast<std::size_t>(slot - 1)]; }

    NoteSlots &m_notes;
    // Used by the writing thread too; it is never changed after it was opened.
    const RecordStore m_store;
    std::array<Slot, NoteSlots::count> m_slots;
    QThread m_thread;
    QObject *m_writer;
};
