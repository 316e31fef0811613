// The FTDI adapter through libftdi1, loaded at run time so that the library neither
// needs it to build (without its header the USB path reports no driver) nor to load.
#include "platform/ftdi_device.h"

#if defined(KX_HAVE_LIBFTDI1)

#include <dlfcn.h>
#include <ftdi.h>  // only here: its enum names are global

#include <climits>

namespace kx::platform {
namespace {

// Table of libftdi entry points plus the dlopen handle they came from. The decltype expressions
// name function types without evaluating anything, so no link-time reference to libftdi arises.
// The driver and its devices share one instance through shared_ptr.
struct Library {
  void* handle = nullptr;
  decltype(&ftdi_new) newContext = nullptr;
  decltype(&ftdi_free) freeContext = nullptr;
  decltype(&ftdi_usb_open_desc_index) openIndex = nullptr;
  decltype(&ftdi_usb_close) close = nullptr;
  decltype(&ftdi_usb_reset) reset = nullptr;
  decltype(&ftdi_set_line_property) lineProperty = nullptr;
  decltype(&ftdi_read_data_set_chunksize) readChunk = nullptr;
  decltype(&ftdi_write_data_set_chunksize) writeChunk = nullptr;
  decltype(&ftdi_set_baudrate) baudRate = nullptr;
  decltype(&ftdi_setdtr) setDtr = nullptr;
  decltype(&ftdi_setrts) setRts = nullptr;
  decltype(&ftdi_set_latency_timer) latency = nullptr;
  decltype(&ftdi_read_data) read = nullptr;
  decltype(&ftdi_write_data) write = nullptr;
  // Newer releases name the flushes after tcflush; older ones have one call for both.
  decltype(&ftdi_tciflush) flushIn = nullptr;
  decltype(&ftdi_tcoflush) flushOut = nullptr;
  decltype(&ftdi_tcioflush) flushBoth = nullptr;
  int (*purgeBoth)(ftdi_context*) = nullptr;

  // Runs when the last shared_ptr goes. The function pointers dangle after dlclose, so whatever
  // calls them must hold its own reference.
  ~Library() {
    if (handle != nullptr) ::dlclose(handle);
  }
};

// Fn is deduced from the destination field, so the untyped dlsym address gets that field's
// signature. A missing symbol leaves the field null.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(::dlsym(handle, name));
  return fn != nullptr;
}

std::shared_ptr<Library> LoadLibrary() {
  auto lib = std::make_shared<Library>();
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // library's names out of global lookup.
  lib->handle = ::dlopen("libftdi1.so.2", RTLD_NOW | RTLD_LOCAL);
  if (lib->handle == nullptr) return nullptr;
  void* h = lib->handle;
  const bool ok = Resolve(h, "ftdi_new", lib->newContext) && Resolve(h, "ftdi_free", lib->freeContext) &&
                  Resolve(h, "ftdi_usb_open_desc_index", lib->openIndex) &&
                  Resolve(h, "ftdi_usb_close", lib->close) && Resolve(h, "ftdi_usb_reset", lib->reset) &&
                  Resolve(h, "ftdi_set_line_property", lib->lineProperty) &&
                  Resolve(h, "ftdi_read_data_set_chunksize", lib->readChunk) &&
                  Resolve(h, "ftdi_write_data_set_chunksize", lib->writeChunk) &&
                  Resolve(h, "ftdi_set_baudrate", lib->baudRate) && Resolve(h, "ftdi_setdtr", lib->setDtr) &&
                  Resolve(h, "ftdi_setrts", lib->setRts) && Resolve(h, "ftdi_set_latency_timer", lib->latency) &&
                  Resolve(h, "ftdi_read_data", lib->read) && Resolve(h, "ftdi_write_data", lib->write);
  // Dropping lib here also closes the handle through its destructor.
  if (!ok) return nullptr;
  // These four results are ignored because availability depends on the release; the test after
  // them decides.
  Resolve(h, "ftdi_tciflush", lib->flushIn);
  Resolve(h, "ftdi_tcoflush", lib->flushOut);
  Resolve(h, "ftdi_tcioflush", lib->flushBoth);
  Resolve(h, "ftdi_usb_purge_buffers", lib->purgeBoth);
  // Accepts either the full set of three flushes or the single older purge.
  if (!(lib->flushIn && lib->flushOut && lib->flushBoth) && lib->purgeBoth == nullptr) return nullptr;
  return lib;
}

// libftdi takes int lengths. A larger request is cut to INT_MAX and so becomes a short transfer
// instead of turning negative.
int ClampSize(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// Owns an opened context. Its own library reference lets it outlive the driver that created it.
class LibftdiDevice final : public FtdiDevice {
 public:
  LibftdiDevice(std::shared_ptr<Library> lib, ftdi_context* ctx) : lib_(std::move(lib)), ctx_(ctx) {}
  // Closing uses the context, so it must precede the free. lib_ is released after this body, which
  // keeps both functions loaded during the calls.
  ~LibftdiDevice() override {
    lib_->close(ctx_);
    lib_->freeContext(ctx_);
  }

  int Reset() override { return lib_->reset(ctx_); }
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override {
    // The driver values 8, 0, 0 are libftdi's BITS_8, STOP_BIT_1, NONE.
    return lib_->lineProperty(ctx_, static_cast<ftdi_bits_type>(dataBits), static_cast<ftdi_stopbits_type>(stopBits),
                              static_cast<ftdi_parity_type>(parity));
  }
  // Both sizes are attempted even if the first fails; the read side's error takes precedence in
  // the result.
  int SetTransferSizes(unsigned inBytes, unsigned outBytes) override {
    const int in = lib_->readChunk(ctx_, inBytes);
    const int out = lib_->writeChunk(ctx_, outBytes);
    return in != 0 ? in : out;
  }
  int SetTimeouts(unsigned readMs, unsigned writeMs) override {
    // libftdi keeps its USB transfer time-outs in the context; there is no call for them.
    ctx_->usb_read_timeout = static_cast<int>(readMs);
    ctx_->usb_write_timeout = static_cast<int>(writeMs);
    return 0;
  }
  int SetBaudRate(unsigned baud) override { return lib_->baudRate(ctx_, static_cast<int>(baud)); }
  // Bit 0 of mask selects input and bit 1 output, so 3 flushes both. With the older single call
  // the mask is not consulted and both directions are emptied.
  int Purge(unsigned mask) override {
    if (lib_->flushBoth == nullptr) return lib_->purgeBoth(ctx_);
    switch (mask & 3u) {
      case 1:
        return lib_->flushIn(ctx_);
      case 2:
        return lib_->flushOut(ctx_);
      case 3:
        return lib_->flushBoth(ctx_);
      default:
        return 0;
    }
  }
  int RaiseDtr() override { return lib_->setDtr(ctx_, 1); }
  int RaiseRts() override { return lib_->setRts(ctx_, 1); }
  int SetLatencyTimer(unsigned ms) override {
    // Capped before narrowing: 300 becomes 255, where a bare cast to unsigned char would give 44.
    return lib_->latency(ctx_, static_cast<unsigned char>(ms > 255 ? 255 : ms));
  }
  long Read(std::span<std::uint8_t> buffer) override {
    const int n = lib_->read(ctx_, buffer.data(), ClampSize(buffer.size()));
    // libftdi's various negative codes collapse to -1; zero still means that no bytes came.
    return n < 0 ? -1 : n;
  }
  long Write(std::span<const std::uint8_t> bytes) override {
    const int n = lib_->write(ctx_, bytes.data(), ClampSize(bytes.size()));
    return n < 0 ? -1 : n;
  }

 private:
  std::shared_ptr<Library> lib_;
  ftdi_context* ctx_;
};

class LibftdiDriver final : public FtdiDriver {
 public:
  explicit LibftdiDriver(std::shared_ptr<Library> lib) : lib_(std::move(lib)) {}
  // Returns null on failure with nothing left allocated; on success the context passes to the
  // device.
  std::unique_ptr<FtdiDevice> Open(int index, std::uint16_t vendorId, std::uint16_t productId) override {
    ftdi_context* ctx = lib_->newContext();
    if (ctx == nullptr) return nullptr;
    // The null description and serial match any adapter, so index counts among those with the
    // given vendor and product ids.
    if (lib_->openIndex(ctx, vendorId, productId, nullptr, nullptr, static_cast<unsigned>(index)) != 0) {
      // Nothing was opened, so the context is freed without a close.
      lib_->freeContext(ctx);
      return nullptr;
    }
    return std::make_unique<LibftdiDevice>(lib_, ctx);
  }

 private:
  std::shared_ptr<Library> lib_;
};

}  // namespace

// Null when libftdi1 is absent or lacks a required function.
std::unique_ptr<FtdiDriver> LoadFtdiDriver() {
  auto lib = LoadLibrary();
  if (!lib) return nullptr;
  return std::make_unique<LibftdiDriver>(std::move(lib));
}

}  // namespace kx::platform

#else

namespace kx::platform {

std::unique_ptr<FtdiDriver> LoadFtdiDriver() { return nullptr; }

}  // namespace kx::platform

#endif
