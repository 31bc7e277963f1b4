#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// A recovery record as the program writes one, composed by the test's own hand.
inline QByteArray recordBytes(int slot, const QByteArray &base, const QByteArray &noteBytes)
{
    return "Pinlets recovery record\nslot " + QByteArray::number(slot) + "\nbased-on " + base + "\nlength "
           + QByteArray::number(noteBytes.size()) + "\nsha256 "
           + QCryptographicHash::hash(noteBytes, QCryptographicHash::Sha256).toHex() + "\n\n" + noteBytes;
}

// "nothing" for a note read from a missing or empty file, else the hash of what was read.
inline QByteArray baseFor(const QByteArray &readBytes)
{
    return readBytes.isEmpty() ? QByteArray("nothing")
                               : QCryptographicHash::hash(readBytes, QCryptographicHash::Sha256).toHex();
}

// The program's state folder: $XDG_STATE_HOME/pinlets (a test process has one of its own).
inline QString stateFolder()
{
    return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/pinlets");
}

// This machine's name as the records folder is named by it: the first line of the machine id.
inline QString machineName()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readLine().trimmed();
            if (!id.isEmpty())
                return QString::fromLatin1(id);
        }
    }
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QStringLiteral("host-") + QString::fromLatin1(host);
}

// The records folder of the working folder: <state>/<machine>/<device>-<inode>.
inline QString recordsFolder()
{
    struct stat info {};
    if (::stat(".", &info) != 0)
        return QStringLiteral("<no working folder>");
    return QStringLiteral("%1/%2/%3-%4").arg(stateFolder(), machineName()).arg(info.st_dev).arg(info.st_ino);
}

// Where note N's live record stands.
inline QString recordName(int slot)
{
    return recordsFolder() + QStringLiteral("/Note%1.rec").arg(slot);
}

// The names in the records folder but its "folder" file, sorted.
inline QStringList recordFiles()
{
    QStringList names = QDir(recordsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                        | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral("folder"));
    return names;
}

// Forgets every records folder: a test's notes folder goes with it, and the next one may be
// given the same inode, so that it would find records it never made.
inline void forgetRecords()
{
    QDir(stateFolder()).removeRecursively();
}
