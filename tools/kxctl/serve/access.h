// Who may use the server. Listening on 127.0.0.1 or ::1 needs nothing more than the
// Host check below; any other address (127.0.0.2 included: a loopback alias can be
// forwarded or shared) requires the token, as "Authorization: Bearer TOKEN" or the
// cookie that opening the printed URL (/?token=TOKEN) sets.
//
// Every state-changing request (anything but GET and HEAD) is checked for its Origin:
// when present it must be "http://" + the Host the request was sent to; "null" or any
// other origin is refused. A request without Origin comes from a program, not a page
// (browsers send Origin on every cross-origin POST, fetch or form), and is let through
// unless it carries Sec-Fetch-Site naming another site.
//
// Without a token, the Host header must name the listening address, localhost or the
// loopback address with the listening port: a page from another site that has its
// name resolve to 127.0.0.1 (DNS rebinding) then reaches nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kxctl::serve {

struct Request {
  std::string method;
  std::string path;
  std::string host;           // the Host header
  std::optional<std::string> origin;
  std::optional<std::string> fetchSite;  // Sec-Fetch-Site
  std::optional<std::string> authorization;
  std::optional<std::string> cookie;
  std::optional<std::string> tokenParameter;  // ?token= on the page's URL
};

struct Verdict {
  int http = 0;               // 0: allowed
  std::string reason;
  bool setCookie = false;     // allowed, and the page's URL carried the token: set it
};

class Access {
 public:
  // `token` empty: none required.
  Access(std::string listenHost, std::uint16_t port, std::string token);

  Verdict Check(const Request& request) const;
  bool TokenRequired() const { return !token_.empty(); }
  // The Set-Cookie value that carries the token.
  std::string CookieHeader() const;

  static bool IsLoopback(const std::string& host);
  // 32 random bytes as hex.
  static std::string NewToken();

 private:
  bool TokenMatches(const std::string& offered) const;
  bool HostAllowed(const std::string& host) const;
  bool OriginAllowed(const Request& request) const;

  std::string listenHost_;
  std::uint16_t port_;
  std::string token_;
};

// Compares in time that depends only on the lengths, not on where they differ.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace kxctl::serve
