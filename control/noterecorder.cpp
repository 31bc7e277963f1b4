#include "control/noterecorder.h"

#include "notes/notefile.h"
#include "notes/notetextedit.h"
#include "notes/recordformat.h"

#include <QTimer>

namespace {

// When the note file already holds these very bytes there is nothing to keep: the slot's
// record goes instead. Nothing is written once a newer write of the slot overtakes this one;
// the last look is taken just before the write, after the slow steps.
void keep(const RecordStore &store, int slot, const std::function<QByteArray()> &base, const QString &text,
          const std::atomic<quint64> &newest, quint64 number)
{
    auto overtaken = [&newest, number] { return newest.load() != number; };
    if (overtaken())
        return;
    const QByteArray bytes = NoteFile::encodeNoteText(text);
    if (overtaken())
        return;
    const bool fileHoldsIt = NoteFile::readNoteBytes(slot) == bytes;
    if (overtaken())
        return;
    if (fileHoldsIt)
        store.drop(slot);
    else
        store.store({slot, base(), bytes});
}

} // namespace

NoteRecorder::NoteRecorder(NoteSlots &notes, QObject *parent)
    : QObject(parent), m_notes(notes), m_store(RecordStore::forWorkingFolder()), m_writer(new QObject)
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, slot] { record(slot); });
        at(slot).timer = timer;
    }
    // Answered at once, before the save goes on and right after it ends.
    connect(&m_notes, &NoteSlots::aboutToWrite, this, &NoteRecorder::keepBeforeSave, Qt::DirectConnection);
    connect(&m_notes, &NoteSlots::aboutToReplace, this, &NoteRecorder::finishKeepingBeforeSave,
            Qt::DirectConnection);
    connect(&m_notes, &NoteSlots::notWritten, this, &NoteRecorder::finishKeepingBeforeSave, Qt::DirectConnection);
    connect(&m_notes, &NoteSlots::written, this, &NoteRecorder::dropNow, Qt::DirectConnection);
    m_thread.setObjectName(QStringLiteral("recovery records"));
    m_writer->moveToThread(&m_thread);
}

NoteRecorder::~NoteRecorder()
{
    waitForWrites();
    m_thread.quit();
    m_thread.wait();
    delete m_writer;
}

void NoteRecorder::watch(NoteWindow *note)
{
    connect(note, &NoteWindow::textEdited, this, &NoteRecorder::edited);
}

QString NoteRecorder::recordPath(int slot) const
{
    return m_store.pathOf(RecordStore::liveName(slot));
}

void NoteRecorder::takeBases()
{
    // The slots kept what they read or wrote, so no file is read again here; a window that
    // took nothing from its file has its file read when it is first recorded.
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        Slot &s = at(slot);
        s.base.reset();
        s.baseFromSlot = m_notes.hasRead(slot);
    }
}

void NoteRecorder::edited(int slot)
{
    // Nowhere to keep it: start-up has said so once, and no keystroke tries again.
    if (!m_store.isValid())
        return;
    Slot &s = at(slot);
    if (!s.base) {
        // The first key into a note: its base is worked out on the writing thread at once, so
        // that neither its first record nor its save waits for that.
        if (!m_thread.isRunning())
            m_thread.start();
        QMetaObject::invokeMethod(m_writer, [base = baseFor(slot)] { base->get(); }, Qt::QueuedConnection);
    }
    if (!s.timer->isActive()) {
        s.waiting.start();
        s.timer->start(quietMs);
        return;
    }
    // Restarted at every key while the burst is young; an old one lets the timer run out.
    if (s.waiting.elapsed() + quietMs <= longestWaitMs)
        s.timer->start(quietMs);
}

bool NoteRecorder::isEdited(int slot) const
{
    return m_notes.state(slot) == SlotState::Shown && m_notes.existingWindow(slot)->textEdit()->isEdited();
}

std::optional<QString> NoteRecorder::editedText(int slot) const
{
    if (!isEdited(slot))
        return std::nullopt;
    return m_notes.existingWindow(slot)->text();
}

QByteArray NoteRecorder::Base::get() const
{
    std::call_once(m_once, [this] {
        m_value = m_make();
        m_make = nullptr;
    });
    return m_value;
}

std::shared_ptr<const NoteRecorder::Base> NoteRecorder::baseFor(int slot)
{
    Slot &s = at(slot);
    if (s.base)
        return s.base;
    // A note opened by New was read as empty; its file is read for the first time then.
    std::function<std::optional<TextFile::ReadResult>()> read;
    if (std::exchange(s.baseFromSlot, false))
        read = m_notes.lastReadLater(slot);
    s.base = std::make_shared<const Base>([read = std::move(read), slot] {
        if (const std::optional<TextFile::ReadResult> file = read ? read() : std::nullopt)
            return RecordFormat::baseOf(file->status == TextFile::ReadStatus::Read ? std::optional(file->bytes)
                                                                                    : std::nullopt);
        return RecordFormat::baseOf(NoteFile::readNoteBytes(slot));
    });
    return s.base;
}

void NoteRecorder::record(int slot)
{
    const std::optional<QString> text = editedText(slot);
    if (!text) {
        drop(slot);
        return;
    }
    Slot &s = at(slot);
    s.recorded = true;
    // The thread starts with the first record: a run in which nothing is typed never has it.
    if (!m_thread.isRunning())
        m_thread.start();
    // Only taking the text costs this thread; a long note is encoded with the writing.
    const quint64 number = ++s.newest;
    QMetaObject::invokeMethod(
        m_writer,
        [store = &m_store, slot, base = baseFor(slot), text = *text, newest = &s.newest, number] {
            keep(*store, slot, [&base] { return base->get(); }, text, *newest, number);
        },
        Qt::QueuedConnection);
}

void NoteRecorder::drop(int slot)
{
    Slot &s = at(slot);
    s.timer->stop();
    if (!std::exchange(s.recorded, false))
        return;
    overtake(slot);
    // The record kept just before a save is written on this thread, and may be the only one
    // so far: the writing thread must run to remove it.
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(m_writer, [store = &m_store, slot] { store->drop(slot); }, Qt::QueuedConnection);
}

void NoteRecorder::dropSettled()
{
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (isEdited(slot))
            continue;
        drop(slot);
        if (m_notes.state(slot) != SlotState::Shown) {
            at(slot).base.reset();
            at(slot).baseFromSlot = false;
        }
    }
}

void NoteRecorder::overtake(int slot)
{
    ++at(slot).newest;
}

void NoteRecorder::dropNow(int slot)
{
    Slot &s = at(slot);
    s.timer->stop();
    overtake(slot);
    waitForWrites();
    if (std::exchange(s.recorded, false))
        m_store.drop(slot);
}

void NoteRecorder::keepBeforeSave(int slot, const QByteArray &bytes)
{
    Slot &s = at(slot);
    // Whether the note was typed into is all that is asked: the save has the text already.
    if (!m_store.isValid() || (!s.recorded && !isEdited(slot)))
        return;
    s.timer->stop();
    // A record still being made of an earlier text is not written; one being written goes
    // first, as the writing thread takes its work in order.
    overtake(slot);
    s.recorded = true;
    s.keptForSave = true;
    if (!m_thread.isRunning())
        m_thread.start();
    // A record that cannot be written now leaves the earlier one: should the save then be cut
    // short, the typed text is still there, as a note of its own at worst. The note file is not
    // read again to see whether it holds the bytes already: the save has just read it, and the
    // record goes once the save is done either way.
    QMetaObject::invokeMethod(
        m_writer,
        [store = &m_store, slot, base = baseFor(slot), bytes] { store->store({slot, base->get(), bytes}); },
        Qt::QueuedConnection);
}

void NoteRecorder::finishKeepingBeforeSave(int slot)
{
    // The note's new file is ready beside the old one: the record is on the disk before it
    // takes the old one's place. A save that failed has the record on the disk before it says so.
    if (at(slot).keptForSave.exchange(false))
        waitForWrites();
}

NoteRecorder::Kept NoteRecorder::keepNow(int slot)
{
    Slot &s = at(slot);
    s.timer->stop();
    waitForWrites();
    const std::optional<QString> text = editedText(slot);
    if (!text)
        return Kept::NotNeeded;
    const QByteArray bytes = NoteFile::encodeNoteText(*text);
    if (NoteFile::readNoteBytes(slot) == bytes)
        return Kept::NotNeeded;
    if (!m_store.isValid())
        return Kept::Lost;
    s.recorded = true;
    if (m_store.store({slot, baseFor(slot)->get(), bytes}))
        return Kept::Kept;
    // The write failed, a full disk perhaps: what counts is what the record on the disk holds.
    const RecordStore::ReadRecord onDisk = m_store.read(RecordStore::liveName(slot), slot);
    if (onDisk.problem != RecordStore::ReadProblem::None)
        return Kept::Lost;
    return onDisk.record.noteBytes == bytes ? Kept::Kept : Kept::EarlierKept;
}

void NoteRecorder::waitForWrites()
{
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(m_writer, [] {}, Qt::BlockingQueuedConnection);
}

void NoteRecorder::runAfterWrites(std::function<void()> task)
{
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(m_writer, std::move(task), Qt::QueuedConnection);
}
