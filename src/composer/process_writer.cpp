/*
 * Holds the process-wide composer, built on the first call.
 */
#include "composer/process_writer.h"

#include "link/link.h"

namespace kx::composer {

JobWriter& ProcessJobWriter() {
  static JobWriter writer(link::ProcessLink());
  return writer;
}

}  // namespace kx::composer
