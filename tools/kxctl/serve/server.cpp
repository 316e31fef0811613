/*
 * Answers the web page and its JSON API, turning each HTTP request into calls on one controller,
 * the job store or the built-in assets. Bind must come before Url and Run, because it settles the
 * port, creates the access check and registers the routes. Each request passes the access check
 * first; a handler that needs the hardware then goes through Controller::Use, which holds the link
 * for as short a time as the work allows. Event streams only copy snapshots, so they never touch a
 * link. They keep a worker each until the client leaves or Shutdown sets stopping_.
 */
#include "serve/server.h"

#include <httplib.h>

#include <charconv>
#include <cmath>
#include <thread>

#include "documents.h"
#include "failure.h"
#include "job_bytes.h"
#include "kxlib.h"
#include "parameters.h"
#include "serve/actions.h"
#include "serve/api_error.h"
#include "serve/assets.h"
#include "serve/send_job.h"

namespace kxctl::serve {

namespace {

using Clock = std::chrono::steady_clock;

void SendJson(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Runs a handler's body, answering whatever it throws as the JSON error it stands for.
template <typename Body>
void Answer(httplib::Response& res, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Json error;
    const int status = ErrorResponse(e, error);
    SendJson(res, error, status);
  }
}

// An empty body counts as an empty object, so a handler's defaults apply: homing without a body
// homes "xy". Text that does not parse throws, which is why this is called inside Answer.
Json BodyOf(const httplib::Request& req) {
  if (req.body.empty()) return Json::object();
  Json body = Json::parse(req.body);
  if (!body.is_object()) throw ApiError(400, "the request body must be a JSON object");
  return body;
}

// The whole text must be a number within the inclusive bounds. "12a" leaves characters over, an
// empty text holds no digits and "99999999999" overflows; all three get the same 400. Callers rely
// on the upper bound when they narrow the result to 16 bits.
int Number(const std::string& text, int low, int high, const char* what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw ApiError(400, std::string(what) + " must be " + std::to_string(low) + ".." + std::to_string(high));
  return value;
}

// The name a download carries: printable ASCII the document catalogue can show.
std::string DocumentName(const std::string& name) {
  if (name.empty() || name.size() > 32) throw ApiError(400, "a document name is 1 to 32 characters");
  // Read as unsigned, a byte of 0x80 or more is plainly above 0x7E and refused, whatever the sign
  // of char. A space, 0x20, is allowed.
  for (unsigned char c : name)
    if (c < 0x20 || c > 0x7E) throw ApiError(400, "a document name is printable ASCII");
  return name;
}

// A name for Content-Disposition that cannot break out of its quotes.
std::string FileNamePart(const std::string& name) {
  // "My job.1" becomes "My_job_1". The cast matters because isalnum is undefined for negative
  // values, which bytes above 0x7F can be.
  std::string safe;
  for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return safe.empty() ? "document" : safe;
}

// The name the upload's file carries, without any folder part, for display.
std::string BaseName(const std::string& name) {
  // Both kinds of slash count, since the client may run on another system: "C:\jobs\a.u" gives
  // "a.u".
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Reads the catalogue over the link, so it must be called inside Controller::Use. Some handlers
// call it only for its 404, to refuse an index that holds no document.
Json DocumentAt(std::uint16_t index) {
  const Json list = ListDocuments();
  for (const auto& d : list["documents"])
    if (d["index"] == index) return d;
  throw ApiError(404, "no document " + std::to_string(index) + " on the controller");
}

// Copies what the access check looks at out of the library's request. An absent header stays empty
// as an optional, so the check can tell it from one sent with no value.
Request AccessRequest(const httplib::Request& req) {
  Request r;
  r.method = req.method;
  r.path = req.path;
  r.host = req.get_header_value("Host");
  auto optional = [&req](const char* name) -> std::optional<std::string> {
    if (!req.has_header(name)) return std::nullopt;
    return req.get_header_value(name);
  };
  r.origin = optional("Origin");
  r.fetchSite = optional("Sec-Fetch-Site");
  r.authorization = optional("Authorization");
  r.cookie = optional("Cookie");
  if (req.has_param("token")) r.tokenParameter = req.get_param_value("token");
  return r;
}

}  // namespace

// A random token is made only when none was given and the address is not a loopback one. On
// loopback without a given token it stays empty.
Server::Server(ServerOptions options, std::vector<std::unique_ptr<Controller>> controllers)
    : options_(std::move(options)), controllers_(std::move(controllers)), http_(std::make_unique<httplib::Server>()) {
  if (options_.token.empty() && !Access::IsLoopback(options_.host)) options_.token = Access::NewToken();
}

// Requests are told to end before the controllers they use are stopped.
Server::~Server() {
  Shutdown();
  for (auto& c : controllers_) c->Stop();
}

// Port 0 lets the system choose, and port_ then holds the port really bound. The access check is
// built from that port, so it cannot be made earlier, and the routes come last because their first
// handler uses it. Nothing is answered until Run.
void Server::Bind() {
  if (options_.port == 0) {
    const int port = http_->bind_to_any_port(options_.host);
    if (port <= 0) throw ToolFailure("cannot listen on " + options_.host);
    port_ = static_cast<std::uint16_t>(port);
  } else {
    if (!http_->bind_to_port(options_.host, options_.port))
      throw ToolFailure("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    port_ = options_.port;
  }
  access_ = std::make_unique<Access>(options_.host, port_, options_.token);
  Routes();
}

std::string Server::Url() const {
  const std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  std::string url = "http://" + host + ":" + std::to_string(port_) + "/";
  if (access_->TokenRequired()) url += "?token=" + options_.token;
  return url;
}

void Server::Run() { http_->listen_after_bind(); }

// The flag is set first so that open streams finish at their next turn and free their workers. It
// may be called from another thread while Run blocks, and again by the destructor.
void Server::Shutdown() {
  stopping_ = true;
  http_->stop();
}

// The text comes straight from the URL. A malformed id such as "1x" and a number no controller has
// both end in the same 404.
Controller& Server::ControllerById(const std::string& text) const {
  int id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error == std::errc() && end == text.data() + text.size())
    for (const auto& c : controllers_)
      if (c->Id() == id) return *c;
  throw ApiError(404, "no controller " + text);
}

// Each controller is locked on its own in turn, so one entry is consistent in itself but the
// entries may be moments apart.
Json Server::AllSnapshots() const {
  Json all = Json::array();
  for (const auto& c : controllers_) all.push_back(c->Snapshot());
  return all;
}

// Registration order matters: the library takes the first pattern that matches, so the two
// catch-all routes must stay last. In the patterns, [^/]+ keeps an id within one path segment.
void Server::Routes() {
  // Every stream holds a worker for as long as it is open: room for all of them and for
  // the requests that come meanwhile.
  const std::size_t workers = options_.maxStreams + 16;
  http_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  // A larger body never reaches a handler; the library raises 413 and the error handler below
  // words it.
  http_->set_payload_max_length(options_.uploadLimit);
  http_->set_default_headers({{"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Content-Security-Policy",
                               "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; form-action 'self'"}});

  // Runs ahead of every route, the page's assets included. A verdict of 0 lets the request
  // through, and Handled ends it here so that no route sees it.
  http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const Verdict verdict = access_->Check(AccessRequest(req));
    if (verdict.http != 0) {
      SendJson(res, ErrorBody(verdict.reason), verdict.http);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (verdict.setCookie) {
      // The token leaves the address bar for a cookie the page's own requests carry.
      res.set_header("Set-Cookie", access_->CookieHeader());
      res.set_redirect("/", 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Errors the library raised itself (a body over the limit, a route not found) in the
  // API's JSON form.
  http_->set_error_handler([this](const httplib::Request&, httplib::Response& res) {
    // This handler is also called for error statuses the routes set themselves; their JSON is
    // already in the body and must not be overwritten.
    if (!res.body.empty()) return;
    if (res.status == 413)
      SendJson(res, ErrorBody("the upload exceeds the limit of " + std::to_string(options_.uploadLimit) + " bytes"),
               413);
    else if (res.status == 404)
      SendJson(res, ErrorBody("nothing here"), 404);
    else
      SendJson(res, ErrorBody(res.status == 400 ? "malformed request (a POST needs a Content-Length)" : "the request failed"), res.status);
  });

  auto& h = *http_;
  h.Get("/api/controllers", [this](const httplib::Request&, httplib::Response& res) {
    Answer(res, [&] { SendJson(res, AllSnapshots()); });
  });
  h.Get(R"(/api/controllers/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] { SendJson(res, ControllerById(req.matches[1]).Snapshot()); });
  });
  h.Get(R"(/api/controllers/([^/]+)/trail)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] { SendJson(res, ControllerById(req.matches[1]).Trail()); });
  });
  h.Get(R"(/api/controllers/([^/]+)/documents)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Json list;
      // Only the catalogue read holds the link. Matching documents to stored jobs needs no
      // controller and is done after it is released.
      ControllerById(req.matches[1]).Use([&] { list = ListDocuments(); });
      for (auto& d : list["documents"]) {
        // The name is the only tie between a document on the controller and a stored job; of
        // several jobs with one name, the newest is taken.
        const auto job = jobs_.FindByName(d["name"].get<std::string>());
        d["job_id"] = job ? Json(job->id) : Json(nullptr);
      }
      SendJson(res, list);
    });
  });
  h.Get(R"(/api/controllers/([^/]+)/documents/([^/]+)/file)",
        [this](const httplib::Request& req, httplib::Response& res) {
          Answer(res, [&] {
            const auto index = static_cast<std::uint16_t>(Number(req.matches[2], 1, 1119, "a document index"));
            Json doc;
            Bytes clear;
            // Name and content are read under one hold of the link, so no other request here can
            // delete or replace the document between the two.
            ControllerById(req.matches[1]).Use([&] {
              doc = DocumentAt(index);
              clear = PullDocument(index);
            });
            const Bytes file = ScrambleJob(clear);
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + FileNamePart(doc["name"].get<std::string>()) + ".u\"");
            res.set_content(std::string(file.begin(), file.end()), "application/octet-stream");
          });
        });
  h.Get(R"(/api/controllers/([^/]+)/documents/([^/]+)/preview)",
        [this](const httplib::Request& req, httplib::Response& res) {
          Answer(res, [&] {
            const auto index = static_cast<std::uint16_t>(Number(req.matches[2], 1, 1119, "a document index"));
            Json doc;
            Bytes clear;
            // The slow pull over the link is made only when no stored job has this name.
            ControllerById(req.matches[1]).Use([&] {
              doc = DocumentAt(index);
              if (!jobs_.FindByName(doc["name"].get<std::string>())) clear = PullDocument(index);
            });
            const std::string name = doc["name"].get<std::string>();
            auto job = jobs_.FindByName(name);
            if (!job) {
              const Bytes file = ScrambleJob(clear);
              // The pulled copy joins the store like an upload, so a later preview finds it
              // without the link, and a start can follow its path for progress.
              job = jobs_.Add(std::string(file.begin(), file.end()), name + " (from the controller)", name);
            }
            res.set_content(job->svg, "image/svg+xml");
          });
        });
  h.Post(R"(/api/controllers/([^/]+)/documents/([^/]+)/select)",
         [this](const httplib::Request& req, httplib::Response& res) {
           Answer(res, [&] {
             const auto index = static_cast<std::uint16_t>(Number(req.matches[2], 1, 1119, "a document index"));
             ControllerById(req.matches[1]).Use([&] {
               DocumentAt(index);
               SelectDocument(index);
             });
             SendJson(res, Json{{"selected", index}});
           });
         });
  h.Delete(R"(/api/controllers/([^/]+)/documents/([^/]+))",
           [this](const httplib::Request& req, httplib::Response& res) {
             Answer(res, [&] {
               const auto index = static_cast<std::uint16_t>(Number(req.matches[2], 1, 1119, "a document index"));
               // This removes the document from the controller only; a stored job of the same name
               // keeps its file and preview.
               ControllerById(req.matches[1]).Use([&] {
                 DocumentAt(index);
                 Check("KX_DeleteDocument", KX_DeleteDocument(index));
               });
               SendJson(res, Json{{"deleted", index}});
             });
           });
  h.Post(R"(/api/controllers/([^/]+)/jobs)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Controller& controller = ControllerById(req.matches[1]);
      if (!req.is_multipart_form_data() || !req.has_file("file"))
        throw ApiError(400, "send the job file as multipart/form-data, field \"file\"");
      const auto file = req.get_file_value("file");
      std::string name = req.has_file("name") ? req.get_file_value("name").content : "";
      if (name.empty()) {
        name = BaseName(file.filename);
        // Cut at the first dot, so "plate.v2.u" becomes "plate". A name without a dot stays whole,
        // and ".u" leaves nothing, which DocumentName refuses.
        name = name.substr(0, name.find('.'));
      }
      // The name is checked before Add is entered, so a bad one leaves no file behind. Storing and
      // rendering happen without the link; only SendJob takes it. If sending fails, the job stays
      // in the store.
      const auto job = jobs_.Add(file.content, BaseName(file.filename), DocumentName(name));
      const std::size_t frames = SendJob(controller, *job);
      SendJson(res, Json{{"job", job->Summary()}, {"document", job->name}, {"frames", frames}}, 201);
    });
  });
  h.Post(R"(/api/controllers/([^/]+)/start)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Controller& controller = ControllerById(req.matches[1]);
      const Json body = BodyOf(req);
      const auto index = static_cast<std::uint16_t>(body.value("index", 0));
      if (index < 1 || index > 1119) throw ApiError(400, "start needs the document's \"index\", 1..1119");
      Json doc;
      controller.Use([&] {
        doc = DocumentAt(index);
        SelectDocument(index);
      });
      const std::string name = doc["name"].get<std::string>();
      // Reached only when Use did not throw, so a refusal by the controller leaves the card's
      // record alone. Without a stored job of that name the pointer is null and no progress is
      // shown.
      controller.Started(name, jobs_.FindByName(name));
      SendJson(res, Json{{"started", index}, {"document", name}});
    });
  });
  // One route for each entry of the table. The handlers keep a reference to their entry, so the
  // table must live as long as the server does.
  for (const auto& control : kProcessControls) {
    h.Post("/api/controllers/([^/]+)/" + std::string(control.action),
           [this, &control](const httplib::Request& req, httplib::Response& res) {
             Answer(res, [&] {
               Controller& controller = ControllerById(req.matches[1]);
               controller.Use([&] { Check(control.function, control.call()); });
               // Runs after the check has passed, so the server's own record changes only for a
               // command the library accepted.
               control.after(controller);
               SendJson(res, Json{{"sent", control.action}});
             });
           });
  }
  h.Post(R"(/api/controllers/([^/]+)/jog)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Controller& controller = ControllerById(req.matches[1]);
      // Parsed before the link is taken, so a malformed body is refused without waiting for the
      // controller.
      const Jog jog = ParseJog(BodyOf(req));
      controller.Use([&] { RunJog(jog); });
      SendJson(res, Json{{"axis", jog.axis}, {"mm", jog.mm}, {"relative", jog.relative}});
    });
  });
  h.Post(R"(/api/controllers/([^/]+)/home)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Controller& controller = ControllerById(req.matches[1]);
      const Homing& homing = FindHoming(BodyOf(req).value("axis", "xy"));
      controller.Use([&] { Check(homing.function, homing.call()); });
      SendJson(res, Json{{"homing", homing.axis}});
    });
  });
  h.Post(R"(/api/controllers/([^/]+)/frame)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Controller& controller = ControllerById(req.matches[1]);
      const Json body = BodyOf(req);
      // A missing "job" reads as 0, which no job has because ids start at 1, so it ends in the 404
      // below.
      const auto job = jobs_.Find(body.value("job", 0));
      if (!job) throw ApiError(404, "no job " + body.value("job", Json(0)).dump());
      // Without this flag the bounding box was never set, and min and max would frame a point at
      // the origin.
      if (!job->any) throw ApiError(422, "the job has no moves to frame");
      StartFrame(controller, *job);
      SendJson(res, Json{{"framing", job->id}, {"bounds_mm", {job->min.x, job->min.y, job->max.x, job->max.y}}}, 202);
    });
  });
  h.Get(R"(/api/controllers/([^/]+)/parameters)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      Controller& controller = ControllerById(req.matches[1]);
      Json backup;
      controller.Use([&] { backup = BackupParameters(); });
      // The same JSON serves both uses; the "download" parameter only adds the header that makes a
      // browser save it.
      if (req.has_param("download"))
        res.set_header("Content-Disposition",
                       "attachment; filename=\"parameters-" + std::to_string(controller.Id()) + ".json\"");
      res.set_content(backup.dump(2), "application/json");
    });
  });
  h.Get("/api/jobs", [this](const httplib::Request&, httplib::Response& res) { SendJson(res, jobs_.List()); });
  h.Get(R"(/api/jobs/([^/]+)/preview)", [this](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] {
      const auto job = jobs_.Find(Number(req.matches[1], 1, 1 << 30, "a job id"));
      if (!job) throw ApiError(404, "no job " + std::string(req.matches[1]));
      res.set_content(job->svg, "image/svg+xml");
    });
  });
  h.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) {
    // The place is counted first and given back on refusal, because the release callback that
    // normally does so is not installed on this path. With a limit of 4, a fifth stream raises the
    // count to 5, gets 503 and puts it back to 4.
    if (++streams_ > options_.maxStreams) {
      --streams_;
      SendJson(res, ErrorBody("too many event streams open"), 503);
      return;
    }
    // The due time has to outlive this handler and carry over from one call of the provider to the
    // next, so it is shared with the lambda. Starting at now makes the first event go out at once.
    auto next = std::make_shared<Clock::time_point>(Clock::now());
    // Asks a reverse proxy that honours this header to pass events on as they come instead of
    // collecting them.
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, next](std::size_t, httplib::DataSink& sink) {
          // The library calls this again and again, and each call sends one event. Ending the
          // stream here lets its worker go when the server stops.
          if (stopping_) {
            sink.done();
            return true;
          }
          std::this_thread::sleep_until(*next);
          *next += options_.pushInterval;
          // A stream that fell behind, say behind a slow client, skips the missed events instead
          // of sending them in a burst.
          if (*next < Clock::now()) *next = Clock::now() + options_.pushInterval;
          // The blank line ends the event. A dump without indentation has no raw line break, so
          // the whole state fits on one data line.
          const std::string event = "data: " + Json{{"controllers", AllSnapshots()}}.dump() + "\n\n";
          // A failed write, as when the client has gone, returns false and ends the stream; the
          // release callback then frees its place.
          return sink.write(event.data(), event.size());
        },
        [this](bool) { --streams_; });
  });
  // Catches unknown API paths before the page route below, so they are not looked up as assets.
  h.Get(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
    SendJson(res, ErrorBody("no such API endpoint"), 404);
  });
  h.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    const Asset* asset = FindAsset(req.path);
    if (asset == nullptr) {
      SendJson(res, ErrorBody("no such page"), 404);
      return;
    }
    // The size is passed explicitly, so an asset that contains zero bytes is still sent whole.
    res.set_content(reinterpret_cast<const char*>(asset->data), asset->size, asset->type);
  });
}

}  // namespace kxctl::serve
