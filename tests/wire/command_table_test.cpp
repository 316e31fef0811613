// The command table against bytes written out by hand, its recognisers against each
// other, and its replies against what the simulator sends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "handlers/document_store.h"
#include "simulator.h"
#include "wire/command_table.h"
#include "wire/control_commands.h"
#include "wire/document_messages.h"
#include "wire/register_commands.h"
#include "wire/scramble.h"

namespace kx::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;
using I = CommandId;

template <typename Command>
Bytes Of(const Command& command) {
  return Bytes(command.begin(), command.end());
}

Bytes Join(Bytes head, std::size_t zeros) {
  head.resize(head.size() + zeros, 0);
  return head;
}

struct RowCase {
  CommandId id;
  Bytes built;     // what the library's builder gives for the sample arguments
  Bytes expected;  // the same command, written out
};

std::vector<RowCase> Cases() {
  const std::uint8_t hi[] = {'H', 'i', '!'};
  const std::uint8_t ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  return {
      {I::kProcess, Of(BuildProcessCommand(0x2A)), {0xD8, 0x2A}},
      {I::kRelateFile, Of(kRelateFileCommand), {0xD8, 0x70}},
      {I::kRing, Of(BuildRing(300)), {0xDA, 0x34, 0x02, 0x2C}},
      {I::kEngraveSpeed, Of(BuildEngraveSpeed(123456)), {0xC9, 0x02, 0x00, 0x00, 0x07, 0x44, 0x40}},
      {I::kMinPower1, Of(BuildPowerLimit(kMinPowerRows.laser1, 16383)), {0xC6, 0x01, 0x7F, 0x7F}},
      {I::kMinPower2, Of(BuildPowerLimit(kMinPowerRows.laser2, 8192)), {0xC6, 0x21, 0x40, 0x00}},
      {I::kMaxPower1, Of(BuildPowerLimit(kMaxPowerRows.laser1, 1)), {0xC6, 0x02, 0x00, 0x01}},
      {I::kMaxPower2, Of(BuildPowerLimit(kMaxPowerRows.laser2, 0x1234)), {0xC6, 0x22, 0x24, 0x34}},
      {I::kAxisMove, Of(BuildAxisMove(2, 1, -1500)), {0xD9, 0x02, 0x01, 0x7F, 0x7F, 0x7F, 0x74, 0x24}},
      {I::kAxisMovePair, Of(BuildAxisMovePair(3, 250000, -7)),
       {0xD9, 0x10, 0x03, 0x00, 0x00, 0x0F, 0x21, 0x10, 0x7F, 0x7F, 0x7F, 0x7F, 0x79}},
      // 'H' 'i' '!' 0 as one word, then 29 zero words.
      {I::kHmiText, Of(BuildHmiText(hi)), Join({0xE8, 0x07, 0x04, 0x43, 0x24, 0x42, 0x00}, 145)},
      {I::kRunInfo, Of(kRunInfoRequest), {0xDA, 0x05, 0x00, 0x00}},
      {I::kBoardRead, Of(BuildBoardRead(kSelectOutput)), {0xDA, 0x03, 0x00, 0x01}},
      {I::kBoardOutput, Of(BuildBoardOutput(7, true)), {0xDA, 0x04, 0x07, 0x01}},
      {I::kExRead, Of(BuildExRead(kSelectInput)), {0xDA, 0x20, 0x00, 0x00}},
      // The second word goes first.
      {I::kExOutput, Of(BuildExOutput(0x11223344, 0x80000001)),
       {0xDA, 0x60, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x01, 0x01, 0x09, 0x08, 0x66, 0x44}},
      {I::kExJobOutput, Of(kExJobOutputRequest), {0xCA, 0x51, 0x00}},
      {I::kRegisterRead, Of(BuildRegisterRead(RegisterOp::kRead, 0x2FE)), {0xDA, 0x00, 0x05, 0x7E}},
      {I::kRegisterReadSecond, Of(BuildRegisterRead(RegisterOp::kReadSecond, 0x123)), {0xDA, 0x02, 0x02, 0x23}},
      {I::kRegisterReadWide, Of(BuildRegisterRead(RegisterOp::kReadWide, 0x00C)), {0xDA, 0x06, 0x00, 0x0C}},
      {I::kRegisterReadExtended, Of(BuildRegisterRead(RegisterOp::kReadExtended, 2005)), {0xDA, 0x08, 0x0F, 0x55}},
      {I::kRegisterWrite, Of(BuildRegisterWrite(RegisterOp::kWrite, 0x133, PackValueU(0xDEADBEEF))),
       {0xDA, 0x01, 0x02, 0x33, 0x7D, 0x75, 0x36, 0x7D, 0x6F, 0x7D, 0x75, 0x36, 0x7D, 0x6F}},
      {I::kRegisterWriteExtended, Of(BuildRegisterWrite(RegisterOp::kWriteExtended, 3000, PackValueU(42))),
       {0xDA, 0x09, 0x17, 0x38, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x2A}},
      {I::kRegisterWriteWide, Of(BuildRegisterWriteRaw(RegisterOp::kWriteWide, 0x000, ten)),
       {0xDA, 0x10, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {I::kDocDelete, BuildDeleteCommand(DocumentSub::kDelete, 5), {0xE8, 0x00, 0x00, 0x05, 0x00, 0x05}},
      {I::kDocDeleteEx, BuildDeleteCommand(DocumentSub::kDeleteEx, 1119), {0xE8, 0x05, 0x08, 0x5F, 0x08, 0x5F}},
      {I::kDocDelete2, BuildDeleteCommand(DocumentSub::kDelete2, 99), {0xE8, 0x06, 0x00, 0x63, 0x00, 0x63}},
      {I::kDocName, BuildIndexCommand(DocumentSub::kName, 7), {0xE8, 0x01, 0x00, 0x07}},
      {I::kDocSelect, BuildIndexCommand(DocumentSub::kSelect, 200), {0xE8, 0x03, 0x01, 0x48}},
      {I::kDocCalcTime, BuildIndexCommand(DocumentSub::kCalcTime, 1), {0xE8, 0x04, 0x00, 0x01}},
      {I::kDocSelectEx, BuildIndexCommand(DocumentSub::kSelectEx, 3), {0xE8, 0x09, 0x00, 0x03}},
      {I::kDocLastName, BuildLastNameQuery(), {0xE8, 0x0B, 0x00, 0x00}},
      // At most eight name bytes, and a zero always behind them.
      {I::kDocSelectByName, BuildSelectByName("ABCDEFGHIJ"),
       {0xE8, 0x0C, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x00}},
      // The classic index is one data byte: 200 keeps its low seven bits.
      {I::kPageCount, BuildPageRequest(PageSub::kPageCount, false, 200), {0xE5, 0x00, 0x48}},
      {I::kPageCountEx, BuildPageRequest(PageSub::kPageCount, true, 1000), {0xE5, 0x00, 0x07, 0x68}},
      {I::kPageData, BuildPageRequest(PageSub::kPageData, false, 5, 3),
       {0xE5, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x03}},
      {I::kPageDataEx, BuildPageRequest(PageSub::kPageData, true, 1119, 300),
       {0xE5, 0x01, 0x08, 0x5F, 0x00, 0x00, 0x00, 0x02, 0x2C}},
      {I::kDataEnd, BuildPageRequest(PageSub::kDataEnd, false, 9), {0xE5, 0x02, 0x09}},
      {I::kDataEndEx, BuildPageRequest(PageSub::kDataEnd, true, 1119), {0xE5, 0x02, 0x08, 0x5F}},
      // Classic element queries carry el * 256 + the index's low byte.
      {I::kElementName, BuildElementRequest(CatalogueSub::kElementName, false, 12, 3), {0xDA, 0x31, 0x06, 0x0C}},
      {I::kElementNameEx, BuildElementRequest(CatalogueSub::kElementName, true, 1000, 9),
       {0xDA, 0x31, 0x09, 0x07, 0x68}},
      {I::kElementSize, BuildElementRequest(CatalogueSub::kElementSize, false, 1, 0), {0xDA, 0x32, 0x00, 0x01}},
      {I::kElementSizeEx, BuildElementRequest(CatalogueSub::kElementSize, true, 2, 1), {0xDA, 0x32, 0x01, 0x00, 0x02}},
      {I::kElementWorkNum, BuildElementRequest(CatalogueSub::kElementWorkNum, false, 255, 2),
       {0xDA, 0x33, 0x05, 0x7F}},
      {I::kElementWorkNumEx, BuildElementRequest(CatalogueSub::kElementWorkNum, true, 50, 4),
       {0xDA, 0x33, 0x04, 0x00, 0x32}},
      {I::kElementTarget, BuildElementRequest(CatalogueSub::kElementTarget, false, 9, 9), {0xDA, 0x37, 0x12, 0x09}},
      {I::kElementTargetEx, BuildElementRequest(CatalogueSub::kElementTarget, true, 1119, 0),
       {0xDA, 0x37, 0x00, 0x08, 0x5F}},
      {I::kMaxElement, BuildDocumentQuery(CatalogueSub::kMaxElement, false, 4), {0xDA, 0x30, 0x00, 0x04}},
      {I::kMaxElementEx, BuildDocumentQuery(CatalogueSub::kMaxElement, true, 1000), {0xDA, 0x30, 0x00, 0x07, 0x68}},
      {I::kFlagInfo, BuildDocumentQuery(CatalogueSub::kFlagInfo, false, 77), {0xDA, 0x36, 0x00, 0x4D}},
      {I::kFlagInfoEx, BuildDocumentQuery(CatalogueSub::kFlagInfo, true, 1119), {0xDA, 0x36, 0x00, 0x08, 0x5F}},
      {I::kCurrentFile, BuildCurrentFileRequest(false), {0xDA, 0x35, 0x00, 0x00}},
      {I::kCurrentFileEx, BuildCurrentFileRequest(true), {0xDA, 0x35, 0x00, 0x00, 0x00}},
      // The limit's top group holds bits 28..31 only.
      {I::kWorkNumLimit, BuildWorkNumLimit(12, 0xF0000001),
       {0xDA, 0x72, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01}},
  };
}

std::string NameOf(CommandId id) { return LayoutOf(id).name; }

std::vector<CommandId> RowsRecognising(std::span<const std::uint8_t> command) {
  std::vector<CommandId> rows;
  for (const auto& row : kCommands)
    if (Recognises(row, command)) rows.push_back(row.id);
  return rows;
}

TEST(CommandTable, EveryRowHasACaseBelow) {
  std::set<CommandId> covered;
  for (const auto& c : Cases()) covered.insert(c.id);
  for (const auto& row : kCommands) {
    EXPECT_TRUE(covered.count(row.id)) << row.name << " has no case";
  }
}

TEST(CommandTable, BuildersGiveTheBytesWrittenOut) {
  for (const auto& c : Cases()) {
    EXPECT_EQ(c.built, c.expected) << NameOf(c.id);
    EXPECT_EQ(c.built.size(), LayoutOf(c.id).length) << NameOf(c.id);
  }
}

TEST(CommandTable, EachRecogniserTakesItsOwnCommandAndNoNeighbour) {
  for (const auto& c : Cases()) {
    const CommandLayout& row = LayoutOf(c.id);
    EXPECT_EQ(FindCommand(c.expected), &row) << row.name;

    Bytes longer = c.expected;
    longer.push_back(0x00);
    EXPECT_FALSE(Recognises(row, longer)) << row.name << " one byte longer";
    const Bytes shorter(c.expected.begin(), c.expected.end() - 1);
    EXPECT_FALSE(Recognises(row, shorter)) << row.name << " one byte shorter";

    // Another sub-command: for a row named by its command byte alone, a sub-command
    // another row of the family owns.
    Bytes other = c.expected;
    if (row.headLength > 1) {
      other[1] = static_cast<std::uint8_t>(other[1] ^ 0x40);
    } else {
      for (const auto& r : kCommands)
        if (r.headLength > 1 && r.head[0] == row.head[0]) other[1] = r.head[1];
    }
    ASSERT_NE(other, c.expected) << row.name;
    EXPECT_FALSE(Recognises(row, other)) << row.name << " with sub-command " << int{other[1]};
  }
}

// Each row's own shape (head, then its arguments as zeros or as 7F bytes) and its
// neighbours one byte either side are taken by one row at most: no command means two.
TEST(CommandTable, NoCommandIsTakenByTwoRows) {
  for (const auto& row : kCommands) {
    for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0x7F}}) {
      Bytes shape(row.length, fill);
      std::copy_n(row.head.begin(), row.headLength, shape.begin());
      const auto takers = RowsRecognising(shape);
      ASSERT_EQ(takers.size(), 1u) << row.name << " filled with " << int{fill};
      EXPECT_EQ(takers[0], row.id) << row.name;
      for (const std::size_t size : {shape.size() - 1, shape.size() + 1}) {
        Bytes near = shape;
        near.resize(size, fill);
        EXPECT_LE(RowsRecognising(near).size(), 1u) << row.name << " resized to " << size;
      }
    }
  }
}

// A document in the simulator's store, so that page data has a page to send.
sim::StoredDocument OneDocument() {
  sim::StoredDocument doc;
  doc.name = "TABLE";
  doc.job = {0x88, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD7};
  return doc;
}

// The request of each row that expects a reply, addressing the stored document.
Bytes RequestFor(CommandId id, const RowCase& c) {
  if (id == I::kPageData) return BuildPageRequest(PageSub::kPageData, false, 1, 0);
  if (id == I::kPageDataEx) return BuildPageRequest(PageSub::kPageData, true, 1, 0);
  return c.expected;
}

// Each model answers one dialect of the catalogue; between them every row is answered.
TEST(CommandTable, RepliesTheSimulatorBuildsAreTheRowsReplies) {
  std::set<CommandId> answered;
  for (const char* model : {"M3", "M4", "M8"}) {
    sim::SimOptions options;
    options.model = model;
    sim::Simulator simulator(options);
    simulator.Family<sim::DocumentStore>().Add(OneDocument());
    for (const auto& c : Cases()) {
      const CommandLayout& row = LayoutOf(c.id);
      if (row.reply.length == 0) continue;
      Bytes reply;
      for (const auto& piece : simulator.HandleSerialFrame(RequestFor(c.id, c)))
        reply.insert(reply.end(), piece.begin(), piece.end());
      if (reply.empty()) continue;  // the other dialect: this model ignores the request
      LinkUnscramble(reply);
      // A serial frame: the extended read answers in its serial form.
      EXPECT_TRUE(IsReply(row.serialReply, reply)) << row.name << " on " << model;
      if (row.serialReply.length != kVariableReply) {
        const Bytes cut(reply.begin(), reply.end() - 1);
        EXPECT_FALSE(IsReply(row.serialReply, cut)) << row.name << " cut short";
      }
      answered.insert(c.id);
    }
  }
  for (const auto& row : kCommands) {
    if (row.reply.length != 0) {
      EXPECT_TRUE(answered.count(row.id)) << row.name << " never answered";
    }
  }
}

TEST(CommandTable, ReplyRecognisersRefuseOtherHeads) {
  const Bytes runInfo = Join({0xDA, 0x05}, 20);
  EXPECT_TRUE(IsReplyTo<I::kRunInfo>(runInfo));
  EXPECT_FALSE(IsReplyTo<I::kRunInfo>(Join({0xDA, 0x06}, 20)));
  // A value reply is no wide reply, and the serial extended form is no plain one.
  const Bytes value = Join({0xDA, 0x01, 0x00, 0x0C}, 5);
  EXPECT_TRUE(IsReplyTo<I::kRegisterRead>(value));
  EXPECT_FALSE(IsReplyTo<I::kRegisterReadWide>(value));
  EXPECT_FALSE(IsReply(LayoutOf(I::kRegisterReadExtended).serialReply, value));
  EXPECT_TRUE(IsReply(LayoutOf(I::kRegisterReadExtended).serialReply, Join({0x09, 0xDA, 0x00, 0x0C}, 5)));
  // Commands that expect nothing accept nothing.
  EXPECT_FALSE(IsReplyTo<I::kRegisterWrite>(value));
}

}  // namespace
}  // namespace kx::wire
