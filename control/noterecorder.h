#pragma once

#include "notes/noteslots.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <optional>

class QTimer;

// Keeps what is typed into the notes in their recovery records. A record is written a short
// while after the typing stops (and at least once a second during a long burst), on a thread
// of its own, so that a slow disk never holds up a keystroke; writes reach the disk in the
// order they were asked for.
class NoteRecorder final : public QObject
{
    Q_OBJECT

public:
    // How long the typing must rest before the text is recorded, and the longest a typed text
    // waits to be recorded while the typing goes on.
    static constexpr int quietMs = 250;
    static constexpr int longestWaitMs = 800;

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

    enum class Kept { NotNeeded, Kept, Failed };
    // Writes the slot's record at once, on the calling thread, after every queued write.
    Kept keepNow(int slot);

    // Returns once every write asked for so far has been done.
    void waitForWrites();

private:
    struct Slot
    {
        QTimer *timer = nullptr;
        QElapsedTimer waiting;
        std::optional<QByteArray> base;
        bool recorded = false;
    };

    void edited(int slot);
    // The note's text while it is shown and edited since it was read.
    std::optional<QString> editedText(int slot) const;
    QByteArray baseFor(int slot);
    void record(int slot);
    void drop(int slot);
    Slot &at(int slot) { return m_slots[static_cast<std::size_t>(slot - 1)]; }

    NoteSlots &m_notes;
    std::array<Slot, NoteSlots::count> m_slots;
    QThread m_thread;
    QObject *m_writer;
};
