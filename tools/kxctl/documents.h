// Document transfers shared by the docs and job commands and the demo.
#pragma once

#include <cstdint>
#include <string>

#include "context.h"
#include "job_bytes.h"

namespace kxctl {

// Downloads a job file's bytes as the document `name`; returns the frames sent.
std::size_t SendJobFile(const Bytes& scrambled, const std::string& name);
// Reads a document's pages back: its clear job bytes, the end command included.
Bytes PullDocument(std::uint16_t index);
// The catalogue: count, selection and each document's name and page count.
Json ListDocuments();

}  // namespace kxctl
