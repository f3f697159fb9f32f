// libsodium's crypto_sign_verify_detached: the same scheme as Sparkle's EdDSA signatures.
// libsodium is opened on the first check, not linked, so the program's start never loads it.
#include "UpdateSignature.h"

#include <sodium.h>

#include <dlfcn.h>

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

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library cannot be opened or set up; nothing verifies then.
const Sodium* sodium()
{
    static const Sodium* const loaded = []() -> const Sodium* {
        void* library = dlopen(ORVANTO_SODIUM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Sodium s;
        if (!resolve(library, "sodium_init", s.init) || !resolve(library, "sodium_base642bin", s.base642bin)
            || !resolve(library, "crypto_sign_verify_detached", s.verifyDetached))
            return nullptr;
        return &s;
    }();
    return loaded;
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
