// Job files and documents: inspect, render, convert, matlayer, send, and the catalogue
// commands, each checked against the simulator's document store and the files written.
#include <cstdio>

#include "handlers/document_store.h"
#include <filesystem>
#include <map>

#include "kxctl_run.h"
#include "machine/job_estimate.h"
#include "platform/files.h"
#include "wire/scramble.h"

namespace kx::test {
namespace {

// Composes small jobs with the library and follows them through the program's job and docs
// commands. Inspect, render, convert and matlayer work on files alone, so those tests need no
// simulator. The send, pull and catalogue tests start one and compare its document store and the
// pulled files with the job on disk. The file holds the scrambled form and the store the clear
// one, so a file is unscrambled before it is compared with a stored document.
struct LayerSpec {
  std::uint8_t number;
  std::uint32_t colour;  // 0x00BBGGRR
  const char* svgColour;
};

// The red byte is the lowest in the library's value but comes first in SVG: 0x00FF8000 has blue
// FF, green 80 and red 00, which gives #0080ff. The layer numbers have gaps, so a renderer that
// counted layers instead of reading their numbers would fail.
constexpr LayerSpec kLayers[] = {{0, 0x000000FF, "#ff0000"}, {2, 0x0000FF00, "#00ff00"}, {5, 0x00FF8000, "#0080ff"}};

// A job of three layers, one square each, composed by the library into `path`.
void ComposeJob(const std::string& path) {
  // The fatal assertions need a function that returns void, which is why the path comes in as an
  // argument. A failed one ends this function but not the test that called it.
  ASSERT_EQ(KX_StrtWFile(path.c_str()), 0u);
  ASSERT_EQ(KX_wStrtProcess(), 0u);
  // These two corners return in the render test as the area rectangle, 100 by 50.
  ASSERT_EQ(KX_wSetProcessTopLeft(0, 0), 0u);
  ASSERT_EQ(KX_wSetProcessBottomRight(100, 50), 0u);
  for (const auto& l : kLayers) ASSERT_EQ(KX_wPListColor(l.number, l.colour), 0u);
  // The squares have sides of 20 and start at x = 5, 35 and 65. Each is one move and four lines,
  // the last of them back to its start, so the job has twelve lines.
  double x = 5;
  for (const auto& l : kLayers) {
    ASSERT_EQ(KX_wSetLayerNum(l.number), 0u);
    ASSERT_EQ(KX_wMoveTo(x, 5), 0u);
    ASSERT_EQ(KX_wLineTo(x + 20, 5), 0u);
    ASSERT_EQ(KX_wLineTo(x + 20, 25), 0u);
    ASSERT_EQ(KX_wLineTo(x, 25), 0u);
    ASSERT_EQ(KX_wLineTo(x, 5), 0u);
    x += 30;
  }
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
}

std::vector<std::uint8_t> Clear(std::vector<std::uint8_t> bytes) {
  // Works in place on the parameter, which is a copy, so the caller's bytes stay as they were
  // read.
  wire::LinkUnscramble(bytes);
  return bytes;
}

// Parses the SVG with Python's XML parser: the layer paths' colours, one line each.
std::string LayerPathsOf(const std::string& svg) {
  // The script stops with an error if the text is not well-formed XML or the root is not an SVG
  // element. Layer paths are printed in document order, so their order is checked as well.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "assert root.tag == '{http://www.w3.org/2000/svg}svg'\n"
      "for p in root.iter('{http://www.w3.org/2000/svg}path'):\n"
      "    if p.get('class') == 'layer': print(p.get('data-layer'), p.get('stroke'))\n";
  // The shell sees the script in double quotes, so the script must keep to single quotes and hold
  // no dollar sign or backtick.
  const std::string command = "python3 -c \"" + script + "\" '" + svg + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // The status is not zero when Python fails. The text returned then matches no expected list, and
  // the failure message shows it.
  const int status = pclose(pipe);
  return status == 0 ? out : "not XML: " + out;
}

class KxctlJobs : public KxctlTest {
 protected:
  std::string Job() {
    const std::string path = temp_.File("job.u");
    ComposeJob(path);
    return path;
  }
};

TEST_F(KxctlJobs, InspectListsTheItemsTheReaderDecodes) {
  const std::string job = Job();
  const KxctlRun run = RunKxctl({"--json", "job", "inspect", job});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto items = JsonOf(run)["items"];
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.front()["kind"], 2);  // start of processing
  EXPECT_EQ(items.back()["kind"], 6);   // end of the job
  std::vector<std::vector<double>> lines;
  for (const auto& item : items)
    if (item["kind"] == 1025) lines.push_back(item["values"].get<std::vector<double>>());
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], (std::vector<double>{25, 5}));
  EXPECT_EQ(lines[5], (std::vector<double>{55, 25}));
  EXPECT_EQ(lines[11], (std::vector<double>{65, 5}));
  // The run time the machine model gives the job, in all and per layer.
  const auto bytes = platform::ReadWholeFile(job);
  ASSERT_TRUE(bytes.has_value());
  const auto model = machine::EstimateJob(Clear(*bytes));
  const auto estimate = JsonOf(run)["estimate"];
  EXPECT_GT(model.seconds, 0);
  EXPECT_DOUBLE_EQ(estimate["seconds"].get<double>(), model.seconds);
  EXPECT_EQ(estimate["lines"], 12);
  ASSERT_EQ(estimate["layers"].size(), model.layers.size());
  double sum = 0;
  for (const auto& layer : estimate["layers"]) sum += layer["seconds"].get<double>();
  EXPECT_NEAR(sum, model.seconds, 1e-9);

  const KxctlRun table = RunKxctl({"job", "inspect", job});
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("layer colour"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("estimated run time: "), std::string::npos) << table.out;
}

TEST_F(KxctlJobs, RenderDrawsOnePathPerLayerInItsColour) {
  const std::string job = Job();
  const std::string svg = temp_.File("job.svg");
  const KxctlRun run = RunKxctl({"--json", "job", "render", job, "-o", svg});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(JsonOf(run)["layers"], 3);
  EXPECT_EQ(JsonOf(run)["lines"], 12);
  std::string expected;
  // One line per layer, in the form the script prints: number, space, colour.
  for (const auto& l : kLayers) expected += std::to_string(l.number) + " " + l.svgColour + "\n";
  EXPECT_EQ(LayerPathsOf(svg), expected);
  const auto text = ReadBytes(svg);
  const std::string content(text.begin(), text.end());
  EXPECT_NE(content.find("class=\"moves\""), std::string::npos);
  EXPECT_NE(content.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(content.find("class=\"area\" x=\"0.000\" y=\"0.000\" width=\"100.000\" height=\"50.000\""),
            std::string::npos);
  EXPECT_NE(content.find(" mm</text>"), std::string::npos);
}

// Values read as the host gave them: powers to one decimal (20 % travels as 19.9963),
// colours in hex, lengths and speeds with their units.
TEST_F(KxctlJobs, InspectGivesValuesWithTheirUnits) {
  const std::string job = temp_.File("settings.u");
  ASSERT_EQ(KX_StrtWFile(job.c_str()), 0u);
  ASSERT_EQ(KX_wStrtProcess(), 0u);
  ASSERT_EQ(KX_wPListVel(1, 250), 0u);
  ASSERT_EQ(KX_wPListMaxP(1, 1, 20), 0u);
  ASSERT_EQ(KX_wPListColor(1, 0x00FF8000), 0u);
  ASSERT_EQ(KX_wMoveTo(12.5, 7.25), 0u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const KxctlRun run = RunKxctl({"--json", "job", "inspect", job});
  ASSERT_EQ(run.code, 0) << run.err;
  std::map<int, std::string> text;
  const auto items = JsonOf(run)["items"];
  for (const auto& item : items) text[item["kind"].get<int>()] = item["text"].get<std::string>();
  EXPECT_EQ(text[256], "layer 1, 250.000 mm/time unit");
  EXPECT_EQ(text[258], "layer 1, laser 1, 20.0 %");
  EXPECT_EQ(text[259], "layer 1, 0xFF8000");
  EXPECT_EQ(text[1024], "12.500 mm, 7.250 mm");
  const KxctlRun table = RunKxctl({"job", "inspect", job});
  EXPECT_NE(table.out.find("layer 1, laser 1, 20.0 %"), std::string::npos) << table.out;
}

// An array is drawn as it will be cut: every copy at its spacing, and the legend says so.
TEST_F(KxctlJobs, RenderDrawsEveryCopyOfAnArrayAndALegend) {
  const std::string job = temp_.File("array.u");
  ASSERT_EQ(KX_StrtWFile(job.c_str()), 0u);
  ASSERT_EQ(KX_wStrtProcess(), 0u);
  ASSERT_EQ(KX_wArrayStrt(0), 0u);
  ASSERT_EQ(KX_wArrayRepeat(3, 2, 50, 35), 0u);
  ASSERT_EQ(KX_wSetLayerNum(0), 0u);
  ASSERT_EQ(KX_wMoveTo(5, 5), 0u);
  ASSERT_EQ(KX_wLineTo(45, 5), 0u);
  ASSERT_EQ(KX_wArrayEnd(), 0u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  const std::string svg = temp_.File("array.svg");
  const KxctlRun run = RunKxctl({"--json", "job", "render", job, "-o", svg});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(JsonOf(run)["lines"], 6);
  const auto bytes = ReadBytes(svg);
  const std::string content(bytes.begin(), bytes.end());
  // The last copy: two spacings across, one down.
  EXPECT_NE(content.find("M105.000 40.000L145.000 40.000"), std::string::npos) << content;
  EXPECT_NE(content.find(">layer 0</text>"), std::string::npos);
  EXPECT_NE(content.find(">moves (laser off)</text>"), std::string::npos);
  EXPECT_NE(content.find(">1 array drawn as cut: 6 copies</text>"), std::string::npos);
  EXPECT_EQ(LayerPathsOf(svg).rfind("0 ", 0), 0u) << "not XML, or no layer path";
}

TEST_F(KxctlJobs, ConvertAndMatlayerRewriteJobFiles) {
  const std::string job = Job();
  const std::string converted = temp_.File("converted.u");
  const KxctlRun convert = RunKxctl({"job", "convert", job, "-o", converted});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(KX_IsValidUFile(converted.c_str()), 0);

  const auto before = ReadBytes(job);
  const KxctlRun mat = RunKxctl({"job", "matlayer", job, "9"});
  ASSERT_EQ(mat.code, 0) << mat.err;
  // It is enough here that the command changed the file and left it valid.
  EXPECT_NE(ReadBytes(job), before);
  EXPECT_EQ(KX_IsValidUFile(job.c_str()), 0);

  const std::string notJob = temp_.File("not-a-job.u");
  { std::FILE* f = std::fopen(notJob.c_str(), "wb"); std::fputs("hello", f); std::fclose(f); }
  const KxctlRun refused = RunKxctl({"job", "matlayer", notJob, "3"});
  // The arguments are in order and the file is at fault, so the code is 1 and not 2.
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("KX_UFile_ModifyMatLayer failed with status 2: not a job file"), std::string::npos)
      << refused.err;
}

TEST_F(KxctlJobs, SendStoresTheFileAsANamedDocumentAndPullReadsItBack) {
  StartSimOnly();
  const std::string job = Job();
  const KxctlRun send = Run({"--json", "job", "send", job, "--name", "SQUARES"});
  ASSERT_EQ(send.code, 0) << send.err;
  EXPECT_EQ(JsonOf(send)["documents"], 1);
  EXPECT_EQ(JsonOf(send)["verified"], true);
  EXPECT_EQ(JsonOf(send)["attempts"], 1);
  const auto docs = Sim().Family<sim::DocumentStore>().Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].name, "SQUARES");
  EXPECT_EQ(docs[0].job, Clear(ReadBytes(job)));

  const KxctlRun list = Run({"--json", "docs", "list"});
  ASSERT_EQ(list.code, 0) << list.err;
  const auto catalogue = JsonOf(list);
  EXPECT_EQ(catalogue["count"], 1);
  EXPECT_EQ(catalogue["documents"][0]["name"], "SQUARES");
  EXPECT_EQ(catalogue["documents"][0]["index"], 1);

  const std::string pulled = temp_.File("pulled.u");
  const KxctlRun pull = Run({"docs", "pull", "1", "-o", pulled});
  ASSERT_EQ(pull.code, 0) << pull.err;
  EXPECT_EQ(ReadBytes(pulled), ReadBytes(job));
}

TEST_F(KxctlJobs, EveryCatalogueDialectGivesTheDocumentBack) {
  const std::string job = Job();
  for (const char* model : {"M1", "M4", "M6", "M8", "M9"}) {
    sim::SimOptions options;
    options.model = model;
    // A new simulator for each model starts with no documents, so the one sent below is found at
    // index 1.
    StartSimOnly(options);
    ASSERT_EQ(Run({"--model", model, "job", "send", job, "--name", "DIALECT"}).code, 0) << model;
    const KxctlRun list = Run({"--model", model, "--json", "docs", "list"});
    ASSERT_EQ(list.code, 0) << model << ": " << list.err;
    EXPECT_EQ(JsonOf(list)["documents"][0]["name"], "DIALECT") << model;
    // The model is part of the file name, so a file pulled in an earlier round cannot stand in for
    // a failed one.
    const std::string pulled = temp_.File(std::string("pulled-") + model + ".u");
    const KxctlRun pull = Run({"--model", model, "docs", "pull", "1", "-o", pulled});
    ASSERT_EQ(pull.code, 0) << model << ": " << pull.err;
    EXPECT_EQ(ReadBytes(pulled), ReadBytes(job)) << model;
  }
}

TEST_F(KxctlJobs, ALongJobGoesDownInFramesCutAtCommands) {
  const std::string job = temp_.File("long.u");
  ASSERT_EQ(KX_StrtWFile(job.c_str()), 0u);
  ASSERT_EQ(KX_wStrtProcess(), 0u);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(KX_wLineTo(i % 2 ? 0 : 300, i * 0.5), 0u);
  ASSERT_EQ(KX_wSetFileEnd(), 0u);
  ASSERT_GT(ReadBytes(job).size(), 5000u);
  // Sent once as the composer batches it, or proved in frames as long as a datagram allows.
  const struct {
    std::vector<std::string> flags;
    std::size_t frameLimit;
    int minFrames;
  } modes[] = {{{"--no-verify"}, 1000, 4}, {{}, 1998, 3}};
  for (const auto& mode : modes) {
    StartSimOnly();
    std::vector<std::string> args = {"--json", "job", "send", job, "--name", "LONG"};
    args.insert(args.end(), mode.flags.begin(), mode.flags.end());
    const KxctlRun send = Run(args);
    ASSERT_EQ(send.code, 0) << send.err;
    EXPECT_GE(JsonOf(send)["frames"].get<int>(), mode.minFrames);
    for (const auto& frame : Sim().Frames()) {
      EXPECT_LE(frame.clear.size(), mode.frameLimit);
      ASSERT_FALSE(frame.clear.empty());
      EXPECT_GE(frame.clear.front(), 0x80) << "a frame starts inside a command";
    }
    const auto docs = Sim().Family<sim::DocumentStore>().Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].job, Clear(ReadBytes(job)));

    const std::string pulled = temp_.File("pulled.u");
    ASSERT_EQ(Run({"docs", "pull", "1", "-o", pulled}).code, 0);
    EXPECT_EQ(ReadBytes(pulled), ReadBytes(job)) << "a document of several pages comes back whole";
  }
}

TEST_F(KxctlJobs, ACopyThatDiffersIsNeverCalledGood) {
  StartSimOnly();
  const std::string job = Job();
  // Every datagram reaches the controller twice: each copy holds every frame twice.
  Sim().ArmWeather(true, sim::Fate::kDuplicate, 1 << 20);

  const KxctlRun verified = Run({"job", "send", job, "--name", "TWICE", "--attempts", "2"});
  EXPECT_EQ(verified.code, 1);
  // Each request is answered twice too, so on a busy machine a second answer can spoil
  // every try of a read-back: the download then ends as a failed link (1), honestly, and
  // may leave the copy it could not prove. Otherwise every copy is found to differ and
  // deleted (5). It is never called good.
  const bool differed =
      verified.err.find("KX_DownloadJobFile failed with status 5: the stored copy differed") != std::string::npos;
  const bool linkFailed = verified.err.find("KX_DownloadJobFile failed with status 1:") != std::string::npos;
  EXPECT_TRUE(differed || linkFailed) << verified.err;
  if (differed) {
    EXPECT_TRUE(Sim().Family<sim::DocumentStore>().Documents().empty()) << "a copy that differed was left";
  }
}

TEST_F(KxctlJobs, ADownloadShowsItsProgressOnATerminalOnly) {
  StartSimOnly();
  const std::string job = Job();
  auto args = Connect();
  for (const char* a : {"job", "send", job.c_str(), "--name", "BAR"}) args.push_back(a);
  const KxctlRun terminal = RunKxctlOnTerminal(args);
  ASSERT_EQ(terminal.code, 0) << terminal.err;
  EXPECT_NE(terminal.err.find("sending BAR ["), std::string::npos) << terminal.err;
  EXPECT_NE(terminal.err.find("100%"), std::string::npos) << terminal.err;
  EXPECT_EQ(terminal.out.find('['), std::string::npos) << "the bar stays off standard output: " << terminal.out;

  // The same arguments with standard error going to a pipe: the bar must vanish entirely, so that
  // scripts can take output there as a sign of trouble.
  const KxctlRun piped = RunKxctl(args);
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_TRUE(piped.err.empty()) << piped.err;
}

TEST_F(KxctlJobs, SelectShowAndDeleteActOnTheCatalogue) {
  StartSimOnly();
  auto& store = Sim().Family<sim::DocumentStore>();
  for (const char* name : {"FIRST", "SECOND", "THIRD"}) {
    sim::StoredDocument doc;
    doc.name = name;
    doc.job = {0xD8, 0x00, 0xD7};
    store.Add(doc);
  }
  const KxctlRun select = Run({"--json", "docs", "select", "2"});
  ASSERT_EQ(select.code, 0) << select.err;
  EXPECT_EQ(store.Selected(), std::optional<std::uint16_t>(2));
  EXPECT_EQ(JsonOf(select)["selected"], 2);

  const KxctlRun byName = Run({"docs", "select", "--name", "THIRD"});
  ASSERT_EQ(byName.code, 0) << byName.err;
  EXPECT_EQ(store.Selected(), std::optional<std::uint16_t>(3));

  const KxctlRun show = Run({"--json", "docs", "show", "3"});
  ASSERT_EQ(show.code, 0) << show.err;
  EXPECT_EQ(JsonOf(show)["name"], "THIRD");

  const KxctlRun del = Run({"--json", "docs", "delete", "1"});
  ASSERT_EQ(del.code, 0) << del.err;
  EXPECT_EQ(JsonOf(del)["count"], 2);
  const auto docs = store.Documents();
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].name, "SECOND");

}

// A document the controller does not hold is a failure (1) for every docs command, and
// nothing is deleted or selected; an index no catalogue has is a usage error (2).
TEST_F(KxctlJobs, ADocumentThatIsNotThereFailsAlikeForEveryCommand) {
  StartSimOnly();
  auto& store = Sim().Family<sim::DocumentStore>();
  sim::StoredDocument doc;
  doc.name = "ONLY";
  doc.job = {0xD8, 0x00, 0xD7};
  store.Add(doc);
  TempDir temp;
  const std::vector<std::vector<std::string>> commands = {
      {"docs", "show", "7"}, {"docs", "select", "7"}, {"docs", "delete", "7"}, {"docs", "pull", "7", "-o", temp.File("x.u")}};
  for (const auto& args : commands) {
    const KxctlRun run = Run(args);
    EXPECT_EQ(run.code, 1) << args[1] << ": " << run.err;
    EXPECT_EQ(run.err, "kxctl: there is no document 7 (the controller holds 1)\n") << args[1];
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(store.Documents().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(temp.File("x.u")));
  EXPECT_EQ(Run({"docs", "show", "1200"}).code, 2);
}

}  // namespace
}  // namespace kx::test
