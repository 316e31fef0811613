// home, jog, stop, pause, resume: manual motion and process control.
#include <cstdio>

#include "context.h"
#include "failure.h"
#include "kxlib.h"
#include "table.h"

namespace kxctl {

namespace {

// One row of the home command: the word the user types, the library function's name for error
// messages, and the call itself.
struct Homing {
  const char* axis;
  const char* function;
  std::uint32_t (*call)();
};

// The lambdas capture nothing and so convert to plain function pointers, which lets the table be
// constexpr. The axis words must match the IsMember list in AddMotionCommands: a word found only
// in that list would pass the check, match no row and do nothing.
constexpr Homing kHomings[] = {
    {"xy", "KX_HomeXY", [] { return KX_HomeXY(); }}, {"z", "KX_HomeZ", [] { return KX_HomeZ(); }},
    {"u", "KX_HomeU", [] { return KX_HomeU(); }},    {"a", "KX_HomeA", [] { return KX_HomeA(); }},
    {"b", "KX_HomeB", [] { return KX_HomeB(); }},    {"focus", "KX_FocusZ", [] { return KX_FocusZ(); }},
};

struct ProcessControl {
  const char* command;
  const char* help;
  const char* function;
  std::uint32_t (*call)();
};

constexpr ProcessControl kProcessControls[] = {
    {"stop", "stop the running job", "KX_StopProcess", [] { return KX_StopProcess(); }},
    {"pause", "pause the running job", "KX_PauseProcess", [] { return KX_PauseProcess(); }},
    {"resume", "resume the paused job", "KX_RestoreProcess", [] { return KX_RestoreProcess(); }},
};

// Axis names as the jog command takes them; numbers 1..6 are taken as they are.
std::uint16_t AxisNumber(const std::string& text) {
  // Letters are matched in lower case and cover axes 1 to 4; axes 5 and 6 can be reached by digit
  // alone.
  static const std::pair<const char*, std::uint16_t> kNames[] = {{"x", 1}, {"y", 2}, {"z", 3}, {"u", 4}};
  for (const auto& [name, number] : kNames)
    if (text == name) return number;
  // Exactly one digit is accepted: "5" gives '5' - '0' = 5, while "7", "12" and an empty text fall
  // through to the UsageError.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '6') return static_cast<std::uint16_t>(text[0] - '0');
  throw UsageError("jog: axis is x, y, z, u or 1..6, not " + text);
}

void Done(const Context& context, const Json& data, const std::string& what) {
  Emit(context, data, [&] { std::printf("%s\n", what.c_str()); });
}

}  // namespace

void AddMotionCommands(CLI::App& app, Context& context) {
  auto* home = app.add_subcommand("home", "home an axis (xy, z, u, a, b) or focus z");
  auto* homeAxis = &context.Own<std::string>("xy");
  home->add_option("AXIS", *homeAxis, "xy, z, u, a, b or focus")
      ->check(CLI::IsMember({"xy", "z", "u", "a", "b", "focus"}))
      ->capture_default_str();
  OnRun(home, context, [&context, homeAxis] {
    for (const auto& h : kHomings) {
      if (*homeAxis != h.axis) continue;
      Session session(context.connection);
      Check(h.function, h.call());
      Done(context, Json{{"homed", h.axis}}, std::string("homing ") + h.axis + " started");
    }
  });

  struct Jog {
    std::string axis;
    double position = 0;
    int mode = 0;
  };
  auto* jog = app.add_subcommand("jog", "move one axis to a position, or by a distance, in millimetres");
  auto* j = &context.Own<Jog>();
  jog->add_option("AXIS", j->axis, "x, y, z, u or 1..6")->required();
  jog->add_option("POS", j->position, "target (modes 0, 1) or distance (modes 2, 3) in millimetres")->required();
  jog->add_option("--mode", j->mode, "0 absolute, 1 absolute line, 2 relative, 3 relative line")
      ->check(CLI::Range(0, 3))
      ->capture_default_str();
  OnRun(jog, context, [&context, j] {
    const std::uint16_t axis = AxisNumber(j->axis);
    Session session(context.connection);
    Check("KX_AxisMoveEx", KX_AxisMoveEx(axis, j->position, static_cast<std::uint8_t>(j->mode)));
    Done(context, Json{{"axis", axis}, {"position_mm", j->position}, {"mode", j->mode}},
         // Modes 2 and 3 move by the distance, 0 and 1 to the position.
         Format(j->mode >= 2 ? "axis %u moving by %.3f mm" : "axis %u moving to %.3f mm", axis, j->position));
  });

  for (const auto& p : kProcessControls) {
    OnRun(app.add_subcommand(p.command, p.help), context, [&context, &p] {
      Session session(context.connection);
      Check(p.function, p.call());
      Done(context, Json{{"sent", p.command}}, std::string(p.command) + " sent");
    });
  }
}

}  // namespace kxctl
