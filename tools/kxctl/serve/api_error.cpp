#include "serve/api_error.h"

#include "failure.h"

namespace kxctl::serve {

Json ErrorBody(const std::string& message) { return Json{{"error", message}}; }

ApiError Declined(int http, const std::exception& failure) {
  Json details = Json::object();
  if (const auto* library = dynamic_cast<const LibraryFailure*>(&failure))
    details = Json{{"function", library->Function()}, {"status", library->Status()}, {"meaning", library->Meaning()}};
  return ApiError(http, failure.what(), details);
}

int ErrorResponse(const std::exception& error, Json& body) {
  if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
    body = ErrorBody(api->what());
    body.update(api->Details());
    return api->Http();
  }
  if (const auto* library = dynamic_cast<const LibraryFailure*>(&error)) {
    body = Json{{"error", library->what()},
                {"function", library->Function()},
                {"status", library->Status()},
                {"meaning", library->Meaning()}};
    return 502;
  }
  if (dynamic_cast<const UsageError*>(&error) != nullptr) {
    body = ErrorBody(error.what());
    return 400;
  }
  if (dynamic_cast<const Json::exception*>(&error) != nullptr) {
    body = ErrorBody(std::string("malformed request body: ") + error.what());
    return 400;
  }
  body = ErrorBody(error.what());
  return 500;
}

}  // namespace kxctl::serve
