// Inputs and outputs of the main board and the extension board.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace kx::control {

// Status of a main-board read whose command could not be sent.
inline constexpr std::uint32_t kBoardSendFailed = 0xFFFFFFFF;
// Status of an extension read whose two copies of the value differ.
inline constexpr std::uint32_t kCopiesDiffer = 2;

class BoardIo {
 public:
  explicit BoardIo(link::Link& link) : link_(link) {}

  // Main board: 0 with the word; kBoardSendFailed when the command could not be sent;
  // 1 for a missing or wrong reply.
  std::uint32_t GetInput(std::uint32_t& word) { return ReadBoardWord(false, word); }
  std::uint32_t GetOutput(std::uint32_t& word) { return ReadBoardWord(true, word); }
  // Line 0 to 31, state non-zero = on. 1 for a higher line (nothing sent); else send status.
  std::uint32_t Output(std::uint16_t line, std::int32_t state);

  // Extension board: the send status when not 0; 1 for a missing or wrong reply;
  // kCopiesDiffer when the two copies of the value differ; 0 with the word.
  std::uint32_t ExGetInput(std::uint32_t& word) { return ReadExWord(false, word); }
  std::uint32_t ExGetOutput(std::uint32_t& word) { return ReadExWord(true, word); }
  // Send status.
  std::uint32_t ExOutput(std::uint32_t first, std::uint32_t second);
  // The extension output word through the job command set (CA 51): the send status
  // when not 0; 1 for a missing reply or one not starting CA 51; 0 with the word.
  std::uint32_t ExJobGetOutput(std::uint32_t& word);

 private:
  std::uint32_t ReadBoardWord(bool output, std::uint32_t& word);
  std::uint32_t ReadExWord(bool output, std::uint32_t& word);

  link::Link& link_;
};

}  // namespace kx::control
