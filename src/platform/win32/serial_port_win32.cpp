// A COM port through the Win32 communications calls.
#include "platform/win32/windows_headers.h"

#include <algorithm>
#include <cstdio>

#include "platform/serial_port.h"

namespace kx::platform {
namespace {

constexpr DWORD kQueueBytes = 1024;
// A read returns after at most this long with whatever has come, so a caller's deadline
// is looked at again at this pace.
constexpr DWORD kReadWaitMs = 100;

class WinSerialPort final : public SerialPort {
 public:
  explicit WinSerialPort(HANDLE h) : handle_(h) {}
  ~WinSerialPort() override { ::CloseHandle(handle_); }

  long Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD wrote = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      if (!::WriteFile(handle_, bytes.data() + done, want, &wrote, nullptr) || wrote == 0) break;
      done += wrote;
    }
    if (done == 0 && !bytes.empty()) return -1;
    return static_cast<long>(done);
  }

  long Read(std::span<std::uint8_t> buffer, const Deadline& deadline) override {
    std::size_t have = 0;
    while (have < buffer.size()) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - have, 1u << 30));
      if (!::ReadFile(handle_, buffer.data() + have, want, &got, nullptr))
        return have > 0 ? static_cast<long>(have) : -1;
      have += got;
      if (have < buffer.size() && deadline.Expired()) break;
    }
    return static_cast<long>(have);
  }

  void DiscardInput() override { ::PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR); }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<SerialPort> OpenComPort(const std::string& path) {
  // No sharing: the port is ours alone while the link is open.
  const HANDLE h =
      ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto port = std::make_unique<WinSerialPort>(h);
  ::SetupComm(h, kQueueBytes, kQueueBytes);
  // Reads wait up to kReadWaitMs in total for what they ask; writes wait until done.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = kReadWaitMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 0;
  if (!::SetCommTimeouts(h, &timeouts)) return nullptr;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(h, &dcb)) return nullptr;
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.BaudRate = CBR_19200;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  // No flow control and no byte handling of any kind, whatever the last user left set.
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  if (!::SetCommState(h, &dcb)) return nullptr;
  ::PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  return port;
}

std::string ComPortPath(unsigned number) {
  // The device namespace form, which also reaches COM10 and above.
  char path[32];
  std::snprintf(path, sizeof path, "\\\\.\\COM%u", number);
  return path;
}

}  // namespace kx::platform
