// The FTDI adapter through the vendor's D2XX driver library, ftd2xx.dll, loaded at run
// time: without it installed there is simply no device.
#include "platform/win32/windows_headers.h"

#include <algorithm>

#include "platform/ftdi_device.h"

namespace kx::platform {
namespace {

// The driver's calls as its programming guide describes them: every call returns a
// status, 0 meaning success; a device is an opaque handle.
using Status = ULONG;
using DeviceHandle = void*;
using OpenFn = Status(WINAPI*)(int index, DeviceHandle* handle);
using HandleFn = Status(WINAPI*)(DeviceHandle handle);
using DataCharacteristicsFn = Status(WINAPI*)(DeviceHandle handle, UCHAR wordLength, UCHAR stopBits, UCHAR parity);
using TwoValuesFn = Status(WINAPI*)(DeviceHandle handle, ULONG first, ULONG second);
using ValueFn = Status(WINAPI*)(DeviceHandle handle, ULONG value);
using LatencyFn = Status(WINAPI*)(DeviceHandle handle, UCHAR ms);
using ReadFn = Status(WINAPI*)(DeviceHandle handle, void* buffer, DWORD count, DWORD* got);
using WriteFn = Status(WINAPI*)(DeviceHandle handle, void* buffer, DWORD count, DWORD* wrote);

struct Library {
  HMODULE module = nullptr;
  OpenFn open = nullptr;
  HandleFn close = nullptr;
  HandleFn reset = nullptr;
  DataCharacteristicsFn dataCharacteristics = nullptr;
  TwoValuesFn usbParameters = nullptr;  // in and out transfer sizes
  TwoValuesFn timeouts = nullptr;       // read and write, milliseconds
  ValueFn baudRate = nullptr;
  ValueFn purge = nullptr;              // 1 receive queue, 2 transmit queue
  HandleFn setDtr = nullptr;
  HandleFn setRts = nullptr;
  LatencyFn latencyTimer = nullptr;
  ReadFn read = nullptr;
  WriteFn write = nullptr;

  ~Library() {
    if (module != nullptr) ::FreeLibrary(module);
  }
};

template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn& fn) {
  // GetProcAddress hands out a generic function pointer; the cast through void(*)()
  // names the conversion to the driver's real signature.
  fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
  return fn != nullptr;
}

std::shared_ptr<Library> LoadDriverLibrary() {
  auto lib = std::make_shared<Library>();
  lib->module = ::LoadLibraryA("ftd2xx.dll");
  if (lib->module == nullptr) return nullptr;
  const HMODULE m = lib->module;
  const bool ok = Resolve(m, "FT_Open", lib->open) && Resolve(m, "FT_Close", lib->close) &&
                  Resolve(m, "FT_ResetDevice", lib->reset) &&
                  Resolve(m, "FT_SetDataCharacteristics", lib->dataCharacteristics) &&
                  Resolve(m, "FT_SetUSBParameters", lib->usbParameters) &&
                  Resolve(m, "FT_SetTimeouts", lib->timeouts) && Resolve(m, "FT_SetBaudRate", lib->baudRate) &&
                  Resolve(m, "FT_Purge", lib->purge) && Resolve(m, "FT_SetDtr", lib->setDtr) &&
                  Resolve(m, "FT_SetRts", lib->setRts) && Resolve(m, "FT_SetLatencyTimer", lib->latencyTimer) &&
                  Resolve(m, "FT_Read", lib->read) && Resolve(m, "FT_Write", lib->write);
  if (!ok) return nullptr;
  return lib;
}

// 0 on success, else the driver's status negated, as the interface reports failures.
int Result(Status status) { return status == 0 ? 0 : -static_cast<int>(std::min<Status>(status, 0x7FFF)); }

DWORD ClampCount(std::size_t n) { return static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)); }

class D2xxDevice final : public FtdiDevice {
 public:
  D2xxDevice(std::shared_ptr<Library> lib, DeviceHandle handle) : lib_(std::move(lib)), handle_(handle) {}
  ~D2xxDevice() override { lib_->close(handle_); }

  int Reset() override { return Result(lib_->reset(handle_)); }
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override {
    return Result(lib_->dataCharacteristics(handle_, static_cast<UCHAR>(dataBits), static_cast<UCHAR>(stopBits),
                                            static_cast<UCHAR>(parity)));
  }
  int SetTransferSizes(unsigned inBytes, unsigned outBytes) override {
    return Result(lib_->usbParameters(handle_, inBytes, outBytes));
  }
  int SetTimeouts(unsigned readMs, unsigned writeMs) override {
    return Result(lib_->timeouts(handle_, readMs, writeMs));
  }
  int SetBaudRate(unsigned baud) override { return Result(lib_->baudRate(handle_, baud)); }
  int Purge(unsigned mask) override { return Result(lib_->purge(handle_, mask & 3u)); }
  int RaiseDtr() override { return Result(lib_->setDtr(handle_)); }
  int RaiseRts() override { return Result(lib_->setRts(handle_)); }
  int SetLatencyTimer(unsigned ms) override {
    return Result(lib_->latencyTimer(handle_, static_cast<UCHAR>(std::min(ms, 255u))));
  }
  // The driver's read waits up to the read time-out for the count asked and then
  // returns what has come.
  long Read(std::span<std::uint8_t> buffer) override {
    DWORD got = 0;
    if (lib_->read(handle_, buffer.data(), ClampCount(buffer.size()), &got) != 0) return -1;
    return static_cast<long>(got);
  }
  long Write(std::span<const std::uint8_t> bytes) override {
    DWORD wrote = 0;
    // The driver's prototype takes a non-const buffer that it only reads.
    if (lib_->write(handle_, const_cast<std::uint8_t*>(bytes.data()), ClampCount(bytes.size()), &wrote) != 0)
      return -1;
    return static_cast<long>(wrote);
  }

 private:
  std::shared_ptr<Library> lib_;
  DeviceHandle handle_;
};

class D2xxDriver final : public FtdiDriver {
 public:
  explicit D2xxDriver(std::shared_ptr<Library> lib) : lib_(std::move(lib)) {}
  // The driver counts only FTDI devices, whatever their ids: the ids are not asked for.
  std::unique_ptr<FtdiDevice> Open(int index, std::uint16_t /*vendorId*/, std::uint16_t /*productId*/) override {
    DeviceHandle handle = nullptr;
    if (lib_->open(index, &handle) != 0 || handle == nullptr) return nullptr;
    return std::make_unique<D2xxDevice>(lib_, handle);
  }

 private:
  std::shared_ptr<Library> lib_;
};

}  // namespace

std::unique_ptr<FtdiDriver> LoadFtdiDriver() {
  auto lib = LoadDriverLibrary();
  if (!lib) return nullptr;
  return std::make_unique<D2xxDriver>(std::move(lib));
}

}  // namespace kx::platform
