/*
 * Turns bursts of file system signals into changed() once the files in the working folder hold
 * still. Each signal restarts a short timer; when it runs out, the watches are renewed and the
 * files listed, and only a list equal to the one before is reported. While a watch is missing, the
 * same step also runs at intervals.
 */
#include "notes/notesfolderwatch.h"

#include "notes/conflictcopy.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString folder = QStringLiteral(".");

} // namespace

NotesFolderWatch::NotesFolderWatch(const QStringList &otherFiles, QObject *parent)
    : QObject(parent), m_otherFiles(otherFiles)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    m_look.setInterval(lookEveryMs);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &NotesFolderWatch::noticed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &NotesFolderWatch::noticed);
    connect(&m_settle, &QTimer::timeout, this, &NotesFolderWatch::settle);
    connect(&m_look, &QTimer::timeout, this, &NotesFolderWatch::settle);
    rewatch();
    m_lastLook = lookAtFiles();
    // What is there at the start counts as reported.
    m_reported = m_lastLook;
}

bool NotesFolderWatch::matters(const QString &name) const
{
    if (m_otherFiles.contains(name) || ConflictCopy::noteOf(name) != 0)
        return true;
    for (int slot = 1; slot <= NoteSlots::count; ++slot) {
        if (name == NoteFile::noteFileName(slot))
            return true;
    }
    return false;
}

void NotesFolderWatch::noticed()
{
    // Makes settle() report even when the list is back to the one last reported, as after a change
    // undone meanwhile.
    m_pending = true;
    m_settle.start();
}

void NotesFolderWatch::settle()
{
    // Watches first: a change made before them shows in the list, a later one is signalled.
    rewatch();
    const QStringList now = lookAtFiles();
    // Changed since the last look: something may still be writing, so look once more later.
    if (now != m_lastLook) {
        m_lastLook = now;
        // A single change at 0 ms differs at 300 ms and is reported at 600 ms.
        m_settle.start();
        return;
    }
    if (!m_pending && now == m_reported)
        return;
    m_pending = false;
    m_reported = now;
    emit changed();
}

void NotesFolderWatch::rewatch()
{
    if (const QStringList files = m_watcher.files(); !files.isEmpty())
        m_watcher.removePaths(files);
    // addPath also returns false for a path already watched, which is no failure here.
    bool complete = m_watcher.directories().contains(folder) || m_watcher.addPath(folder);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (matters(name) && !m_watcher.addPath(name))
            complete = false;
    }
    // A watch the system will not give is made up for by looking now and then.
    if (complete)
        m_look.stop();
    else if (!m_look.isActive())
        m_look.start();
}

QStringList NotesFolderWatch::lookAtFiles() const
{
    QStringList look;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!matters(file.fileName()))
            continue;
        // The metadata time tells a rewrite of equal size whose modification time was set back.
        look << QStringLiteral("%1 %2 %3 %4")
                    .arg(file.fileName())
                    .arg(file.size())
                    .arg(file.lastModified().toMSecsSinceEpoch())
                    .arg(file.metadataChangeTime().toMSecsSinceEpoch());
    }
    return look;
}
