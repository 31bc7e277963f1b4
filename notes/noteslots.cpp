#include "notes/noteslots.h"

#include "notes/notefile.h"

NoteSlots::NoteSlots(QObject *parent) : QObject(parent)
{
    for (int slot = 1; slot <= count; ++slot)
        at(slot).holder = std::make_unique<WindowHolder<NoteWindow>>([this, slot] { return createWindow(slot); });
}

NoteSlots::~NoteSlots() = default;

void NoteSlots::setCreationHook(CreationHook hook)
{
    m_creationHook = std::move(hook);
}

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
    if (m_creationHook)
        m_creationHook(window);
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
    const std::optional<QByteArray> bytes = NoteFile::readNoteBytes(slot);
    NoteWindow *note = window(slot);
    const QString text = bytes ? NoteFile::decodeNoteText(*bytes) : QString();
    note->setText(text);
    // An empty text is always written as CR LF alone, so only a real text keeps its bytes.
    Slot &s = at(slot);
    s.readBytes = text.isEmpty() ? std::nullopt : bytes;
    s.readText = text;
    if (!text.isEmpty())
        show(slot);
}

void NoteSlots::restoreAllSlots()
{
    for (int slot = 1; slot <= count; ++slot)
        restoreSlot(slot);
}

bool NoteSlots::saveSlot(int slot, QString *error)
{
    if (state(slot) != SlotState::Shown)
        return true;
    NoteWindow *note = existingWindow(slot);
    const Slot &s = at(slot);
    const QString text = note->text();
    if (s.readBytes && text == s.readText)
        return NoteFile::writeNoteBytes(slot, *s.readBytes, error);
    return NoteFile::writeNoteFile(slot, text, error);
}

void NoteSlots::closeSlot(int slot)
{
    Slot &s = at(slot);
    s.holder->close();
    s.readBytes.reset();
    s.readText.clear();
}

void NoteSlots::deleteNote(int slot)
{
    closeSlot(slot);
    NoteFile::deleteNoteFile(slot);
    emit noteDeleted(slot);
}
