// Sessions, connections and requests as checked handles, and the reading of
// a received answer.
#include <algorithm>
#include <cstring>
#include <new>

#include "inet/internet_objects.h"
#include "platform/inet.h"
#include "platform/kernel.h"

namespace zq::platform {

// The static is set up once, on the first call, and every entry point below then shares this one
// registry. Its entries are reached with the lock from Acquire held, so a pointer from Find is
// good only while that lock lives.
HandleRegistry<InternetObject>& InternetObjects() {
  // Never destroyed: handles may be closed from other libraries' unload code.
  static auto* objects = new HandleRegistry<InternetObject>(HandleKind::Internet);
  return *objects;
}

}  // namespace zq::platform

namespace {

using zq::platform::InternetObject;
using zq::platform::InternetObjects;

// No host name or path of a time-stamp server comes near these.
constexpr size_t kMaxHostLength = 253;
// Counted in UTF-16 units before encoding. One unit can become three UTF-8 bytes and each byte
// three characters, so the finished path can be up to nine times as long.
constexpr size_t kMaxPathLength = 8192;
constexpr size_t kMaxHeaderText = 8192;
constexpr size_t kMaxBody = ZQ_INTERNET_MAX_RESPONSE;

// Value-initialises the result, which gives a null handle or FALSE, so a refusal is one return
// statement that also sets the last error.
template <class Result>
Result Fail(DWORD error) {
  SetLastError(error);
  return Result{};
}

// Takes the lock only for the insertion. Running out of memory in here becomes a null handle with
// the last error set, not an exception passing through the C interface.
HINTERNET Register(InternetObject object) {
  try {
    auto& objects = InternetObjects();
    auto lock = objects.Acquire();
    return reinterpret_cast<HINTERNET>(objects.Add(lock, std::move(object)));
  } catch (const std::bad_alloc&) {
    return Fail<HINTERNET>(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// A copy of the object behind a handle of the wanted kind.
bool Lookup(HINTERNET handle, InternetObject::Kind kind, InternetObject& out) {
  auto& objects = InternetObjects();
  auto lock = objects.Acquire();
  const InternetObject* found = objects.Find(lock, reinterpret_cast<uintptr_t>(handle));
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // A live handle of the wrong kind gets its own error, so callers can tell it from a closed or
  // unknown one.
  if (found->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return false;
  }
  // Copied while the lock is held, because the entry may be erased once it is released. Changes to
  // the copy do not reach the registry; HttpSendRequestA has to find the entry again to store its
  // results.
  out = *found;
  return true;
}

// Answers limit + 1 when no terminator stands within the limit, and reads no further than that.
// With limit 128, a text of 128 units gives 128 and a longer one gives 129, so callers test for a
// length above the limit.
size_t WideLength(const WCHAR* text, size_t limit) {
  size_t n = 0;
  while (n <= limit && text[n] != 0) ++n;
  return n;
}

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// A host name or an IPv4 address, or an IPv6 address in brackets: nothing
// that could change what the URL built from it names.
bool HostText(const WCHAR* server, std::string& host) {
  if (server == nullptr) return false;
  const size_t length = WideLength(server, kMaxHostLength);
  if (length == 0 || length > kMaxHostLength) return false;
  const bool bracketed = server[0] == u'[';
  // At least one character must stand between the brackets, so "[]" with its length of 2 is
  // refused.
  if (bracketed && (length < 3 || server[length - 1] != u']')) return false;
  host.clear();
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = server[i];
    bool allowed;
    // Brackets pass only at the two ends. "[::1]" is accepted, while "host:8080" fails at the
    // colon, which is allowed only inside brackets; the port arrives as a separate argument.
    if (bracketed)
      allowed = (i == 0 || i == length - 1) ? true : (IsAsciiAlnum(c) || c == u':' || c == u'.');
    else
      allowed = IsAsciiAlnum(c) || c == u'.' || c == u'-' || c == u'_';
    if (!allowed) return false;
    // The cast loses nothing, since only ASCII characters get this far.
    host.push_back(static_cast<char>(c));
  }
  return true;
}

// The path as UTF-8, with every byte that may not stand in a request line
// percent-encoded.
bool PathText(const WCHAR* object, std::string& path) {
  path.clear();
  // A missing or empty path asks for the root.
  if (object == nullptr || object[0] == 0) {
    path = "/";
    return true;
  }
  const size_t length = WideLength(object, kMaxPathLength);
  if (length > kMaxPathLength || object[0] != u'/') return false;
  const int units = static_cast<int>(length);
  // The first call only counts the bytes and the second fills the string. The length is passed
  // explicitly, so no terminator is converted or counted.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, object, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string utf8(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, object, units, utf8.data(), bytes, nullptr, nullptr) != bytes) return false;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : utf8) {
    // '#' is encoded because it would start a fragment. '%' and '?' pass unchanged, so existing
    // escapes are not encoded twice and a query stays a query. A space becomes "%20", and U+00E9,
    // bytes C3 A9, becomes "%C3%A9".
    if (b <= 0x20 || b >= 0x7F || b == '#') {
      path.push_back('%');
      path.push_back(kHex[b >> 4]);
      path.push_back(kHex[b & 0xF]);
    } else {
      path.push_back(static_cast<char>(b));
    }
  }
  return true;
}

// Case counts: "get" does not equal "GET". A shorter text mismatches at its own terminator, so
// nothing behind it is read, and the last test refuses a longer one such as "GETS".
bool SameAscii(const WCHAR* text, const char* expected) {
  size_t i = 0;
  for (; expected[i] != '\0'; ++i)
    if (text[i] != static_cast<char16_t>(expected[i])) return false;
  return text[i] == 0;
}

// The accept types as one header value.
bool AcceptText(const WCHAR** types, std::string& accept) {
  accept.clear();
  if (types == nullptr) return true;
  for (size_t k = 0; types[k] != nullptr; ++k) {
    // The list ends at a null pointer. Sixteen entries are accepted; a seventeenth refuses the
    // list, which also bounds the walk.
    if (k >= 16) return false;
    const size_t length = WideLength(types[k], 128);
    if (length > 128) return false;
    if (!accept.empty()) accept += ", ";
    for (size_t i = 0; i < length; ++i) {
      const char16_t c = types[k][i];
      // The comma separates entries in the joined value, so one inside an entry would turn it into
      // two. Spaces, controls and non-ASCII characters are refused as well.
      if (c <= 0x20 || c >= 0x7F || c == u',') return false;
      accept.push_back(static_cast<char>(c));
    }
  }
  return true;
}

// Narrower than the token HTTP allows: letters, digits, '-' and '_' only. A space before the colon
// therefore refuses the line.
bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// "Name: value" lines separated by CR LF; a stray CR or LF, a control
// character or a line without a name refuses the whole text.
bool SplitHeaders(const char* text, size_t length, std::vector<std::string>& lines) {
  size_t at = 0;
  while (at < length) {
    size_t end = at;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    // Only the last line may end without CR LF. The bounds test comes before the look at the next
    // character, so a CR at the very end is refused without reading past the text.
    if (end < length && (text[end] != '\r' || end + 1 >= length || text[end + 1] != '\n')) return false;
    std::string line(text + at, end - at);
    // In "A: 1\r\nB: 2" the first line ends at 4 and the next starts at 6.
    at = end < length ? end + 2 : end;
    // Blank lines are dropped, so a trailing CR LF adds no header.
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    // The first colon ends the name; the value may contain more of them.
    if (colon == 0 || colon == std::string::npos) return false;
    for (size_t i = 0; i < colon; ++i)
      if (!IsTokenChar(line[i])) return false;
    // The cast keeps bytes from 0x80 up from counting as negative, and so as controls, where char
    // is signed.
    for (char c : line)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace

extern "C" {

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass,
                        DWORD flags) {
  // Only the preconfigured access type is supported, without a proxy, a bypass list or flags.
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG || proxy != nullptr || proxyBypass != nullptr || flags != 0)
    return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
  InternetObject session;
  session.kind = InternetObject::Kind::kSession;
  if (agent != nullptr) {
    // Looking one character past the limit of 256 tells a text that just fits from one that is too
    // long.
    const size_t length = strnlen(agent, 257);
    if (length > 256) return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
    // Printable ASCII only, so the agent text cannot bring a line break into the request's
    // headers.
    for (size_t i = 0; i < length; ++i)
      if (static_cast<unsigned char>(agent[i]) < 0x20 || static_cast<unsigned char>(agent[i]) >= 0x7F)
        return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
    session.agent.assign(agent, length);
  }
  return Register(std::move(session));
}

HINTERNET InternetConnectW(HINTERNET session, const WCHAR* server, INTERNET_PORT port, const WCHAR* user,
                           const WCHAR* password, DWORD service, DWORD flags, DWORD_PTR) {
  InternetObject parent;
  if (!Lookup(session, InternetObject::Kind::kSession, parent)) return nullptr;
  // A null and an empty user name or password are treated alike; actual credentials are refused.
  if (service != INTERNET_SERVICE_HTTP || flags != 0 || (user != nullptr && user[0] != 0) ||
      (password != nullptr && password[0] != 0))
    return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
  InternetObject connection;
  connection.kind = InternetObject::Kind::kConnection;
  // The agent and time limits are copied now, so a later change to the session does not reach this
  // connection.
  connection.agent = parent.agent;
  connection.connectMs = parent.connectMs;
  connection.totalMs = parent.totalMs;
  if (!HostText(server, connection.host)) return Fail<HINTERNET>(ERROR_INTERNET_INVALID_URL);
  // Zero is kept as it is: the default port depends on the scheme, which HttpOpenRequestW learns
  // from its flags.
  connection.port = port;
  return Register(std::move(connection));
}

HINTERNET HttpOpenRequestW(HINTERNET connection, const WCHAR* verb, const WCHAR* object, const WCHAR* version,
                           const WCHAR* referrer, const WCHAR** acceptTypes, DWORD flags, DWORD_PTR) {
  InternetObject parent;
  if (!Lookup(connection, InternetObject::Kind::kConnection, parent)) return nullptr;
  constexpr DWORD kKnownFlags =
      INTERNET_FLAG_NO_UI | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_CACHE_WRITE;
  // The other known flags are accepted without effect; only INTERNET_FLAG_SECURE is acted on
  // below.
  if ((flags & ~kKnownFlags) != 0 || (referrer != nullptr && referrer[0] != 0) ||
      (version != nullptr && !SameAscii(version, "HTTP/1.1")))
    return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
  // Starts with the connection's agent, host, port and time limits, so the request needs nothing
  // from the connection later.
  InternetObject request = parent;
  request.kind = InternetObject::Kind::kRequest;
  if (verb == nullptr || SameAscii(verb, "GET")) {
    request.post = false;
  } else if (SameAscii(verb, "POST")) {
    request.post = true;
  } else {
    return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
  }
  request.secure = (flags & INTERNET_FLAG_SECURE) != 0;
  // Port 0 becomes 443 for a secure request and 80 otherwise; an explicit port such as 8080 stays.
  if (request.port == 0) request.port = request.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  if (!PathText(object, request.path)) return Fail<HINTERNET>(ERROR_INTERNET_INVALID_URL);
  if (!AcceptText(acceptTypes, request.accept)) return Fail<HINTERNET>(ERROR_INVALID_PARAMETER);
  return Register(std::move(request));
}

BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, void* optional,
                      DWORD optionalLength) {
  InternetObject copy;
  if (!Lookup(request, InternetObject::Kind::kRequest, copy)) return FALSE;
  if (copy.sent) return Fail<BOOL>(ERROR_INVALID_PARAMETER);  // one exchange per request
  std::vector<std::string> lines;
  if (headers != nullptr) {
    // A length of 0xFFFFFFFF means the text is terminated by a zero. The scan stops one past the
    // limit, so that an overlong text shows as such.
    const size_t length = headersLength == 0xFFFFFFFFu ? strnlen(headers, kMaxHeaderText + 1) : headersLength;
    if (length > kMaxHeaderText || !SplitHeaders(headers, length, lines)) return Fail<BOOL>(ERROR_INVALID_PARAMETER);
  }
  // A body needs a pointer and a POST request; a null pointer is fine with length 0.
  if ((optional == nullptr && optionalLength != 0) || optionalLength > kMaxBody || (optionalLength != 0 && !copy.post))
    return Fail<BOOL>(ERROR_INVALID_PARAMETER);
  // The exchange runs without the registry's lock; the answer is stored after.
  DWORD error;
  try {
    error = zq::platform::PerformHttpExchange(copy, lines, optional, optionalLength);
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
  }
  auto& objects = InternetObjects();
  auto lock = objects.Acquire();
  InternetObject* found = objects.Find(lock, reinterpret_cast<uintptr_t>(request));
  if (found == nullptr) return Fail<BOOL>(ERROR_INVALID_HANDLE);  // closed meanwhile
  // Set on failure too, so a failed request cannot be sent again. Its answer stays empty and its
  // status 0: reads then give no bytes and HttpQueryInfoA finds no status.
  found->sent = true;
  if (error != ERROR_SUCCESS) return Fail<BOOL>(error);
  found->answer = std::move(copy.answer);
  found->status = copy.status;
  found->readPosition = 0;
  return TRUE;
}

BOOL InternetQueryDataAvailable(HINTERNET request, DWORD* bytesAvailable, DWORD flags, DWORD_PTR) {
  if (bytesAvailable == nullptr || flags != 0) return Fail<BOOL>(ERROR_INVALID_PARAMETER);
  auto& objects = InternetObjects();
  auto lock = objects.Acquire();
  // Found in place and not through Lookup, which would copy the whole answer.
  const InternetObject* found = objects.Find(lock, reinterpret_cast<uintptr_t>(request));
  if (found == nullptr) return Fail<BOOL>(ERROR_INVALID_HANDLE);
  // A request not yet sent gets the same error as a handle of another kind.
  if (found->kind != InternetObject::Kind::kRequest || !found->sent)
    return Fail<BOOL>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  *bytesAvailable = static_cast<DWORD>(found->answer.size() - found->readPosition);
  return TRUE;
}

BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
  if (bytesRead == nullptr || (buffer == nullptr && bytesToRead != 0)) return Fail<BOOL>(ERROR_INVALID_PARAMETER);
  *bytesRead = 0;
  auto& objects = InternetObjects();
  auto lock = objects.Acquire();
  InternetObject* found = objects.Find(lock, reinterpret_cast<uintptr_t>(request));
  if (found == nullptr) return Fail<BOOL>(ERROR_INVALID_HANDLE);
  if (found->kind != InternetObject::Kind::kRequest || !found->sent)
    return Fail<BOOL>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // The position never passes the answer's size, so the subtraction cannot wrap. With 10 bytes,
  // position 8 and 4 asked for, 2 are copied; the next call succeeds with 0 bytes, which marks the
  // end.
  const size_t n = std::min<size_t>(bytesToRead, found->answer.size() - found->readPosition);
  // With nothing to copy the buffer may be null, which memcpy does not permit.
  if (n != 0) std::memcpy(buffer, found->answer.data() + found->readPosition, n);
  found->readPosition += n;
  *bytesRead = static_cast<DWORD>(n);
  return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* index) {
  if (bufferLength == nullptr || (index != nullptr && *index != 0)) return Fail<BOOL>(ERROR_INVALID_PARAMETER);
  InternetObject copy;
  if (!Lookup(request, InternetObject::Kind::kRequest, copy)) return FALSE;
  // The numeric status code is the only item offered, and only after an exchange that stored one.
  if (infoLevel != (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER) || !copy.sent || copy.status == 0)
    return Fail<BOOL>(ERROR_HTTP_HEADER_NOT_FOUND);
  // Reports the size needed, so the caller can retry with a large enough buffer.
  if (buffer == nullptr || *bufferLength < sizeof(DWORD)) {
    *bufferLength = sizeof(DWORD);
    return Fail<BOOL>(ERROR_INSUFFICIENT_BUFFER);
  }
  // Copied bytewise, since the caller's buffer need not be aligned for a DWORD.
  std::memcpy(buffer, &copy.status, sizeof(DWORD));
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD* bufferLength) {
  if (bufferLength == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER);
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_RECEIVE_TIMEOUT)
    return Fail<BOOL>(ERROR_INTERNET_INVALID_OPTION);
  if (buffer == nullptr || *bufferLength < sizeof(DWORD)) {
    *bufferLength = sizeof(DWORD);
    return Fail<BOOL>(ERROR_INSUFFICIENT_BUFFER);
  }
  InternetObject copy;
  {
    auto& objects = InternetObjects();
    auto lock = objects.Acquire();
    const InternetObject* found = objects.Find(lock, reinterpret_cast<uintptr_t>(handle));
    if (found == nullptr) return Fail<BOOL>(ERROR_INVALID_HANDLE);
    // Only the two limits are taken, for a handle of any kind, which avoids copying an answer
    // under the lock.
    copy.connectMs = found->connectMs;
    copy.totalMs = found->totalMs;
  }
  long connectMs = 0, totalMs = 0;
  // The caller gets the limits in effect, which can differ from the values stored by
  // InternetSetOptionA.
  zq::platform::EffectiveTimeouts(copy, &connectMs, &totalMs);
  const DWORD value = static_cast<DWORD>(option == INTERNET_OPTION_CONNECT_TIMEOUT ? connectMs : totalMs);
  std::memcpy(buffer, &value, sizeof value);
  *bufferLength = sizeof value;
  return TRUE;
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD bufferLength) {
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_RECEIVE_TIMEOUT)
    return Fail<BOOL>(ERROR_INTERNET_INVALID_OPTION);
  // The length must match exactly, unlike in the query, where a larger buffer will do.
  if (buffer == nullptr || bufferLength != sizeof(DWORD)) return Fail<BOOL>(ERROR_INTERNET_BAD_OPTION_LENGTH);
  DWORD value = 0;
  std::memcpy(&value, buffer, sizeof value);
  auto& objects = InternetObjects();
  auto lock = objects.Acquire();
  // Changes this handle alone. Objects already opened from it keep the limits they copied, and a
  // request takes up a new value if it is set before sending.
  InternetObject* found = objects.Find(lock, reinterpret_cast<uintptr_t>(handle));
  if (found == nullptr) return Fail<BOOL>(ERROR_INVALID_HANDLE);
  (option == INTERNET_OPTION_CONNECT_TIMEOUT ? found->connectMs : found->totalMs) = value;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  auto& objects = InternetObjects();
  auto lock = objects.Acquire();
  // A request closed while its exchange runs is missing when HttpSendRequestA looks again, and its
  // answer is dropped.
  if (!objects.Erase(lock, reinterpret_cast<uintptr_t>(handle))) return Fail<BOOL>(ERROR_INVALID_HANDLE);
  return TRUE;
}

}  // extern "C"
