#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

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

// Where note N's record stands, inside the notes folder.
inline QString recordName(int slot)
{
    return QStringLiteral(".pinlets/recovery/Note%1.rec").arg(slot);
}
