// Counts the pread calls made by the code linked into the benchmark (the store's reads).
#pragma once

#include <cstdint>

int64_t preadCalls();
