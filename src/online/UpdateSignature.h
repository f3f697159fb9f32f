// Whether an installer carries a valid Ed25519 signature by the maker's release key.
// Nothing downloaded may run unless this says yes.
#pragma once

#include <string>

// The public key this build trusts (base64 of 32 bytes); empty when none was configured.
std::string defaultUpdatePublicKey();

// True only when signature is the 64-byte detached signature of data under publicKeyBase64.
// A missing, malformed or foreign key verifies nothing.
bool isSignedInstaller(const std::string& data, const std::string& signature,
                       const std::string& publicKeyBase64);
