// The Windows headers, taken in once the same way by every Win32 file of platform/.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Winsock 2 before windows.h, which would otherwise pull in the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

// windows.h maps these names onto their A/W forms; ours are functions of platform/.
#undef ReplaceFile
