#include "notes/oldrecordfolder.h"

#include "notes/noteslots.h"

#include "io/textfile.h"
#include "platform/posix/privatefolder.h"

#include <QRegularExpression>

namespace OldRecordFolder {

TakenOver takeOver(const RecordStore &store)
{
    TakenOver done;
    if (!store.isValid())
        return done;
    // Another user's folder, a link, or one that others could change under us, is not ours to
    // clean.
    const PrivateFolder pinlets = PrivateFolder::existingInWorkingFolder(".pinlets");
    if (!pinlets.isValid())
        return done;
    if (const PrivateFolder recovery = pinlets.existingChild("recovery"); recovery.isValid()) {
        for (int slot = 1; slot <= NoteSlots::count; ++slot) {
            const QByteArray name = RecordStore::liveName(slot);
            // A link, a FIFO, another user's file or none at all is never opened.
            if (!recovery.holdsOwnFile(name))
                continue;
            const TextFile::ReadResult old = TextFile::readFileAt(recovery.descriptor(), name, RecordStore::sizeLimit);
            // The record is on the disk in its new place before it leaves the old one.
            if (old.status != TextFile::ReadStatus::Read || !store.add(slot, old.bytes)) {
                done.left.append(QStringLiteral("%1/%2").arg(QLatin1String(recordsPath), QLatin1String(name)));
                continue;
            }
            TextFile::removeAt(recovery.descriptor(), name);
            done.moved.append(slot);
        }
        // What a record write cut short by a crash left behind.
        static const QRegularExpression leftover(QStringLiteral("^\\.Note([1-9]|10)\\.rec\\.pinlets-save-[A-Za-z0-9]{6}$"));
        for (const QByteArray &name : recovery.names()) {
            if (leftover.match(QString::fromLatin1(name)).hasMatch() && recovery.holdsOwnFile(name))
                TextFile::removeAt(recovery.descriptor(), name);
        }
        pinlets.removeEmptyChild(recovery);
    }
    if (pinlets.holdsOwnFile("instance.lock"))
        TextFile::removeAt(pinlets.descriptor(), "instance.lock");
    PrivateFolder::removeEmptyFromWorkingFolder(pinlets);
    return done;
}

} // namespace OldRecordFolder
