// libsodium's crypto_sign_verify_detached: the same scheme as Sparkle's EdDSA signatures.
#include "UpdateSignature.h"

#include <sodium.h>

#include <array>

std::string defaultUpdatePublicKey()
{
    return ORVANTO_UPDATE_PUBLIC_KEY;
}

bool isSignedInstaller(const std::string& data, const std::string& signature,
                       const std::string& publicKeyBase64)
{
    if (sodium_init() < 0)
        return false;
    if (signature.size() != crypto_sign_BYTES || publicKeyBase64.empty())
        return false;

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    size_t keyLength = 0;
    if (sodium_base642bin(key.data(), key.size(), publicKeyBase64.data(), publicKeyBase64.size(),
                          " \r\n", &keyLength, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0
        || keyLength != key.size())
        return false;

    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(data.data()),
                                       data.size(), key.data())
        == 0;
}
