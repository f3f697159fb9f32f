// orvanto-sign: makes the release key and signs update installers for publishing.
// The program runs a downloaded installer only when "<installer>.sig" next to it on the site
// is the Ed25519 detached signature (64 raw bytes) made here with the release secret key.
//
//   orvanto-sign keygen <secret-key-file>         new key pair; prints the public key (base64)
//                                                 to configure as ORVANTO_UPDATE_PUBLIC_KEY
//   orvanto-sign public <secret-key-file>         prints the public key again
//   orvanto-sign sign <secret-key-file> <file>    writes <file>.sig
//   orvanto-sign verify <public-key> <file>       checks <file>.sig; exit code 0 when it holds
#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Returns nullopt only when the file cannot be opened; an empty file yields an empty string, which
// sign rejects on its own. keygen uses this as its existence test.
std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const std::string& path, const unsigned char* data, size_t size)
{
    // Truncates any existing content; the result is the stream state after flushing, so a failed
    // open or a failed write both come back false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

std::string toBase64(const unsigned char* data, size_t size)
{
    // The encoded length includes room for the terminating zero, so returning text.data() cuts the
    // string there: a 32-byte public key becomes 44 base64 characters.
    std::vector<char> text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    return text.data();
}

std::optional<std::string> readSecretKey(const std::string& path)
{
    auto key = readFile(path);
    // Only the size is checked: any file of exactly crypto_sign_SECRETKEYBYTES bytes is taken as a
    // secret key, whatever it holds.
    if (!key || key->size() != crypto_sign_SECRETKEYBYTES) {
        std::cerr << "not a secret key file: " << path << '\n';
        return std::nullopt;
    }
    return key;
}

const unsigned char* bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

int keygen(const std::string& secretPath)
{
    // Any file that can be opened at this path stops keygen before a new pair is made, so an
    // existing release key is not overwritten.
    if (readFile(secretPath)) {
        std::cerr << secretPath << " exists; refusing to replace a release key\n";
        return 1;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    // With umask 077 a newly created key file gets owner-only permissions; the previous mask is
    // restored right after the write, whatever its outcome.
    const mode_t previous = umask(077);
    const bool written = writeFile(secretPath, secretKey, sizeof secretKey);
    umask(previous);
    // The secret key is wiped from the stack once written; only the public key stays in memory to
    // be printed.
    sodium_memzero(secretKey, sizeof secretKey);
    if (!written) {
        std::cerr << "cannot write " << secretPath << '\n';
        return 1;
    }
    std::cout << toBase64(publicKey, sizeof publicKey) << '\n';
    return 0;
}

int printPublic(const std::string& secretPath)
{
    auto secret = readSecretKey(secretPath);
    if (!secret)
        return 1;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // A libsodium Ed25519 secret key carries the public key in its second half, so this recovers
    // it without generating anything.
    crypto_sign_ed25519_sk_to_pk(publicKey, bytes(*secret));
    std::cout << toBase64(publicKey, sizeof publicKey) << '\n';
    return 0;
}

int sign(const std::string& secretPath, const std::string& filePath)
{
    auto secret = readSecretKey(secretPath);
    auto file = readFile(filePath);
    if (!secret)
        return 1;
    // An empty or unreadable installer is refused, so no .sig is ever written for nothing.
    if (!file || file->empty()) {
        std::cerr << "nothing to sign in " << filePath << '\n';
        return 1;
    }
    unsigned char signature[crypto_sign_BYTES];
    // The signature length is always crypto_sign_BYTES, so the optional length output is not
    // needed.
    crypto_sign_detached(signature, nullptr, bytes(*file), file->size(), bytes(*secret));
    if (!writeFile(filePath + ".sig", signature, sizeof signature)) {
        std::cerr << "cannot write " << filePath << ".sig\n";
        return 1;
    }
    return 0;
}

int verify(const std::string& publicKeyBase64, const std::string& filePath)
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    size_t length = 0;
    auto file = readFile(filePath);
    auto signature = readFile(filePath + ".sig");
    // Every failure gives the same message and exit code 1: base64 that does not decode, a decoded
    // key that is not exactly crypto_sign_PUBLICKEYBYTES long, a missing file or .sig, a .sig of
    // the wrong size, or a signature that does not match.
    if (sodium_base642bin(publicKey, sizeof publicKey, publicKeyBase64.data(), publicKeyBase64.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0
        || length != sizeof publicKey || !file || !signature || signature->size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(bytes(*signature), bytes(*file), file->size(), publicKey) != 0) {
        std::cerr << "signature does NOT verify\n";
        return 1;
    }
    std::cout << "signature verifies\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // libsodium must be initialised before key generation, signing or verifying; a negative result
    // means it cannot be used.
    if (sodium_init() < 0)
        return 1;
    // The program name is dropped, so each command needs an exact argument count; anything else
    // prints the usage and exits with 2, apart from the 1 that failed commands return.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keygen")
        return keygen(args[1]);
    if (args.size() == 2 && args[0] == "public")
        return printPublic(args[1]);
    if (args.size() == 3 && args[0] == "sign")
        return sign(args[1], args[2]);
    if (args.size() == 3 && args[0] == "verify")
        return verify(args[1], args[2]);
    std::cerr << "usage: orvanto-sign keygen <secret-key-file>\n"
                 "       orvanto-sign public <secret-key-file>\n"
                 "       orvanto-sign sign <secret-key-file> <installer>\n"
                 "       orvanto-sign verify <public-key-base64> <installer>\n";
    return 2;
}
