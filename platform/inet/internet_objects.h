// The objects behind HINTERNET values: sessions, connections and requests.
#pragma once

#include <string>
#include <vector>

#include "kernel/handle_registry.h"
#include "platform/inet.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

struct InternetObject {
  enum class Kind { kSession, kConnection, kRequest };
  Kind kind = Kind::kSession;
  std::string agent;  // sessions, and copied into what they open
  // Time limits set on the handle or what opened it (0: the layer's).
  DWORD connectMs = 0;
  DWORD totalMs = 0;
  // Connections and requests.
  std::string host;  // as it goes into a URL
  unsigned port = 0;
  // Requests.
  bool secure = false;
  bool post = false;
  std::string path;
  std::string accept;
  bool sent = false;
  std::vector<unsigned char> answer;
  DWORD status = 0;  // the answer's HTTP status
  size_t readPosition = 0;
};

HandleRegistry<InternetObject>& InternetObjects();

// The limits a handle's exchange runs under: its own, within the layer's.
void EffectiveTimeouts(const InternetObject& object, long* connectMs, long* totalMs);

// Performs the request's exchange: the answer's body lands in
// `request.answer`, its HTTP status in `request.status`.
// ERROR_SUCCESS, or the error value of the failure.
DWORD PerformHttpExchange(InternetObject& request, const std::vector<std::string>& headers, const void* body,
                          size_t bodyLength);

}  // namespace zq::platform

#pragma GCC visibility pop
