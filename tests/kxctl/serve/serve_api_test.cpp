// kxctl serve's JSON API against a simulator: each endpoint's answer, what reached the
// controller, and the error forms.
#include <fstream>
#include <iterator>

#include "handlers/control_family.h"
#include "handlers/document_store.h"
#include "kxctl_run.h"
#include "serve/serve_process.h"

namespace kx::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Binary mode keeps the bytes as they are on disk, which the upload test needs when it compares a
// pulled file with its source. A file that cannot be opened gives an empty string and no error, so
// a caller that depends on the content must check for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Neither failure stops the test: a missing answer is reported and becomes null, and a body that
// is not JSON is reported and comes back as the discarded value, because the third argument tells
// the parser not to throw. The HTTP status is not looked at, so error bodies can be read through
// here as well.
json Parse(const httplib::Result& result) {
  if (!result) {
    ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
    return nullptr;
  }
  auto parsed = json::parse(result->body, nullptr, false);
  if (parsed.is_discarded()) ADD_FAILURE() << "not JSON: " << result->body;
  return parsed;
}

// Puts two links on one simulator: the one this process opens in StartSim, and the one held by the
// kxctl serve child. Tests act through the HTTP helpers, then check the simulator directly or
// repeat the action with a library call and compare the recorded commands.
class ServeApi : public SimSession {
 protected:
  // The server goes before its simulator, or its last poll waits out a reply timeout.
  void TearDown() override {
    server_.reset();
    SimSession::TearDown();
  }
  // The simulator, and kxctl serve in front of it.
  void Serve(const std::vector<std::string>& serveArgs = {}) {
    ASSERT_EQ(StartSim(), 0u);  // this process's own link, for the expected bytes
    server_ = std::make_unique<ServeProcess>(std::vector<std::string>{"--host", Address(), "--local-port", "0"},
                                             Listen(serveArgs));
    ASSERT_TRUE(server_->Started());
  }
  static std::vector<std::string> Listen(std::vector<std::string> args) {
    // Port 0 lets the system pick a free port, and ServeProcess reads the real one from the
    // server's first line. The pair goes in front, so the options a test passes follow it.
    args.insert(args.begin(), {"--listen", "127.0.0.1:0"});
    return args;
  }
  // The origin of the server's own page. The POST and DELETE requests in these tests carry it, as
  // the page's own requests would.
  httplib::Headers Same() const { return {{"Origin", server_->Origin()}}; }
  // Dumping a json value can only give well-formed text, so tests that need a broken body go to
  // the client directly. The default is an empty object, not an empty body.
  httplib::Result Post(const std::string& path, const json& body = json::object()) {
    auto client = server_->Client();
    return client.Post(path.c_str(), Same(), body.dump(), "application/json");
  }
  httplib::Result Get(const std::string& path) {
    auto client = server_->Client();
    return client.Get(path.c_str());
  }
  // The file part is named part.u whatever the document is called, which lets a test tell the
  // uploaded file's name from the document's name. An empty name leaves the name part out
  // altogether.
  httplib::Result Upload(const std::string& content, const std::string& name) {
    auto client = server_->Client();
    httplib::MultipartFormDataItems items = {{"file", content, "part.u", "application/octet-stream"}};
    if (!name.empty()) items.push_back({"name", name, "", ""});
    return client.Post("/api/controllers/1/jobs", Same(), items);
  }
  std::unique_ptr<ServeProcess> server_;
  TempDir temp_;
};

TEST_F(ServeApi, ControllersShowTheBoardAndFollowItsRegisters) {
  Serve();
  json list = Parse(Get("/api/controllers"));
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], 1);
  EXPECT_EQ(list[0]["address"], Address());
  EXPECT_EQ(list[0]["model"], "M3");
  EXPECT_EQ(list[0]["board_id"], "0x2F31");
  EXPECT_EQ(list[0]["connected"], true);
  EXPECT_EQ(list[0]["moving"], false);

  // The API answers in millimetres: 125500 / 1000 = 125.5, a value a double holds exactly, so
  // comparing with == works.
  Sim().SetRegister(0x221, 125500);  // axis 1, micrometres
  Sim().SetRegister(0x200, 1);       // moving
  // The server learns of register changes by polling, so the new values appear some time after
  // they are set and have to be waited for.
  EXPECT_TRUE(Eventually(
      [&] {
        // The value is const, so indexing past the end of the array would be undefined; the size
        // is therefore tested before element 0 is read.
        const json c = Parse(Get("/api/controllers/1"));
        return c["position"].size() == 8 && c["position"][0] == 125.5 && c["moving"] == true;
      },
      2s));
  const json one = Parse(Get("/api/controllers/1"));
  EXPECT_EQ(one["position"][0], 125.5);
  EXPECT_EQ(one["warning"], "0x00000000");

  // An unknown number, an id that is not a number and a path below an unknown controller all
  // answer 404, with a JSON error in the body.
  for (const char* path : {"/api/controllers/2", "/api/controllers/x", "/api/controllers/2/documents"}) {
    const auto result = Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404) << path;
    EXPECT_TRUE(Parse(result).contains("error")) << path;
  }
  const auto stopOther = Post("/api/controllers/7/stop");
  ASSERT_TRUE(stopOther);
  EXPECT_EQ(stopOther->status, 404);
}

TEST_F(ServeApi, TheEventStreamPushesEveryControllerSeveralTimesASecond) {
  Serve();
  const std::string received = ReadEventStream(*server_, 1500ms);
  std::size_t events = 0;
  // The step of 6 is the length of "data: ", so the next search starts behind the marker just
  // handled.
  for (std::size_t at = 0; (at = received.find("data: ", at)) != std::string::npos; at += 6) {
    // A blank line ends an event. The last one may have been cut off when the reading time ran
    // out, so an event without its end is dropped and not parsed.
    const auto end = received.find("\n\n", at);
    if (end == std::string::npos) break;
    const json event = json::parse(received.substr(at + 6, end - at - 6), nullptr, false);
    ASSERT_FALSE(event.is_discarded()) << received.substr(at, end - at);
    ASSERT_EQ(event["controllers"].size(), 1u);
    EXPECT_EQ(event["controllers"][0]["id"], 1);
    ++events;
  }
  // Ten a second nominally; five a second is what the page needs.
  EXPECT_GE(events, 8u) << received;
}

// One request and its reference. The path is only the last segment, below /api/controllers/1/.
struct ActionCase {
  std::string path;
  json body;
  std::function<std::uint32_t()> same;  // the library call the request stands for
};

// No expected bytes are written down here. Each request is posted, the command the simulator
// recorded is kept, and then the matching library call is made over this process's own link; the
// two recorded commands must be equal.
TEST_F(ServeApi, ActionsSendWhatTheirFunctionSends) {
  Serve();
  // An axis may be given by name or by number: "x" stands for 1, "z" for 3, and 6 is passed as it
  // is. A distance goes with a last argument of 2, a position with 0, so mixing up the two kinds
  // of move would change the bytes compared.
  const ActionCase cases[] = {
      {"stop", json::object(), [] { return KX_StopProcess(); }},
      {"pause", json::object(), [] { return KX_PauseProcess(); }},
      {"resume", json::object(), [] { return KX_RestoreProcess(); }},
      {"jog", {{"axis", "x"}, {"distance", 12.5}}, [] { return KX_AxisMoveEx(1, 12.5, 2); }},
      {"jog", {{"axis", 6}, {"position", -3.25}}, [] { return KX_AxisMoveEx(6, -3.25, 0); }},
      {"jog", {{"axis", "z"}, {"distance", -0.1}}, [] { return KX_AxisMoveEx(3, -0.1, 2); }},
      {"home", json::object(), [] { return KX_HomeXY(); }},
      {"home", {{"axis", "z"}}, [] { return KX_HomeZ(); }},
      {"home", {{"axis", "focus"}}, [] { return KX_FocusZ(); }},
  };
  auto& family = Sim().Family<sim::ControlFamily>();
  for (const auto& c : cases) {
    const auto before = family.Commands().size();
    const auto result = Post("/api/controllers/1/" + c.path, c.body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << c.path << " " << result->body;
    // Taken before the reference call adds a command of its own, so that sent ends with the
    // server's command and expected with the library's.
    const auto sent = family.Commands();
    // Exactly one more command: none would leave back() pointing at the previous case, and two
    // would hide an extra command sent to the machine.
    ASSERT_EQ(sent.size(), before + 1) << c.path;
    ASSERT_EQ(c.same(), 0u);
    const auto expected = family.Commands();
    EXPECT_EQ(sent.back(), expected.back()) << c.path << " " << c.body.dump();
  }
}

TEST_F(ServeApi, MalformedActionsAreRefusedWithNothingSent) {
  Serve();
  // Bodies are raw text because one of them is cut off in the middle and could not come from a
  // json value. The others are valid JSON with an unknown axis, neither or both of distance and
  // position, a wrong type, a distance far too large, an array in place of an object, or a missing
  // or zero index.
  const std::pair<std::string, std::string> cases[] = {
      {"jog", R"({"axis":"q","distance":1})"},
      {"jog", R"({"axis":7,"distance":1})"},
      {"jog", R"({"axis":"x"})"},
      {"jog", R"({"axis":"x","distance":1,"position":2})"},
      {"jog", R"({"axis":"x","distance":"far"})"},
      {"jog", R"({"axis":"x","distance":1e9})"},
      {"jog", R"({"axis":"x","distance":)"},
      {"jog", R"([1,2])"},
      {"home", R"({"axis":"w"})"},
      {"start", R"({})"},
      {"start", R"({"index":0})"},
      {"frame", R"({"job":"one"})"},
  };
  auto& family = Sim().Family<sim::ControlFamily>();
  const auto before = family.Commands().size();
  for (const auto& [path, body] : cases) {
    auto client = server_->Client();
    const auto result = client.Post(("/api/controllers/1/" + path).c_str(), Same(), body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400) << path << " " << body << " " << result->body;
    EXPECT_TRUE(Parse(result)["error"].is_string()) << body;
  }
  // One count after the loop covers all the cases: a command sent by any of them would raise it.
  EXPECT_EQ(family.Commands().size(), before);
  // Well formed, but naming a job that does not exist, so the answer is 404 and not 400.
  const auto noJob = Post("/api/controllers/1/frame", {{"job", 99}});
  ASSERT_TRUE(noJob);
  EXPECT_EQ(noJob->status, 404);
}

TEST_F(ServeApi, AnUploadedJobIsSentPreviewedListedAndPulledBack) {
  Serve();
  const std::string content = ReadFile(DemoJobFile(temp_));
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(Parse(Get("/api/controllers/1/documents"))["count"], 0);

  const auto sent = Upload(content, "PART1");
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 201) << sent->body;
  const json answer = Parse(sent);
  EXPECT_EQ(answer["document"], "PART1");
  EXPECT_GE(answer["frames"].get<int>(), 1);
  EXPECT_GE(answer["job"]["lines"].get<int>(), 1);
  // The server's own id for the job. The catalogue entry must carry the same id, which ties a
  // document on the controller to the job it came from.
  const int job = answer["job"]["id"];

  // Looks into the simulator's store itself, so the upload is proved by what arrived and not only
  // by the server's answer.
  const auto documents = Sim().Family<sim::DocumentStore>().Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].name, "PART1");

  const json list = Parse(Get("/api/controllers/1/documents"));
  ASSERT_EQ(list["count"], 1);
  EXPECT_EQ(list["documents"][0]["name"], "PART1");
  EXPECT_EQ(list["documents"][0]["job_id"], job);

  const auto preview = Get("/api/jobs/" + std::to_string(job) + "/preview");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->status, 200);
  EXPECT_EQ(preview->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_NE(preview->body.find("class=\"layer\""), std::string::npos);
  EXPECT_NE(preview->body.find("class=\"moves\""), std::string::npos);
  // The document's place in the catalogue and the job id must lead to the same drawing.
  const auto docPreview = Get("/api/controllers/1/documents/1/preview");
  ASSERT_TRUE(docPreview);
  EXPECT_EQ(docPreview->body, preview->body);

  const auto pulled = Get("/api/controllers/1/documents/1/file");
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->status, 200);
  // The whole round trip, upload, download to the controller and pull back, must leave each byte
  // unchanged.
  EXPECT_EQ(pulled->body, content);
  EXPECT_EQ(pulled->get_header_value("Content-Disposition"), "attachment; filename=\"PART1.u\"");

  const json jobs = Parse(Get("/api/jobs"));
  ASSERT_EQ(jobs.size(), 1u);
  // The job list keeps the name of the uploaded file, while the pulled file above is named after
  // the document.
  EXPECT_EQ(jobs[0]["file_name"], "part.u");
}

TEST_F(ServeApi, ADocumentPulledForItsPreviewIsDrawnFromTheController) {
  Serve();
  // A document the server never saw: downloaded by this process's own link.
  const std::string path = DemoJobFile(temp_);
  // Sent with kxctl job send and not through the server, so no upload has given the server a job
  // for this document.
  const KxctlRun send = RunKxctl({"--host", Address(), "--local-port", "0", "job", "send", path, "--name", "OTHER"});
  ASSERT_EQ(send.code, 0) << send.err;
  const auto preview = Get("/api/controllers/1/documents/1/preview");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->status, 200) << preview->body;
  EXPECT_NE(preview->body.find("class=\"layer\""), std::string::npos);
  // Asking for the preview made the server pull the document and keep it as a job. It is the first
  // job, so its id is 1.
  EXPECT_EQ(Parse(Get("/api/controllers/1/documents"))["documents"][0]["job_id"], 1);
}

TEST_F(ServeApi, UploadsThatCannotBeSentAreRefused) {
  // 0.02 x 1024 KiB is about 20.5 KiB. The demo job has to fit below that, or its two bad-name
  // cases would answer 413 instead of 400; the 40 KiB body is well above it.
  Serve({"--upload-limit", "0.02"});  // about 20 KiB
  const std::string content = ReadFile(DemoJobFile(temp_));
  // Each reason has its own status: 422 for content that is no job file, 400 for a name of 33
  // characters or one with a tab in it, 413 for a body over the limit.
  struct Case {
    std::string content, name;
    int status;
  } cases[] = {
      {"not a job file at all", "BAD", 422},
      {content, std::string(33, 'N'), 400},
      {content, "TAB\tNAME", 400},
      {std::string(40 * 1024, 'x'), "BIG", 413},
  };
  for (const auto& c : cases) {
    const auto result = Upload(c.content, c.name);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name << " " << result->body;
    EXPECT_TRUE(Parse(result)["error"].is_string()) << c.name;
  }
  const json notJob = Parse(Upload("not a job file at all", "BAD"));
  EXPECT_EQ(notJob["function"], "KX_IsValidUFile");
  EXPECT_EQ(notJob["status"], 1);
  EXPECT_EQ(notJob["meaning"], KX_StatusText("KX_IsValidUFile", 1));
  auto client = server_->Client();
  // The same good content, but as a plain body and not as a multipart form.
  const auto notMultipart = client.Post("/api/controllers/1/jobs", Same(), content, "application/octet-stream");
  ASSERT_TRUE(notMultipart);
  EXPECT_EQ(notMultipart->status, 400);
  // Checked after all the refusals: nothing may have reached the controller, and the server must
  // not have kept a job for any of them.
  EXPECT_TRUE(Sim().Family<sim::DocumentStore>().Documents().empty());
  EXPECT_EQ(Parse(Get("/api/jobs")).size(), 0u);
}

TEST_F(ServeApi, TheCatalogueIsSelectedStartedAndDeleted) {
  Serve();
  const std::string content = ReadFile(DemoJobFile(temp_));
  // The order of the uploads sets the indexes used below: ONE is document 1 and TWO is document 2.
  ASSERT_EQ(Upload(content, "ONE")->status, 201);
  ASSERT_EQ(Upload(content, "TWO")->status, 201);

  const auto select = Post("/api/controllers/1/documents/2/select");
  ASSERT_TRUE(select);
  EXPECT_EQ(select->status, 200) << select->body;
  EXPECT_EQ(Sim().Family<sim::DocumentStore>().Selected(), 2);
  EXPECT_EQ(Parse(Get("/api/controllers/1/documents"))["selected"], 2);

  // Document 2 is selected at this point, so a start that ignored its index would run TWO and fail
  // the check on the document's name.
  const auto start = Post("/api/controllers/1/start", {{"index", 1}});
  ASSERT_TRUE(start);
  EXPECT_EQ(start->status, 200) << start->body;
  // Read once, without waiting: the state must show the run as soon as start has answered. The end
  // of the run, further down, is allowed up to two seconds.
  const json running = Parse(Get("/api/controllers/1"));
  EXPECT_EQ(running["running"], true);
  EXPECT_EQ(running["job"]["document"], "ONE");
  EXPECT_TRUE(running["job"]["progress"].is_number());
  ASSERT_EQ(Post("/api/controllers/1/stop")->status, 200);
  EXPECT_TRUE(Eventually([&] { return Parse(Get("/api/controllers/1"))["running"] == false; }, 2s));

  for (const char* path : {"/api/controllers/1/documents/9/select", "/api/controllers/1/documents/0/select",
                           "/api/controllers/1/documents/abc/select"}) {
    const auto result = Post(path);
    ASSERT_TRUE(result);
    // 9 is a valid index with no document behind it, so 404; 0 and abc are not indexes at all, so
    // 400.
    EXPECT_EQ(result->status, std::string(path).find("/9/") != std::string::npos ? 404 : 400) << path;
  }
  EXPECT_EQ(Get("/api/controllers/1/documents/9/file")->status, 404);

  auto client = server_->Client();
  const auto deleted = client.Delete("/api/controllers/1/documents/1", Same());
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 200) << deleted->body;
  // Deleting document 1 must remove ONE and leave TWO, which also shows that the index was not
  // taken as counting from zero.
  const auto left = Sim().Family<sim::DocumentStore>().Documents();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "TWO");
  EXPECT_EQ(client.Delete("/api/controllers/1/documents/5", Same())->status, 404);
}

TEST_F(ServeApi, FramingMovesAroundTheJobsBoundingBox) {
  Serve();
  const auto sent = Upload(ReadFile(DemoJobFile(temp_)), "FRAME");
  ASSERT_EQ(sent->status, 201);
  const json job = Parse(sent)["job"];
  const auto& bounds = job["bounds_mm"];
  // The demo's 40 x 25 mm rectangle at (5, 5), cut 3 x 2 times 50 and 35 mm apart: the
  // box of what is cut, every copy of the array in it.
  EXPECT_EQ(bounds, json({5.0, 5.0, 145.0, 65.0}));
  auto& family = Sim().Family<sim::ControlFamily>();
  const auto before = family.Commands().size();
  const auto frame = Post("/api/controllers/1/frame", {{"job", job["id"]}});
  ASSERT_TRUE(frame);
  // 202, because the answer comes before the moves are finished; the wait below is for all five of
  // them.
  EXPECT_EQ(frame->status, 202) << frame->body;
  ASSERT_TRUE(Eventually([&] { return family.Commands().size() >= before + 5; }, 5s));
  const auto moves = family.Commands();
  const double x0 = bounds[0], y0 = bounds[1], x1 = bounds[2], y1 = bounds[3];
  // Five moves for four corners: the path returns to where it began and so closes the box.
  const std::pair<double, double> corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (std::size_t i = 0; i < 5; ++i) {
    // Makes the same absolute move over this process's own link. It is recorded after the server's
    // moves were read, so back() is the reference for this corner alone.
    ASSERT_EQ(KX_AxisMoveXY(corners[i].first, corners[i].second, 0), 0u);
    EXPECT_EQ(moves[before + i], family.Commands().back()) << "corner " << i;
  }
}

TEST_F(ServeApi, ParametersComeAsTheJsonBackup) {
  Serve();
  const json backup = Parse(Get("/api/controllers/1/parameters"));
  EXPECT_TRUE(backup["user"].is_object());
  EXPECT_TRUE(backup["vendor"].is_object());
  EXPECT_FALSE(backup["user"].empty());
  // With download=1 the answer also carries a file name, which contains the controller's id.
  const auto download = Get("/api/controllers/1/parameters?download=1");
  ASSERT_TRUE(download);
  EXPECT_EQ(download->get_header_value("Content-Disposition"), "attachment; filename=\"parameters-1.json\"");
}

TEST_F(ServeApi, AFailedCallNamesTheFunctionAndItsStatus) {
  Serve();
  sim::Faults faults;
  faults.refuse = -1;
  Sim().SetFaults(faults);
  const auto result = Post("/api/controllers/1/stop");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 502);
  const json error = Parse(result);
  EXPECT_EQ(error["function"], "KX_StopProcess");
  EXPECT_EQ(error["status"], 2);
  EXPECT_EQ(error["meaning"], KX_StatusText("KX_StopProcess", 2));

  // A download the controller does not take names the download function; a link that
  // failed is 502, a controller that declined (a full store) 409.
  const auto sent = Upload(ReadFile(DemoJobFile(temp_)), "REFUSED");
  ASSERT_TRUE(sent);
  const json refused = Parse(sent);
  EXPECT_EQ(refused["function"], "KX_DownloadJobFile");
  // A missing status reads as 0 here instead of throwing, so the checks below can report it
  // together with the body.
  const std::uint32_t status = refused.value("status", 0u);
  EXPECT_TRUE(status == KX_DOWNLOAD_LINK_FAILED || status == KX_DOWNLOAD_REFUSED) << sent->body;
  EXPECT_EQ(sent->status, status == KX_DOWNLOAD_REFUSED ? 409 : 502) << sent->body;
  EXPECT_EQ(refused["meaning"], KX_StatusText("KX_DownloadJobFile", status));
  // A failed download must not leave a transfer showing on the controller.
  EXPECT_EQ(Parse(Get("/api/controllers/1"))["transfer"], nullptr);
  // Back to the default faults, so that teardown does not run against a simulator that still
  // refuses.
  Sim().SetFaults({});
}

TEST_F(ServeApi, AControllerThatCannotBeOpenedIsShownAndRefusesActions) {
  StartSimOnly();
  // Refused at once, so that the link's open fails without waiting out its timeouts.
  sim::Faults faults;
  faults.refuse = -1;
  Sim().SetFaults(faults);
  ServeProcess server({"--host", Address(), "--local-port", "0"}, {"--listen", "127.0.0.1:0"});
  // The server must come up even though its only controller cannot be opened; the controller is
  // then listed with connected false and an error text.
  ASSERT_TRUE(server.Started());
  auto client = server.Client();
  const json list = Parse(client.Get("/api/controllers"));
  ASSERT_EQ(list.size(), 1u) << list.dump();
  EXPECT_EQ(list[0]["connected"], false);
  EXPECT_TRUE(list[0]["error"].is_string());
  const auto stop = client.Post("/api/controllers/1/stop", {{"Origin", server.Origin()}}, "", "application/json");
  ASSERT_TRUE(stop);
  // 503 for a controller that is not connected, as against 502 for a call that failed on an open
  // link and 404 for an unknown id.
  EXPECT_EQ(stop->status, 503);
  EXPECT_TRUE(Parse(stop)["error"].is_string());
}

TEST_F(ServeApi, EachControllerIsACardOfItsOwnAndActionsReachOnlyIt) {
  StartSimOnly();
  sim::Simulator second;
  ASSERT_TRUE(second.Start());
  // Ids follow the order of the --host options, so this simulator is controller 1 and the second
  // is controller 2.
  ServeProcess server({"--host", Address(), "--host", second.Address()}, {"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.Started());
  auto client = server.Client();
  // 0x10 above the axis 1 register 0x221 used earlier; 40000 micrometres are 40.0 mm, at index 1
  // of the position array.
  second.SetRegister(0x231, 40000);  // axis 2 of the second controller at 40 mm
  ASSERT_TRUE(Eventually(
      [&] {
        const json list = Parse(client.Get("/api/controllers"));
        return list.size() == 2 && list[0]["position"].size() == 8 && list[1]["position"].size() == 8 &&
               list[1]["position"][1] == 40.0;
      },
      2s));
  const json list = Parse(client.Get("/api/controllers"));
  EXPECT_EQ(list[0]["id"], 1);
  EXPECT_EQ(list[0]["address"], Address());
  EXPECT_EQ(list[0]["position"].at(1), 0.0);
  EXPECT_EQ(list[1]["id"], 2);
  EXPECT_EQ(list[1]["address"], second.Address());
  EXPECT_EQ(list[1]["connected"], true);

  auto& first = Sim().Family<sim::ControlFamily>();
  auto& other = second.Family<sim::ControlFamily>();
  const auto stop = client.Post("/api/controllers/2/stop", {{"Origin", server.Origin()}}, "", "application/json");
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 200);
  // An absolute count works because this test makes no library calls of its own, so the stop is
  // the only command either simulator can have seen.
  EXPECT_EQ(other.Commands().size(), 1u);
  EXPECT_TRUE(first.Commands().empty());

  const std::string content = ReadFile(DemoJobFile(temp_));
  httplib::MultipartFormDataItems items = {{"file", content, "part.u", ""}, {"name", "ON2", "", ""}};
  const auto sent = client.Post("/api/controllers/2/jobs", {{"Origin", server.Origin()}}, items);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 201) << sent->body;
  EXPECT_EQ(second.Family<sim::DocumentStore>().Documents().size(), 1u);
  EXPECT_TRUE(Sim().Family<sim::DocumentStore>().Documents().empty());
  // Stopped by hand, since second.Stop() comes next, before the destructors run, and the server
  // should be gone before a simulator it polls.
  server.StopAndOutput();
  second.Stop();
}

TEST_F(ServeApi, OnlyTheBuiltInFilesAreServed) {
  Serve();
  const auto page = Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("/app.js"), std::string::npos);
  EXPECT_EQ(Get("/style.css")->get_header_value("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(Get("/app.js")->status, 200);
  // Ways of leaving the served tree, plain, percent-encoded and with a doubled slash, and then
  // names that exist in no list of built-in files.
  for (const char* path : {"/etc/passwd", "/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
                           "/index.html/../../etc/passwd", "//etc/passwd", "/api/../../etc/passwd",
                           "/CMakeLists.txt", "/app.js.map", "/api/nothing"}) {
    const auto result = Get(path);
    ASSERT_TRUE(result) << path;
    // 400 where the HTTP library refuses the path itself.
    EXPECT_TRUE(result->status == 404 || result->status == 400) << path << ": " << result->status;
    // The password file has a line starting with "root:", so its content would be noticed whatever
    // the status says.
    EXPECT_EQ(result->body.find("root:"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace kx::test
