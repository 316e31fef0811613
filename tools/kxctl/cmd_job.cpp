// job inspect|render|convert|matlayer|send: job files on disk, and their download.
#include <cstdio>

#include "context.h"
#include "documents.h"
#include "failure.h"
#include "job_estimate_view.h"
#include "job_items.h"
#include "kxlib.h"
#include "job_render.h"
#include "table.h"
#include "verified_send.h"

namespace kxctl {

namespace {

// Sending takes the file's bytes as they are: the reader's test comes first.
void RequireJobFile(const std::string& path) {
  CheckFile("KX_IsValidUFile", KX_IsValidUFile(path.c_str()), path);
}

}  // namespace

// Loads and renders completely in memory before the output path is touched, then hands back the
// preview so that the caller can report its layer, line and move counts.
Preview RenderJobFile(const std::string& path, const std::string& out) {
  const Preview preview = RenderSvg(LoadJobItems(path));
  WriteWholeFile(out, Bytes(preview.svg.begin(), preview.svg.end()));
  return preview;
}

void AddJobCommands(CLI::App& app, Context& context) {
  auto* job = app.add_subcommand("job", "job files: inspect, render, convert, set the material layer, send");
  job->require_subcommand(1);

  auto& inspectPath = context.Own<std::string>();
  auto* inspect =
      job->add_subcommand("inspect", "the decoded items of a job file, as a table, and its estimated run time");
  inspect->add_option("FILE", inspectPath, "job file")->required();
  OnRun(inspect, context, [&context, &inspectPath] {
    const auto items = LoadJobItems(inspectPath);
    Json list = Json::array();
    for (const auto& item : items) list.push_back(ItemToJson(item));
    const auto estimate = EstimateJobFile(inspectPath);
    Emit(context, Json{{"file", inspectPath}, {"items", list}, {"estimate", EstimateToJson(estimate)}}, [&] {
      std::vector<Row> rows;
      for (std::size_t i = 0; i < items.size(); ++i)
        rows.push_back({std::to_string(i), std::to_string(items[i].kind), ItemKindName(items[i].kind),
                        ItemValuesText(items[i])});
      PrintTable({"#", "kind", "meaning", "values"}, rows);
      PrintEstimate(estimate);
    });
  });

  struct Render {
    std::string path, out;
  };
  auto& render = context.Own<Render>();
  auto* renderCommand = job->add_subcommand("render", "a preview of a job file as SVG");
  renderCommand->add_option("FILE", render.path, "job file")->required();
  renderCommand->add_option("-o,--output", render.out, "the SVG file to write")->required();
  OnRun(renderCommand, context, [&context, &render] {
    const Preview preview = RenderJobFile(render.path, render.out);
    Emit(context,
         Json{{"file", render.out}, {"layers", preview.layers}, {"lines", preview.lines}, {"moves", preview.moves}},
         [&] {
           std::printf("%s: %zu layers, %zu lines, %zu moves\n", render.out.c_str(), preview.layers, preview.lines,
                       preview.moves);
         });
  });

  struct Convert {
    std::string source, target;
  };
  auto& convert = context.Own<Convert>();
  auto* convertCommand = job->add_subcommand("convert", "copy a job file with the extended command forms");
  convertCommand->add_option("FILE", convert.source, "job file")->required();
  convertCommand->add_option("-o,--output", convert.target, "the converted job file")->required();
  OnRun(convertCommand, context, [&context, &convert] {
    CheckFile("KX_UFile_OudToOuE", KX_UFile_OudToOuE(convert.source.c_str(), convert.target.c_str()),
              convert.source);
    Emit(context, Json{{"file", convert.target}}, [&] { std::printf("written %s\n", convert.target.c_str()); });
  });

  struct MatLayer {
    std::string path;
    int layer = 1;
  };
  auto& mat = context.Own<MatLayer>();
  auto* matCommand = job->add_subcommand("matlayer", "set a job file's material layer (1..50)");
  matCommand->add_option("FILE", mat.path, "job file")->required();
  matCommand->add_option("LAYER", mat.layer, "material layer")->required()->check(CLI::Range(1, 50));
  OnRun(matCommand, context, [&context, &mat] {
    CheckFile("KX_UFile_ModifyMatLayer",
              KX_UFile_ModifyMatLayer(mat.path.c_str(), static_cast<std::uint16_t>(mat.layer)), mat.path);
    Emit(context, Json{{"file", mat.path}, {"layer", mat.layer}},
         [&] { std::printf("%s: material layer %d\n", mat.path.c_str(), mat.layer); });
  });

  struct Send {
    std::string path, name;
    std::uint32_t attempts = 5;
    bool noVerify = false;
  };
  auto& send = context.Own<Send>();
  auto* sendCommand = job->add_subcommand("send", "download a job file as a named document and prove it");
  sendCommand->add_option("FILE", send.path, "job file")->required();
  sendCommand->add_option("--name", send.name, "the document's name")->required();
  sendCommand->add_option("--attempts", send.attempts, "downloads to try before giving up (default 5)")
      ->check(CLI::Range(1, 100));
  sendCommand->add_flag("--no-verify", send.noVerify, "send once, without reading the copy back");
  OnRun(sendCommand, context, [&context, &send] {
    RequireJobFile(send.path);
    if (send.name.empty()) throw UsageError("--name must not be empty");
    const Bytes bytes = ReadWholeFile(send.path);
    Session session(context.connection);
    std::size_t frames = 0;
    std::uint32_t attempts = 1;
    if (send.noVerify) {
      frames = SendJobFile(bytes, send.name);
    } else {
      const VerifiedSend sent = SendJobFileVerified(send.path, send.name, send.attempts);
      frames = sent.frames;
      attempts = sent.attempts;
    }
    std::uint32_t count = 0;
    Check("KX_GetTotalDocNum", KX_GetTotalDocNum(&count));
    Emit(context,
         Json{{"name", send.name},
              {"bytes", bytes.size()},
              {"frames", frames},
              {"verified", !send.noVerify},
              {"attempts", attempts},
              {"documents", count}},
         [&] {
           std::printf("%s sent as \"%s\": %zu bytes in %zu frames", send.path.c_str(), send.name.c_str(),
                       bytes.size(), frames);
           if (!send.noVerify) std::printf(", read back and equal to the file (attempt %u)", attempts);
           std::printf("; %u documents stored\n", count);
         });
  });
}

}  // namespace kxctl
