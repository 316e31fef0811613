// The record layout pins of record_layout.c, compiled as C++ hosts compile the header.
#include "record_layout.c"  // NOLINT(bugprone-suspicious-include)
