#pragma once

#include "io/textfile.h"
#include "notes/recordformat.h"
#include "platform/posix/privatefolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The recovery records of the notes folder: files in <state>/<machine>/<device>-<inode>/, a
// folder of the user's own on this machine and never inside the notes folder, which the user
// may sync, share or copy. Every file is reached through the folder's descriptor without
// following a link, and every change to the folder is made durable before a call returns.
//
// Names in it: "NoteN.rec", the live record of note N; "kept-NoteN-<unique>.rec", a text an
// earlier start could not put into any note file; "unreadable-NoteN-<unique>.rec", a record
// that could not be read, kept aside; "folder", the notes folder's path.
class RecordStore final
{
public:
    enum class Kind { Live, Kept, Unreadable };
    struct Entry
    {
        QByteArray name;
        Kind kind = Kind::Live;
        int slot = 0;
    };

    enum class ReadProblem {
        None,
        Missing,
        NotAFile,   // a folder, a FIFO, a link or anything but a plain file
        TooLarge,   // longer than any record of a note within the size limit
        Unreadable, // the system refused the read
        Damaged,    // not a whole record of its note: cut short, changed, or another's file
    };
    struct ReadRecord
    {
        ReadProblem problem = ReadProblem::Missing;
        RecordFormat::Record record;
    };

    // The largest note file and a record's header.
    static constexpr qint64 sizeLimit = TextFile::sizeLimit + RecordFormat::headerRoom;

    RecordStore() = default;
    explicit RecordStore(PrivateFolder folder) : m_folder(std::move(folder)) {}

    // The records folder of the working folder, made on first need; when it cannot be had or
    // trusted, a store that is not valid and says why.
    static RecordStore forWorkingFolder();

    bool isValid() const { return m_folder.isValid(); }
    // Why no record can be kept, in words a user understands; empty when records can be.
    QString problem() const { return m_folder.problem(); }
    // The folder's absolute path, and a file's in it, for messages.
    QString path() const { return m_folder.path(); }
    QString pathOf(const QByteArray &name) const;

    // "Note3.rec" for note 3.
    static QByteArray liveName(int slot);

    // Writes the slot's live record atomically, in the place of whatever had its name.
    TextFile::WriteResult store(const RecordFormat::Record &record) const;
    // Removes the slot's live record; a missing one is fine.
    bool drop(int slot) const;
    // The record of the slot under that name, or why there is none.
    ReadRecord read(const QByteArray &name, int slot) const;

    // The live records by slot, then the kept ones, oldest first; records kept aside as
    // unreadable are left out.
    QList<Entry> records() const;
    // Gives a record a kept or unreadable name of its own; the new name, or nothing when it
    // keeps its old one.
    std::optional<QByteArray> setAside(const QByteArray &name, Kind kind, int slot) const;
    bool remove(const QByteArray &name) const;
    // Puts bytes under a name that nothing in the folder has yet; a record taken over from
    // elsewhere whose name is taken becomes a kept one. The name it went under, or nothing.
    std::optional<QByteArray> add(int slot, const QByteArray &bytes) const;
    // Removes the temporary files that record writes cut short by a crash left behind.
    void removeLeftovers() const;

    int descriptor() const { return m_folder.descriptor(); }

private:
    PrivateFolder m_folder;
};
