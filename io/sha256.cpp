#include "io/sha256.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>

namespace Sha256 {

namespace {

// The one version of the library whose calls the headers declare; another is never taken for it.
static_assert(OPENSSL_VERSION_MAJOR == 3, "the library loaded is libcrypto.so.3");
constexpr char librarySoname[] = "libcrypto.so.3";

struct Libcrypto
{
    decltype(&EVP_Digest) digest = nullptr;
    const EVP_MD *sha256 = nullptr;
};

std::optional<QByteArray> sumBy(const Libcrypto &library, QByteArrayView bytes)
{
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (library.digest(bytes.data(), static_cast<std::size_t>(bytes.size()), sum, &size, library.sha256, nullptr) != 1
        || size != 32)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(sum), 32).toHex();
}

std::optional<Libcrypto> load()
{
    // Kept loaded for the rest of the run: the sums it hands out are used from any thread.
    void *handle = ::dlopen(librarySoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Libcrypto library;
    library.digest = reinterpret_cast<decltype(&EVP_Digest)>(::dlsym(handle, "EVP_Digest"));
    const auto fetch = reinterpret_cast<decltype(&EVP_MD_fetch)>(::dlsym(handle, "EVP_MD_fetch"));
    // Fetched once, so that no sum looks the algorithm up again.
    library.sha256 = library.digest && fetch ? fetch(nullptr, "SHA2-256", nullptr) : nullptr;
    // A library that sums a known text wrongly, a stand-in perhaps, is not used at all. It stays
    // loaded all the same: it may have set itself up to be cleaned up at the program's exit.
    if (!library.sha256 || sumBy(library, "abc") != "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
        return std::nullopt;
    return library;
}

// Loaded by the first sum that asks, on whichever thread; later ones wait for that load.
const Libcrypto *libcrypto()
{
    static const std::optional<Libcrypto> library = load();
    return library ? &*library : nullptr;
}

} // namespace

QByteArray hex(QByteArrayView bytes)
{
    if (const Libcrypto *library = libcrypto()) {
        if (std::optional<QByteArray> sum = sumBy(*library, bytes))
            return *sum;
    }
    return hexByQt(bytes);
}

QByteArray hexByQt(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::optional<QByteArray> hexByLibcrypto(QByteArrayView bytes)
{
    const Libcrypto *library = libcrypto();
    return library ? sumBy(*library, bytes) : std::nullopt;
}

} // namespace Sha256
