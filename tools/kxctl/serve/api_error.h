// What a request that failed answers: an HTTP status and a JSON body naming the cause,
// and for a library call the function, its status and what that status means.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "context.h"

namespace kxctl::serve {

class ApiError : public std::runtime_error {
 public:
  ApiError(int http, std::string message, Json details = Json::object())
      : std::runtime_error(message), http_(http), details_(std::move(details)) {}
  int Http() const { return http_; }
  // More fields of the body ("function", "status", "meaning").
  const Json& Details() const { return details_; }

 private:
  int http_;
  Json details_;
};

// A library call's failure answered with `http` rather than 502 (a controller that
// declined, rather than failed, the request).
ApiError Declined(int http, const std::exception& failure);

// The body for `message` alone: {"error": message}.
Json ErrorBody(const std::string& message);

// Turns whatever a handler threw into an HTTP status and a body. A failed library call
// is 502 (the controller, behind us, failed the exchange) with
// {"error", "function", "status", "meaning"}.
int ErrorResponse(const std::exception& error, Json& body);

}  // namespace kxctl::serve
