// One HTTP or HTTPS exchange over libcurl, with the limits every request
// of the layer has: http and https only, no redirects, certificate checks
// on, connect and total time limits, a cap on the answer, no signals.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "inet/internet_objects.h"
#include "testing/hooks.h"

namespace zq::platform {

namespace {

struct EasyFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool GlobalInit() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

struct Sink {
  std::vector<unsigned char>* answer;
  bool tooLarge = false;
};

size_t Receive(char* bytes, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (n > ZQ_INTERNET_MAX_RESPONSE - sink->answer->size()) {
    sink->tooLarge = true;
    return 0;  // ends the transfer
  }
  sink->answer->insert(sink->answer->end(), bytes, bytes + n);
  return n;
}

DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_FILESIZE_EXCEEDED: return ERROR_INTERNET_RESPONSE_TOO_LARGE;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_INVALID_URL;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

}  // namespace

DWORD PerformHttpExchange(InternetObject& request, const std::vector<std::string>& headers, const void* body,
                          size_t bodyLength) {
  if (!GlobalInit()) return ERROR_INTERNET_INTERNAL_ERROR;
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return ERROR_NOT_ENOUGH_MEMORY;
  CURL* c = curl.get();

  const std::string url =
      std::string(request.secure ? "https://" : "http://") + request.host + ":" + std::to_string(request.port) +
      request.path;
  std::unique_ptr<curl_slist, ListFree> list;
  const auto add = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    list.release();
    list.reset(grown);
    return true;
  };
  if (!request.accept.empty() && !add("Accept: " + request.accept)) return ERROR_NOT_ENOUGH_MEMORY;
  for (const std::string& line : headers)
    if (!add(line)) return ERROR_NOT_ENOUGH_MEMORY;
  // A request body goes at once, never after an interim answer.
  if (!add("Expect:")) return ERROR_NOT_ENOUGH_MEMORY;

  long connectMs = 0, totalMs = 0;
  EffectiveTimeouts(request, &connectMs, &totalMs);
  Sink sink{&request.answer};
  request.answer.clear();

  bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.secure ? "https" : "http") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalMs) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ZQ_INTERNET_MAX_RESPONSE)) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receive) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (ok && !request.agent.empty()) ok = curl_easy_setopt(c, CURLOPT_USERAGENT, request.agent.c_str()) == CURLE_OK;
  if (ok && request.post) {
    ok = curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK &&
         curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength)) == CURLE_OK &&
         curl_easy_setopt(c, CURLOPT_POSTFIELDS, bodyLength != 0 ? body : "") == CURLE_OK;
  }
  if (!ok) return ERROR_INTERNET_INTERNAL_ERROR;
  const CURLcode result = curl_easy_perform(c);
  if (sink.tooLarge) {
    request.answer.clear();
    return ERROR_INTERNET_RESPONSE_TOO_LARGE;
  }
  if (result != CURLE_OK) {
    request.answer.clear();
    return ErrorOf(result);
  }
  long status = 0;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 100 || status > 999) {
    request.answer.clear();
    return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  }
  request.status = static_cast<DWORD>(status);
  return ERROR_SUCCESS;
}

void EffectiveTimeouts(const InternetObject& object, long* connectMs, long* totalMs) {
  InternetTimeouts(connectMs, totalMs);
  if (object.connectMs != 0 && static_cast<long>(object.connectMs) < *connectMs) *connectMs = static_cast<long>(object.connectMs);
  if (object.totalMs != 0 && static_cast<long>(object.totalMs) < *totalMs) *totalMs = static_cast<long>(object.totalMs);
}

}  // namespace zq::platform
