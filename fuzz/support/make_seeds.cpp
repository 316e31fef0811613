// Writes small seed inputs for every fuzz target into <folder>/<target>/: job files made
// by the library's own composer, replies recorded from the simulator answering each
// reply-reading call, and update, font and raw image inputs in the targets' formats.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kxlib.h"
#include "link/link.h"
#include "simulator.h"
#include "support/fuzz_files.h"
#include "support/reply_calls.h"
#include "support/sim_transport.h"
#include "wire/append.h"
#include "wire/file_scramble.h"
#include "wire/scramble.h"
#include "wire/update_formats.h"
#include "session/session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
namespace wire = kx::wire;

// Set once by main before the first seed function runs; Seed puts each path below it.
std::string g_root;
int g_written = 0;

// Writing truncates, so a second seed of the same name in one target folder replaces the first;
// names must differ within a target.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(fs::path(g_root) / target);
  kx::fuzz::WriteFileBytes((fs::path(g_root) / target / name).string(), bytes);
  ++g_written;
}

// ---- Replies: each call answered by the simulator over each transport kind. ----------

void ReplySeeds() {
  static const kx::link::TransportKind kinds[] = {kx::link::TransportKind::kUdp, kx::link::TransportKind::kStream,
                                                  kx::link::TransportKind::kSerial};
  const auto& calls = kx::fuzz::ReplyCalls();
  // k is written as input byte 0. The replies target takes byte 0 % 3 as the transport and (byte 0
  // / 3) % 3 as the model, so 0..2 pick each transport with model 0, and this table must keep the
  // order of the target's own.
  for (std::uint8_t k = 0; k < 3; ++k) {
    for (std::size_t c = 0; c < calls.size(); ++c) {
      kx::sim::Simulator sim;  // M3, the model of input byte 0 = k
      sim.SetRegister(0x221, 123456);
      sim.SetRegister(0x200, 0x8001);
      // The two selecting bytes go in first, because the target treats everything from the third
      // byte on as answers: a length byte, then that many bytes. Byte 1 finds call c again through
      // a remainder, which holds while c fits in one byte.
      Bytes seed = {k, static_cast<std::uint8_t>(c)};
      auto& link = kx::session::DefaultState().Link();
      link.Context().modelCode = sim.Model().modelCode;
      link.Context().boardId = sim.Model().boardId;
      link.AttachTransport(std::make_unique<kx::fuzz::SimTransport>(kinds[k], sim, seed));
      calls[c].run();
      // The link belongs to the shared session state and outlives this iteration, while the
      // simulator and the seed handed to its transport do not, so it is closed before they end.
      link.CloseLink();
      Seed("replies", "sim_k" + std::to_string(k) + "_" + calls[c].name, seed);
    }
  }
}

// ---- Job files composed by the library. ------------------------------------------------

Bytes Compose(const std::function<void()>& body) {
  const std::string path = kx::fuzz::FuzzFolder::Get().File("seed.ud5");
  // The KX_w calls take no file handle, so jobs are composed one at a time, each body between this
  // start and the file end. The bytes are read back only after the end is written.
  KX_StrtWFile(path.c_str());
  KX_wStrtProcess();
  body();
  KX_wSetFileEnd();
  auto bytes = kx::fuzz::ReadFileBytes(path);
  return bytes ? *bytes : Bytes{};
}

// Each job gives two seeds, one clear and one as stored, so the target starts from both of its
// input forms.
void JobSeeds() {
  const std::vector<std::pair<std::string, std::function<void()>>> jobs = {
      {"lines",
       [] {
         KX_wMoveTo(0, 0);
         KX_wLineTo(10, 0);
         KX_wLineTo(10, 10.5);
         KX_wLineTo(-3.25, 10.5);
       }},
      {"layers",
       [] {
         KX_wPListMaxLayer(2);
         KX_wSetLayerNum(1);
         KX_wPListVel(1, 120.5);
         KX_wPListMinP(1, 1, 10);
         KX_wPListMaxP(1, 1, 80);
         KX_wSetMatLayer(3);
         KX_wLaserOn(0.5);
         KX_wMoveTo(1, 1);
         KX_wLineTo(2, 2);
         KX_wLaserOff(0.5);
       }},
      {"flaginfo",
       [] {
         const std::uint8_t info[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
         KX_wSetFlagInfo(info, sizeof info);
         KX_wSetRefPointMode(1);
         KX_wMoveTo(5, 5);
         KX_wLineTo(6, 7);
       }},
      {"arrays",
       [] {
         KX_wArrayStrt(1);
         KX_wArrayRepeat(3, 2, 20, 15);
         KX_wArrayAdd(1, 1);
         KX_wArrayMinPoint(0, 0);
         KX_wArrayMaxPoint(50, 40);
         KX_wMoveTo(0, 0);
         KX_wLineTo(4, 4);
         KX_wArrayEnd();
         KX_wSetElementName("PART", 4);
         KX_wSetElementTargetNum(1, 12);
       }},
      {"axes",
       [] {
         KX_wAxisMove(3, 12.5, 0, 0);
         KX_wAxisMoveXY(3, 4, 1);
         KX_wAddDelay(250);
         KX_wSetProcessTopLeft(0, 0);
         KX_wSetProcessBottomRight(100, 80);
       }},
  };
  for (const auto& [name, body] : jobs) {
    const Bytes stored = Compose(body);
    Bytes clear = stored;
    wire::LinkUnscramble(clear);
    // The value is 15: bit 0 marks a clear job, which the target scrambles itself, and 15 >> 1
    // gives layer 7 for the edit.
    Bytes seed = {static_cast<std::uint8_t>(1 | (7 << 1))};
    seed.insert(seed.end(), clear.begin(), clear.end());
    Seed("jobfile", "composed_" + name, seed);
    // The value is 120: bit 0 is clear, so the target writes the stored bytes unchanged, and the
    // edit gets layer 60.
    Bytes raw = {static_cast<std::uint8_t>(60 << 1)};
    raw.insert(raw.end(), stored.begin(), stored.end());
    Seed("jobfile", "stored_" + name, raw);
  }
}

// ---- Update files: header fields laid over the default header, small bodies. ---------

Bytes Pattern(std::size_t n, std::uint32_t x) {
  Bytes out(n);
  for (auto& b : out) {
    // Unsigned arithmetic wraps at 32 bits, and the same start value gives the same bytes on each
    // run. The byte comes from bits 16..23, since the lowest bits of such a generator repeat
    // quickly. Starting from 1, x becomes 1103527590 and the first byte is 0xC6.
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return out;
}

void UpdateSeeds() {
  for (std::uint32_t kind : {0u, 1u, 7u, 8u, 100u}) {
    const Bytes body = Pattern(1000, kind + 1);
    wire::UpdateHeader h = wire::DefaultUpdateHeader();
    h.imageKind = kind;
    // Size and sum describe the file as the target rebuilds it, full header plus body, so that the
    // unrepaired seed agrees with its own header.
    h.fileSize = static_cast<std::uint32_t>(wire::kUpdateHeaderSize + body.size());
    h.bodySum = wire::ByteSum(body);
    h.boardIds[0] = 0x2F31;
    h.boardIds[1] = 0x0505;
    h.boardIdCount = 2;
    // Only the fields before the description are laid over the default header.
    const Bytes head = wire::EncodeUpdateHeader(h);
    // The target fills the header from here on with its own defaults, so a field changed above
    // must lie before this offset or its value is lost.
    const std::size_t overlay = offsetof(wire::UpdateHeader, descriptionText);
    // Both modes have 1 in bits 2..7, which makes the target check against the file's first board
    // id, 0x2F31 here; 0x05 also sets the repair bit.
    for (std::uint8_t mode : {std::uint8_t{0x04}, std::uint8_t{0x05}}) {
      Bytes seed = {mode, static_cast<std::uint8_t>(overlay & 0xFF), static_cast<std::uint8_t>(overlay >> 8)};
      seed.insert(seed.end(), head.begin(), head.begin() + static_cast<std::ptrdiff_t>(overlay));
      seed.insert(seed.end(), body.begin(), body.end());
      Seed("update", "kind" + std::to_string(kind) + (mode & 1 ? "_repair" : "_as_is"), seed);
    }
  }
  // Mode bit 1 without bit 0 skips the default header: the two length bytes are ignored and the
  // file is just 1, 2, 3, 4, for which the target expects status 2.
  Seed("update", "short_header", {0x02, 0, 0, 1, 2, 3, 4});
}

// ---- Font files. -----------------------------------------------------------------------

void FontSeeds() {
  for (std::uint32_t count : {1u, 12u}) {
    Bytes file(wire::kFontCountSize);
    wire::WriteLe32(file.data(), count);
    for (std::uint32_t k = 0; k < count; ++k) {
      // The pattern fills the whole record, so the sum has to be written after it. The start value
      // k + 3 makes the records differ.
      Bytes r = Pattern(wire::kFontRecordSize, k + 3);
      const std::uint32_t sum =
          wire::ByteSum(std::span<const std::uint8_t>(r).subspan(wire::kFontGlyphOffset, wire::kFontGlyphSize));
      wire::WriteLe32(r.data() + wire::kFontSumOffset, sum);
      file.insert(file.end(), r.begin(), r.end());
    }
    for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}}) {
      Bytes seed = {mode};
      seed.insert(seed.end(), file.begin(), file.end());
      Seed("font", "records" + std::to_string(count) + (mode ? "_repair" : "_as_is"), seed);
    }
  }
}

// ---- Raw images. -----------------------------------------------------------------------

void ImageSeeds() {
  // The fields follow the input's leading bytes: extension is an index into the target's extension
  // list, and length must fit in 24 bits.
  struct Row {
    const char* name;
    std::uint8_t extension, sizeClass, fill;
    std::uint32_t length;
    Bytes start;
  };
  const Bytes tag(wire::kRawImageTag.begin(), wire::kRawImageTag.end());
  Bytes tagged = tag;
  const Bytes tail = Pattern(200, 9);
  wire::AppendBytes(tagged, tail);
  Bytes hex(wire::kHexImageLeadBytes, ':');
  for (const std::string_view pair : {"A0", "1F", "ff"}) wire::AppendBytes(hex, pair);
  // With fill 1 the start is repeated to the length, with 2 it is padded with '0' characters, and
  // with 0 the length is ignored. The hex row's length is 16 + 524288 = 524304, below the target's
  // cap of 1200000.
  const Row rows[] = {
      {"bin_saved", 0, 0, 1, 150000, tagged},
      {"upd_large", 2, 1, 1, 600000, tagged},
      {"hex_pairs", 4, 0, 2, 16 + 2 * 262144, hex},
      {"bin_small", 1, 2, 0, 0, tagged},
      {"txt", 6, 0, 0, 0, tag},
  };
  for (const auto& r : rows) {
    // The length goes in low byte first: 150000 is 0x0249F0, stored as F0 49 02. The target also
    // reads the fill and length bytes together as the word it passes to KX_SaveUPDFile.
    Bytes seed = {r.extension, r.sizeClass, r.fill, static_cast<std::uint8_t>(r.length),
                  static_cast<std::uint8_t>(r.length >> 8), static_cast<std::uint8_t>(r.length >> 16)};
    wire::AppendBytes(seed, r.start);
    Seed("image", r.name, seed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  ReplySeeds();
  JobSeeds();
  UpdateSeeds();
  FontSeeds();
  ImageSeeds();
  std::printf("wrote %d seeds below %s\n", g_written, g_root.c_str());
  return 0;
}
