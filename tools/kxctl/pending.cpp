/*
 * Defines three command groups that register nothing, so main can call them like the others.
 */
#include "context.h"
namespace kxctl {
void AddServiceCommands(CLI::App&, Context&) {}
void AddUpdateCommands(CLI::App&, Context&) {}
void AddDemoCommand(CLI::App&, Context&) {}
}
