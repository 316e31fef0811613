// Human-readable output: aligned columns.
#pragma once

#include <string>
#include <vector>

namespace kxctl {

using Row = std::vector<std::string>;

// Prints a header line and the rows, each column as wide as its widest cell.
void PrintTable(const Row& header, const std::vector<Row>& rows);
// Prints "name   value" lines with the names aligned.
void PrintFields(const std::vector<std::pair<std::string, std::string>>& fields);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kxctl
