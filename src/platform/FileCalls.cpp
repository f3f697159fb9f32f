// The one definition of the installed file-call table; null means the system calls.
#include "FileCalls.h"

namespace filecalls {
const FileCalls* installed = nullptr;
}
