// Posting the time-stamp request to the servers named for this signature,
// and reading each answer whole (bounded) before it is checked. Every
// exchange of one signature's time stamp shares one deadline.
#include <algorithm>
#include <chrono>
#include <string>

#include "core/pdf_exporter.h"
#include "platform/inet.h"
#include "support/uri.h"

namespace {

constexpr const char* kUserAgent = "PPKHandler";
constexpr const char* kRequestHeaders =
    "Content-Type: application/timestamp-query\r\nCharacter-Encoding: binary\r\n";
constexpr DWORD kHttpFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI;

// Closes an internet handle on every way out.
struct InternetHandle {
  const SystemApi& api;
  HINTERNET handle = nullptr;
  ~InternetHandle() {
    if (handle != nullptr) api.Call<decltype(::InternetCloseHandle)>(SystemEntry::InternetCloseHandle, handle);
  }
};

bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

// The HTTP layer's error after a failed call, as a cause of ours.
uint32_t NoAnswer() { return ZQ_TSA_NO_ANSWER | (GetLastError() & 0xFFFFu); }

}  // namespace

bool PdfExporter::SendTimeStampRequest(size_t& index) {
  try {
    InternetHandle session{systemApi_};
    session.handle = systemApi_.Call<decltype(::InternetOpenA)>(
        SystemEntry::InternetOpenA, kUserAgent, DWORD{INTERNET_OPEN_TYPE_PRECONFIG}, static_cast<const char*>(nullptr),
        static_cast<const char*>(nullptr), DWORD{0});
    if (session.handle == nullptr) {
      timestamp_.failure = ZQ_TSA_UNAVAILABLE;
      return false;
    }
    // The step's time: what the layer allows one exchange, for all of them.
    using Clock = std::chrono::steady_clock;
    if (!timestamp_.deadlineSet) {
      DWORD stepMs = 0, length = sizeof stepMs;
      if (!systemApi_.Call<decltype(::InternetQueryOptionA)>(SystemEntry::InternetQueryOptionA, session.handle,
                                                             DWORD{INTERNET_OPTION_RECEIVE_TIMEOUT},
                                                             static_cast<void*>(&stepMs), &length) ||
          length != sizeof stepMs || stepMs == 0)
        stepMs = TimestampState::kDefaultStepMs;
      timestamp_.deadline = Clock::now() + std::chrono::milliseconds(std::min(stepMs, TimestampState::kDefaultStepMs));
      timestamp_.deadlineSet = true;
    }
    timestamp_.failure = ZQ_TSA_NO_SERVER;

    const std::vector<std::u16string>& servers = signerState_.servers;
    for (size_t i = index; i < servers.size(); ++i) {
      std::u16string text = servers[i];
      Uri uri = Uri::Parse(text);
      if (uri.hasColon == 0) {
        // A bare host and path: http.
        size_t skip = 0;
        while (skip < text.size() && IsSlash(text[skip])) ++skip;
        if (skip == text.size()) continue;
        text = u"http://" + text.substr(skip);
        uri = Uri::Parse(text);
      }
      if (uri.kind != Uri::kUrl || (uri.flags & Uri::kFileScheme) != 0 || !uri.HasAuthority()) continue;

      const std::u16string authority = uri.Authority(text);
      const size_t userEnd = uri.userInfoEnd;
      if (userEnd + uri.portTextLength > authority.size()) continue;
      const std::u16string host = authority.substr(userEnd, authority.size() - userEnd - uri.portTextLength);
      if (host.empty()) return false;
      const size_t authorityEnd = uri.authorityStart + 1 + uri.authorityLength;
      const std::u16string path =
          uri.pathEnd > authorityEnd ? text.substr(authorityEnd, uri.pathEnd - authorityEnd) : std::u16string();

      DWORD flags;
      INTERNET_PORT port;
      if (uri.scheme == Uri::kSchemeHttp) {
        flags = kHttpFlags;
        port = INTERNET_DEFAULT_HTTP_PORT;
      } else if (uri.scheme == Uri::kSchemeHttps) {
        flags = kHttpFlags | INTERNET_FLAG_SECURE;
        port = INTERNET_DEFAULT_HTTPS_PORT;
      } else {
        continue;
      }
      if (uri.portTextLength > 1) {
        if (uri.port == 0 || uri.port > 0xFFFF) continue;
        port = static_cast<INTERNET_PORT>(uri.port);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(timestamp_.deadline - Clock::now()).count();
      if (left <= 0) {
        timestamp_.failure = ZQ_TSA_OUT_OF_TIME;
        return false;
      }
      DWORD limit = static_cast<DWORD>(std::min<int64_t>(left, TimestampState::kDefaultStepMs));
      if (!systemApi_.Call<decltype(::InternetSetOptionA)>(SystemEntry::InternetSetOptionA, session.handle,
                                                           DWORD{INTERNET_OPTION_RECEIVE_TIMEOUT},
                                                           static_cast<void*>(&limit), DWORD{sizeof limit})) {
        timestamp_.failure = ZQ_TSA_UNAVAILABLE;  // no exchange without its limit
        return false;
      }
      if (PostTimeStampRequest(session.handle, host, port, path, flags) && CheckTimeStampResponse() &&
          VerifyTimeStampToken()) {
        index = i;
        return true;
      }
    }
    return false;
  } catch (...) {
    if (timestamp_.failure == 0) timestamp_.failure = ZQ_TSA_MALFORMED;
    return false;
  }
}

bool PdfExporter::PostTimeStampRequest(void* session, const std::u16string& host, uint16_t port,
                                       const std::u16string& path, uint32_t flags) {
  InternetHandle connection{systemApi_};
  connection.handle = systemApi_.Call<decltype(::InternetConnectW)>(
      SystemEntry::InternetConnectW, static_cast<HINTERNET>(session), host.c_str(), INTERNET_PORT{port},
      static_cast<const WCHAR*>(nullptr), static_cast<const WCHAR*>(nullptr), DWORD{INTERNET_SERVICE_HTTP},
      DWORD{0}, DWORD_PTR{0});
  timestamp_.failure = 0;
  if (connection.handle == nullptr) {
    timestamp_.failure = NoAnswer();
    return false;
  }
  const WCHAR* acceptTypes[] = {u"*/*", nullptr};
  InternetHandle request{systemApi_};
  request.handle = systemApi_.Call<decltype(::HttpOpenRequestW)>(
      SystemEntry::HttpOpenRequestW, connection.handle, u"POST", path.empty() ? nullptr : path.c_str(),
      static_cast<const WCHAR*>(nullptr), static_cast<const WCHAR*>(nullptr), acceptTypes, DWORD{flags},
      DWORD_PTR{0});
  if (request.handle == nullptr) {
    timestamp_.failure = NoAnswer();
    return false;
  }
  if (!systemApi_.Call<decltype(::HttpSendRequestA)>(SystemEntry::HttpSendRequestA, request.handle, kRequestHeaders,
                                                     DWORD{0xFFFFFFFFu}, static_cast<void*>(timestamp_.request),
                                                     DWORD{sizeof timestamp_.request})) {
    timestamp_.failure = NoAnswer();
    return false;
  }
  // Only a plain success carries the token: a redirect or an error page
  // is no answer, whatever its body holds.
  DWORD status = 0, statusLength = sizeof status;
  if (!systemApi_.Call<decltype(::HttpQueryInfoA)>(SystemEntry::HttpQueryInfoA, request.handle,
                                                   DWORD{HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER},
                                                   static_cast<void*>(&status), &statusLength,
                                                   static_cast<DWORD*>(nullptr)) ||
      statusLength != sizeof status) {
    timestamp_.failure = NoAnswer();
    return false;
  }
  if (status != 200) {
    timestamp_.failure = ZQ_TSA_HTTP_STATUS | std::min<DWORD>(status, 0xFFFFu);
    return false;
  }

  // The answer whole, never more than the limit.
  timestamp_.reply.Clear();
  timestamp_.reply.set_growth(64 * 1024);
  timestamp_.replyLength = 0;
  while (true) {
    DWORD available = 0;
    if (!systemApi_.Call<decltype(::InternetQueryDataAvailable)>(SystemEntry::InternetQueryDataAvailable,
                                                                 request.handle, &available, DWORD{0}, DWORD_PTR{0})) {
      timestamp_.failure = NoAnswer();
      return false;
    }
    if (available == 0) break;
    const uint64_t length = uint64_t{timestamp_.replyLength} + available;
    if (length > TimestampState::kMaxReply) {
      timestamp_.failure = ZQ_TSA_NO_ANSWER | ERROR_INTERNET_RESPONSE_TOO_LARGE;
      return false;
    }
    uint32_t keep = ByteBuffer::kFill;
    uint8_t* bytes = timestamp_.reply.Reserve(length, keep);
    DWORD read = 0;
    if (!systemApi_.Call<decltype(::InternetReadFile)>(SystemEntry::InternetReadFile, request.handle,
                                                       static_cast<void*>(bytes + timestamp_.replyLength), available,
                                                       &read) ||
        read > available) {
      timestamp_.failure = NoAnswer();
      return false;
    }
    timestamp_.replyLength += read;
    if (read == 0) break;
  }
  if (timestamp_.replyLength == 0) timestamp_.failure = ZQ_TSA_MALFORMED;
  return timestamp_.replyLength != 0;
}
