/*
 * Lines up text in columns padded with spaces and prints it to stdout, and offers printf-style
 * formatting into a string.
 */
#include "table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kxctl {

void PrintTable(const Row& header, const std::vector<Row>& rows) {
  std::vector<std::size_t> width(header.size(), 0);
  auto measure = [&](const Row& row) {
    // The header sets the number of columns; cells beyond it are neither measured nor printed.
    // Widths count bytes.
    for (std::size_t i = 0; i < row.size() && i < width.size(); ++i) width[i] = std::max(width[i], row[i].size());
  };
  measure(header);
  for (const auto& row : rows) measure(row);
  auto print = [&](const Row& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size() && i < width.size(); ++i) {
      line += row[i];
      // A row's last cell gets no padding, which avoids trailing spaces.
      if (i + 1 < row.size()) line += std::string(width[i] - row[i].size() + 2, ' ');
    }
    std::printf("%s\n", line.c_str());
  };
  print(header);
  for (const auto& row : rows) print(row);
}

void PrintFields(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::size_t width = 0;
  for (const auto& [name, value] : fields) width = std::max(width, name.size());
  for (const auto& [name, value] : fields)
    std::printf("%s%s  %s\n", name.c_str(), std::string(width - name.size(), ' ').c_str(), value.c_str());
}

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Longer results are cut at 511 characters, so text of open length has to be appended outside
  // this call.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace kxctl
