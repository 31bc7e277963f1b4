#include "notes/noteslots.h"

#include "notes/notefile.h"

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
    return at(slot).holder->get();
}

QString NoteSlots::text(int slot)
{
    return window(slot)->text();
}

void NoteSlots::show(int slot)
{
    NoteWindow *note = at(slot).holder->show();
    note->raise();
}

void NoteSlots::restoreSlot(int slot)
{
    TextFile::ReadResult file = NoteFile::readNote(slot);
    NoteWindow *note = window(slot);
    const QString text = file.status == TextFile::ReadStatus::Read ? NoteFile::decodeNoteText(file.bytes) : QString();
    note->setText(text);
    Slot &s = at(slot);
    s.read = std::move(file);
    s.readText = text;
    if (!text.isEmpty())
        show(slot);
}

void NoteSlots::restoreAllSlots()
{
    for (int slot = 1; slot <= count; ++slot)
        restoreSlot(slot);
}

TextFile::WriteResult NoteSlots::saveSlot(int slot)
{
    if (state(slot) != SlotState::Shown)
        return {};
    const QString text = existingWindow(slot)->text();
    Slot &s = at(slot);
    const TextFile::ReadResult now = NoteFile::readNote(slot);
    switch (now.status) {
    case TextFile::ReadStatus::NotRegularFile:
        return {TextFile::WriteFailure::NotRegularFile, 0};
    case TextFile::ReadStatus::Unreadable:
        return {TextFile::WriteFailure::Unreadable, 0};
    case TextFile::ReadStatus::TooLarge:
        return {TextFile::WriteFailure::TooLarge, 0};
    case TextFile::ReadStatus::Read:
    case TextFile::ReadStatus::Missing:
        break;
    }
    if (s.read && text == s.readText) {
        // Nothing typed since the read: a file someone else changed since wins over a stale
        // copy of it. A file deleted since has nothing to lose, and the note is written back.
        if (now != *s.read && now.status != TextFile::ReadStatus::Missing)
            return {};
        // An empty text is always written as CR LF alone, so only a real text keeps its bytes.
        if (!text.isEmpty())
            return write(slot, s.read->bytes);
    }
    const QByteArray bytes = NoteFile::encodeNoteText(text);
    const TextFile::WriteResult done = write(slot, bytes);
    // A note that stays open after its save goes on from what its file now holds.
    if (done) {
        s.read = TextFile::ReadResult{TextFile::ReadStatus::Read, bytes};
        s.readText = text;
    }
    return done;
}

TextFile::WriteResult NoteSlots::write(int slot, const QByteArray &bytes)
{
    emit aboutToWrite(slot, bytes);
    const TextFile::WriteResult done = NoteFile::writeNoteBytes(slot, bytes);
    if (done)
        emit written(slot);
    return done;
}

std::optional<TextFile::ReadResult> NoteSlots::lastRead(int slot) const
{
    return at(slot).read;
}

void NoteSlots::closeSlot(int slot)
{
    Slot &s = at(slot);
    s.holder->close();
    s.read.reset();
    s.readText.clear();
}

void NoteSlots::deleteNote(int slot)
{
    closeSlot(slot);
    NoteFile::deleteNoteFile(slot);
    emit noteDeleted(slot);
}
