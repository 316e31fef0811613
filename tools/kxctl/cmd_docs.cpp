// docs list|show|select|delete|pull: the documents stored on the controller.
#include <cstdio>
#include <cstring>

#include "context.h"
#include "documents.h"
#include "failure.h"
#include "kxlib.h"
#include "table.h"

namespace kxctl {

namespace {

// Defines the docs subcommands and what each does once parsing is done. A handler opens a Session,
// makes its library calls through Check or a helper from documents.h, and passes its result on;
// list, show, select, delete and pull all end by giving Emit a JSON value together with a function
// that prints the same result as text. Option values live in objects owned by the context, since
// the handlers refer to them after AddDocsCommands has returned. CheckedIndex guards every index
// before it reaches the library.
constexpr std::uint32_t kNoElements[] = {3, 4};  // KX_GetMaxElementIndex: the job declared none

// The range is tested on the int, before narrowing. Converted first, 65537 would become 1 and pass
// as a valid index.
std::uint16_t CheckedIndex(int index) {
  if (index < 1 || index > 1119) throw UsageError("a document index is 1..1119");
  return static_cast<std::uint16_t>(index);
}

// A document the controller does not hold is a failure (exit 1), for every docs command
// alike; an index no catalogue can have is a usage error (CheckedIndex).
std::uint32_t RequireDocument(std::uint16_t index) {
  std::uint32_t count = 0;
  Check("KX_GetTotalDocNum", KX_GetTotalDocNum(&count));
  if (index > count)
    throw ToolFailure("there is no document " + std::to_string(index) + " (the controller holds " +
                      std::to_string(count) + ")");
  return count;
}

Json ShowDocument(std::uint16_t index) {
  RequireDocument(index);
  Json list = ListDocuments();
  Json doc;
  for (const auto& d : list["documents"])
    if (d["index"] == index) doc = d;
  if (doc.is_null()) throw ToolFailure("there is no document " + std::to_string(index));
  std::uint32_t runs = 0;
  Check("KX_GetDocumentWorkNum", KX_GetDocumentWorkNum(index, &runs));
  doc["runs"] = runs;
  std::uint16_t maxElement = 0;
  const std::uint32_t status = KX_GetMaxElementIndex(index, &maxElement);
  Json elements = Json::array();
  if (status != kNoElements[0] && status != kNoElements[1]) {
    Check("KX_GetMaxElementIndex", status);
    for (std::uint16_t e = 0; e <= maxElement && e <= 9; ++e) {
      std::uint8_t name[8] = {};
      Check("KX_GetElementName", KX_GetElementName(index, e, name));
      double width = 0, height = 0;
      Check("KX_GetElementSize", KX_GetElementSize(index, e, &width, &height));
      elements.push_back(Json{{"element", e},
                              {"name", std::string(reinterpret_cast<char*>(name), strnlen(reinterpret_cast<char*>(name), 8))},
                              {"width_mm", width},
                              {"height_mm", height}});
    }
  }
  doc["elements"] = elements;
  return doc;
}

}  // namespace

void AddDocsCommands(CLI::App& app, Context& context) {
  auto* docs = app.add_subcommand("docs", "the documents stored on the controller");
  docs->require_subcommand(1);

  OnRun(docs->add_subcommand("list", "the catalogue: index, name, pages, running time"), context, [&context] {
    Session session(context.connection);
    const Json list = ListDocuments();
    Emit(context, list, [&] {
      std::vector<Row> rows;
      for (const auto& d : list["documents"])
        rows.push_back({std::to_string(d["index"].get<int>()), d["name"].get<std::string>(),
                        std::to_string(d["pages"].get<std::uint32_t>()), std::to_string(d["time"].get<std::uint32_t>())});
      std::printf("%u documents, selected %u\n", list["count"].get<unsigned>(), list["selected"].get<unsigned>());
      PrintTable({"index", "name", "pages", "time"}, rows);
    });
  });

  auto& showIndex = context.Own<int>();
  auto* show = docs->add_subcommand("show", "one document: name, pages, runs, elements");
  show->add_option("INDEX", showIndex, "document index")->required();
  OnRun(show, context, [&context, &showIndex] {
    const auto index = CheckedIndex(showIndex);
    Session session(context.connection);
    const Json doc = ShowDocument(index);
    Emit(context, doc, [&] {
      PrintFields({{"index", std::to_string(index)},
                   {"name", doc["name"].get<std::string>()},
                   {"pages", std::to_string(doc["pages"].get<std::uint32_t>())},
                   {"time", std::to_string(doc["time"].get<std::uint32_t>())},
                   {"runs", std::to_string(doc["runs"].get<std::uint32_t>())}});
      std::vector<Row> rows;
      for (const auto& e : doc["elements"])
        rows.push_back({std::to_string(e["element"].get<int>()), e["name"].get<std::string>(),
                        Format("%.3f x %.3f", e["width_mm"].get<double>(), e["height_mm"].get<double>())});
      if (!rows.empty()) PrintTable({"element", "name", "size (mm)"}, rows);
    });
  });

  struct Select {
    int index = 0;
    std::string name;
  };
  auto& sel = context.Own<Select>();
  auto* select = docs->add_subcommand("select", "select a document for work, by index or --name");
  auto* selIndex = select->add_option("INDEX", sel.index, "document index");
  auto* selName = select->add_option("--name", sel.name, "the document's name (its first 8 bytes count)");
  selIndex->excludes(selName);
  select->require_option(1);
  OnRun(select, context, [&context, &sel] {
    const std::uint16_t index = sel.name.empty() ? CheckedIndex(sel.index) : 0;
    Session session(context.connection);
    if (!sel.name.empty()) {
      Check("KX_StrtSelDocumentExx", KX_StrtSelDocumentExx(sel.name.c_str()));
    } else {
      RequireDocument(index);
      Check("KX_StrtSelDocumentEx", KX_StrtSelDocumentEx(index));
    }
    std::uint16_t selected = 0;
    Check("KX_GetSelDocumentIndex", KX_GetSelDocumentIndex(&selected));
    Emit(context, Json{{"selected", selected}}, [&] { std::printf("document %u selected\n", selected); });
  });

  auto& deleteIndex = context.Own<int>();
  auto* del = docs->add_subcommand("delete", "delete a document (later ones move down a place)");
  del->add_option("INDEX", deleteIndex, "document index")->required();
  OnRun(del, context, [&context, &deleteIndex] {
    const auto index = CheckedIndex(deleteIndex);
    Session session(context.connection);
    // The controller acknowledges a delete whether or not the document was there.
    const std::uint32_t before = RequireDocument(index);
    Check("KX_DeleteDocument", KX_DeleteDocument(index));
    std::uint32_t count = 0;
    Check("KX_GetTotalDocNum", KX_GetTotalDocNum(&count));
    if (count >= before)
      throw ToolFailure("document " + std::to_string(index) + " is still stored (" + std::to_string(count) +
                        " documents)");
    Emit(context, Json{{"deleted", index}, {"count", count}},
         [&] { std::printf("document %u deleted, %u left\n", index, count); });
  });

  struct Pull {
    int index = 0;
    std::string out;
  };
  auto& pull = context.Own<Pull>();
  auto* pullCommand = docs->add_subcommand("pull", "read a document's pages back into a job file");
  pullCommand->add_option("INDEX", pull.index, "document index")->required();
  pullCommand->add_option("-o,--output", pull.out, "the job file to write")->required();
  OnRun(pullCommand, context, [&context, &pull] {
    const auto index = CheckedIndex(pull.index);
    Session session(context.connection);
    RequireDocument(index);
    const Bytes clear = PullDocument(index);
    WriteWholeFile(pull.out, ScrambleJob(clear));
    Emit(context, Json{{"index", index}, {"file", pull.out}, {"bytes", clear.size()}},
         [&] { std::printf("document %u: %zu bytes written to %s\n", index, clear.size(), pull.out.c_str()); });
  });
}

}  // namespace kxctl
