#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// SHA-256 sums, in lower-case hex. The system's libcrypto makes them where it can be loaded:
// it uses the processor's SHA instructions, some ten times as fast as Qt's own code on a large
// note. It is loaded at the first sum, not at start-up, which most runs never need it for;
// without it, Qt's code makes the same sums.
namespace Sha256 {

QByteArray hex(QByteArrayView bytes);

// The same sum by Qt's code alone, and by libcrypto alone: nothing when libcrypto cannot be
// loaded or gives a wrong sum for a known text.
QByteArray hexByQt(QByteArrayView bytes);
std::optional<QByteArray> hexByLibcrypto(QByteArrayView bytes);

} // namespace Sha256
