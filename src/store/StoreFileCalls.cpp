// The one definition of the installed file-call table; null means the system calls.
#include "StoreFileCalls.h"

namespace storeio {
const StoreFileCalls* installed = nullptr;
}
