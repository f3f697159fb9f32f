// libsodium's crypto_sign_verify_detached: the same scheme as Sparkle's EdDSA signatures.
// libsodium is opened on the first check, not linked, so the program's start never loads it.
#include "UpdateSignature.h"

#include "LazyLibrary.h"

#include <sodium.h>

#include <array>

#ifndef ORVANTO_SODIUM_LIBRARY
#define ORVANTO_SODIUM_LIBRARY nullptr // builds linking libsodium themselves: looked up among the loaded
#endif

namespace {

struct Sodium {
    decltype(&sodium_init) init;
    decltype(&sodium_base642bin) base642bin;
    decltype(&crypto_sign_verify_detached) verifyDetached;
};

// Null when the library cannot be opened or set up; nothing verifies then.
const Sodium* sodium()
{
    static const LazyLibrary<Sodium> library(ORVANTO_SODIUM_LIBRARY, [](LibrarySymbols& s, Sodium& table) {
        return s.resolve("sodium_init", table.init) && s.resolve("sodium_base642bin", table.base642bin)
            && s.resolve("crypto_sign_verify_detached", table.verifyDetached);
    });
    return library.get();
}

} // namespace

std::string defaultUpdatePublicKey()
{
    return ORVANTO_UPDATE_PUBLIC_KEY;
}

bool isSignedInstaller(const std::string& data, const std::string& signature,
                       const std::string& publicKeyBase64)
{
    const Sodium* lib = sodium();
    if (!lib || lib->init() < 0)
        return false;
    if (signature.size() != crypto_sign_BYTES || publicKeyBase64.empty())
        return false;

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    size_t keyLength = 0;
    if (lib->base642bin(key.data(), key.size(), publicKeyBase64.data(), publicKeyBase64.size(),
                        " \r\n", &keyLength, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0
        || keyLength != key.size())
        return false;

    return lib->verifyDetached(reinterpret_cast<const unsigned char*>(signature.data()),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(), key.data())
        == 0;
}
