#include "context.h"
namespace kxctl {
void AddDocsCommands(CLI::App&, Context&) {}
void AddJobCommands(CLI::App&, Context&) {}
void AddParamsCommands(CLI::App&, Context&) {}
void AddServiceCommands(CLI::App&, Context&) {}
void AddUpdateCommands(CLI::App&, Context&) {}
void AddDemoCommand(CLI::App&, Context&) {}
}
