// The data files the program carries inside its executable.
// Invariant: each function returns the same bytes on every call, exactly the committed file's.
#pragma once

#include <string>

// The 916-byte product table file with four sample products, written when the table is missing.
std::string ProductSeedFile();
