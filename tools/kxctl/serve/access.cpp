#include "serve/access.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace kxctl::serve {

namespace {

constexpr const char* kCookieName = "kxctl_token";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::string> CookieValue(const std::string& header) {
  std::size_t start = 0;
  while (start <= header.size()) {
    const auto end = std::min(header.find(';', start), header.size());
    const std::string part = Trim(header.substr(start, end - start));
    const std::string prefix = std::string(kCookieName) + "=";
    if (part.compare(0, prefix.size(), prefix) == 0) return part.substr(prefix.size());
    start = end + 1;
  }
  return std::nullopt;
}

bool ChangesState(const std::string& method) { return method != "GET" && method != "HEAD"; }

// "[::1]" for an IPv6 literal, the text itself otherwise.
std::string HostPart(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

bool SameSecret(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

Access::Access(std::string listenHost, std::uint16_t port, std::string token)
    : listenHost_(std::move(listenHost)), port_(port), token_(std::move(token)) {}

bool Access::IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1"; }

std::string Access::NewToken() {
  std::random_device random;
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t word = random();
    for (int shift = 0; shift < 32; shift += 4) token += kHex[(word >> shift) & 0xF];
  }
  return token;
}

std::string Access::CookieHeader() const {
  return std::string(kCookieName) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

bool Access::TokenMatches(const std::string& offered) const { return SameSecret(offered, token_); }

bool Access::HostAllowed(const std::string& host) const {
  // Built by appending: at -O3 g++ 12 reports a false overlap in `":" + std::string`.
  std::string port(1, ':');
  port += std::to_string(port_);
  const std::string h = Lower(host);
  const auto is = [&](std::string name) {
    name += port;
    return h == name;
  };
  return is(HostPart(listenHost_)) || is("localhost") || is("127.0.0.1") || is("[::1]");
}

bool Access::OriginAllowed(const Request& request) const {
  if (request.origin) return Lower(*request.origin) == "http://" + Lower(request.host);
  if (request.fetchSite) {
    const std::string site = Lower(*request.fetchSite);
    return site == "same-origin" || site == "none";
  }
  return true;
}

Verdict Access::Check(const Request& request) const {
  if (!TokenRequired() && !HostAllowed(request.host))
    return {403, "the Host header names another server than this one", false};
  bool viaParameter = false;
  if (TokenRequired()) {
    bool presented = false;
    if (request.authorization) {
      const std::string prefix = "Bearer ";
      const std::string& header = *request.authorization;
      presented = header.compare(0, prefix.size(), prefix) == 0 && TokenMatches(Trim(header.substr(prefix.size())));
    }
    if (!presented && request.cookie) {
      const auto value = CookieValue(*request.cookie);
      presented = value && TokenMatches(*value);
    }
    // Only the page itself takes the token from its URL, to turn it into the cookie.
    if (!presented && request.tokenParameter && request.method == "GET" && request.path == "/") {
      presented = TokenMatches(*request.tokenParameter);
      viaParameter = presented;
    }
    if (!presented) return {401, "this server needs its token: open the address kxctl serve printed", false};
  }
  if (ChangesState(request.method) && !OriginAllowed(request))
    return {403, "the request's Origin is not this server", false};
  return {0, {}, viaParameter};
}

}  // namespace kxctl::serve
