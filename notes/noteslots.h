#pragma once

#include "io/textfile.h"
#include "notes/notewindow.h"
#include "notes/outsidechange.h"
#include "platform/windowholder.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

// The state of a slot's window: no window, a window that is not visible, or a visible one.
// A hidden slot always holds the empty text.
enum class SlotState { Closed, Hidden, Shown };

// The ten note slots. Each ties note window N to the file "NoteN.TXT"; a slot's current text
// lives only in its window, and its file holds the text last saved.
class NoteSlots final : public QObject
{
    Q_OBJECT

public:
    static constexpr int count = 10;

    explicit NoteSlots(QObject *parent = nullptr);
    ~NoteSlots() override;

    // Never creates a window.
    SlotState state(int slot) const;
    NoteWindow *existingWindow(int slot) const;

    // The slot's window, created hidden with the empty text if the slot is closed.
    NoteWindow *window(int slot);
    QString text(int slot);
    void show(int slot);

    // Loads the window from its file: the file's text replaces whatever the window held, and
    // a window that now holds text is shown. A hidden window given no text stays hidden.
    void restoreSlot(int slot);
    void restoreAllSlots();

    // Writes the slot's file if, and only if, the slot is shown. A text that was read and not
    // edited since goes back byte for byte, unless the file now holds something else than was
    // read: then someone else changed it, and the file is left as it is. A file whose content cannot
    // be read is never written over. False only when a write was due and did not happen.
    TextFile::WriteResult saveSlot(int slot);

    // A note that a save left open, and why.
    struct Unsaved
    {
        int slot;
        TextFile::WriteResult outcome;
    };
    // Saves every shown note and closes every slot, except the notes that could not be saved,
    // which stay open with their text; returns those, in slot order. Each file is written on a
    // thread of its own, so that the disk takes their syncs together; the call returns once
    // they are all written.
    QList<Unsaved> saveAndCloseAll();
    // Save All: the same, with the call returning at once, so that no note's write holds up
    // the windows. What the saves need of the notes is taken at once; the notes stay on the
    // screen, taking no typing, until their files are written. Then each saved note closes,
    // one that could not be saved takes typing again, and savedAndClosed() says which.
    // Anything that changes a slot or takes a window first waits for the writes to end.
    void saveAndCloseAllInBackground();
    // Whether the writes of such a Save All are still to be finished.
    bool isSaving() const { return m_saving != nullptr; }
    // Waits for the writes of a Save All in the background, if any, and finishes it.
    void finishSaving();

    // What the slot's file held when its window last took its text from it, or last saved
    // it; nothing when the window has taken nothing from its file since it was created.
    std::optional<TextFile::ReadResult> lastRead(int slot) const;
    // Whether lastRead() has anything to say, without making a large file's bytes again.
    bool hasRead(int slot) const;
    // What lastRead() says now, given when called, on any thread: a large file's bytes are
    // made again from its text only then.
    std::function<std::optional<TextFile::ReadResult>()> lastReadLater(int slot) const;

    // Drops the window with its text and colours; the file is not touched.
    void closeSlot(int slot);

    // Brings in what another program changed in the note files since the program last read or
    // wrote them: a shown note not edited since takes its file's new text or, its file gone,
    // closes; a note file that now holds a text for a note not on the screen opens it. A note
    // being edited is left alone (its save keeps both texts). Returns what each note it
    // changed did, in slot order.
    QList<std::pair<int, OutsideChange::Step>> takeOutsideChanges();

    // Opens each sync program's conflict copy beside the note files in the first free note, as
    // an edited text that the next save writes; the copy goes once its text is saved there.
    // A copy whose text a note file already holds is removed at once.
    struct CopiesTaken
    {
        QList<int> opened;
        // The copies that found no free note; each is named here once in a run.
        QStringList noRoom;
    };
    CopiesTaken takeConflictCopies();

    // An edited note whose file someone else changed: at its save that text went into
    // otherSlot's file before the note's own was written.
    struct OtherTextKept
    {
        int slot;
        int otherSlot;
    };
    // The texts kept so since the last call.
    QList<OtherTextKept> takeOtherTextsKept();

signals:
    // A slot's window was just created; whoever listens runs before whatever created it goes
    // on, so the window is in its listeners' state before anyone else sees it.
    void windowCreated(NoteWindow *note);
    // A slot was closed and its file deleted by the note's own Delete button.
    void noteDeleted(int slot);
    // The slot's file is about to be given these bytes, and was given them: listeners run
    // before the write, so that what they keep of the note is on the disk first.
    void aboutToWrite(int slot, const QByteArray &bytes);
    // The new bytes are synced beside the slot's file and about to take its place; listeners
    // run first, so that what they began to keep at aboutToWrite is on the disk before it.
    void aboutToReplace(int slot);
    void written(int slot);
    // The write asked for at aboutToWrite did not happen; the file is as it was.
    void notWritten(int slot);
    // A Save All in the background has ended: these notes, in slot order, could not be saved
    // and are still open; every other shown note was saved and closed.
    void savedAndClosed(const QList<NoteSlots::Unsaved> &unsaved);

private:
    struct Slot
    {
        std::unique_ptr<WindowHolder<NoteWindow>> holder;
        // What the file held when the window last took its text from it or saved it; nothing
        // until then. A text still equal to the one read then is saved as those very bytes.
        // Only readFile() gives them: a large file that its text writes again as it was has
        // its bytes left out here (see readBytesFromText).
        std::optional<TextFile::ReadResult> read;
        // That text as read, so that saving compares without decoding the bytes again. It
        // shares its characters with the copy the window was given.
        QString readText;
        // read's bytes are not kept: they are readText written again.
        bool readBytesFromText = false;
        // What the program last knew the file to hold while the slot had no record of its own
        // (closed since): so that its own saves are not taken for someone else's.
        std::optional<TextFile::ReadResult> seen;
        // Conflict copies whose text this note took: removed once its file holds that text.
        QList<std::pair<QString, QString>> copies;
    };

    // A save up to its write: done already (nothing was to be written, or the write was
    // refused), or the bytes to write, and the text the note goes on from once they are.
    struct Save
    {
        std::optional<TextFile::WriteResult> done;
        QByteArray bytes;
        std::optional<QString> takesText;
        // The file as the save found it: the bytes take its place only while it still holds that.
        TextFile::ReadResult found;
        static Save ended(const TextFile::WriteResult &outcome) { return {outcome, {}, {}, {}}; }
    };
    // A save from the start, once more if the file changed while it was written: the change
    // is then taken as any change found before a save is.
    TextFile::WriteResult saveNow(int slot);
    Save prepareSave(int slot);
    TextFile::WriteResult writeSave(int slot, const Save &save);
    TextFile::WriteResult finishSave(int slot, const Save &save, const TextFile::WriteResult &written);
    struct Saving;
    std::unique_ptr<Saving> startSavingAll(bool inBackground);
    QList<Unsaved> endSaving(Saving &saving);

    Slot &at(int slot);
    const Slot &at(int slot) const;
    NoteWindow *createWindow(int slot);
    void deleteNote(int slot);

    std::optional<TextFile::ReadResult> readFile(int slot, const TextFile::ReadResult *now = nullptr) const;
    void setRead(int slot, const TextFile::ReadResult &file, const QString &text, bool justWritten);
    void keepFileBytes(int slot, const TextFile::ReadResult &file);
    std::optional<TextFile::ReadResult> known(int slot, const TextFile::ReadResult *now = nullptr) const;
    bool isEditedSinceRead(int slot) const;
    QList<int> freeSlots(int except) const;
    void showAside(int slot);
    void takeFileText(int slot, const TextFile::ReadResult &file);
    TextFile::WriteResult keepOtherText(int slot, const TextFile::ReadResult &now, const QByteArray &ownBytes);
    void settleConflictCopies(int slot, const QString &savedText);

    std::array<Slot, count> m_slots;
    QSet<QString> m_copiesTaken;
    QSet<QString> m_copiesTold;
    QList<OtherTextKept> m_otherTextsKept;
    std::unique_ptr<Saving> m_saving;
};
