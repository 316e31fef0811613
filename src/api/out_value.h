// How an exported function hands a reading to the host: the body fills a local, and only
// a success (status 0) reaches the host's variables, so a failed call leaves them as they
// were. A missing out-pointer gives the function's own status and runs nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace kx::api {

// Runs `body(local)` on a value-initialised `Value`; on 0 runs `deliver(local)`.
// Returns the body's status.
template <typename Value, typename Body, typename Deliver>
auto DeliverOnSuccess(Body&& body, Deliver&& deliver) {
  Value local{};
  const auto status = body(local);
  if (status == 0) deliver(static_cast<const Value&>(local));
  return status;
}

// One value into `*out`.
template <typename Status, typename T, typename Body>
Status HandOut(T* out, Status missing, Body&& body) {
  if (out == nullptr) return missing;
  return static_cast<Status>(DeliverOnSuccess<T>(body, [out](const T& value) { *out = value; }));
}

// A sequence (a name's bytes, a record's fields) copied to `out`, which the host sized by
// the header's constant for it.
template <typename Sequence, typename Status, typename T, typename Body>
Status CopyOut(T* out, Status missing, Body&& body) {
  if (out == nullptr) return missing;
  return static_cast<Status>(DeliverOnSuccess<Sequence>(
      body, [out](const Sequence& values) { std::copy(std::begin(values), std::end(values), out); }));
}

}  // namespace kx::api
