#include "host/cli/timestamp_text.h"

#include <vector>

#include "platform/inet.h"
#include "zq_pdf.h"

namespace zq::cli {

std::string TimestampServers(const Options& o) {
  std::vector<std::string> servers;
  const auto add = [&](const std::string& url) {
    if (url.empty()) return;
    for (const std::string& known : servers)
      if (known == url) return;
    servers.push_back(url);
  };
  add(o.tsa);
  for (const SignatureFieldOption& field : o.signFields) add(field.tsa);
  std::string text;
  for (const std::string& url : servers) text += (text.empty() ? "" : " or ") + url;
  return text;
}

namespace {

std::string NoAnswer(uint32_t error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT: return "the server did not answer in time";
    case ERROR_INTERNET_CANNOT_CONNECT: return "the server cannot be reached (nothing answers at that address and port)";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "the server's name cannot be resolved";
    case ERROR_INTERNET_INVALID_CA: return "the server's TLS certificate is not trusted";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return "no secure connection could be made with the server";
    case ERROR_INTERNET_RESPONSE_TOO_LARGE: return "the server's answer is larger than 1 MiB";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: return "the server's answer is not HTTP";
    case ERROR_INTERNET_INVALID_URL: return "the URL is not one the HTTP layer takes";
    default: return "no answer from the server (error " + std::to_string(error) + ")";
  }
}

std::string Rejected(uint32_t status) {
  const char* meaning = status == 1   ? "granted with modifications, which is not taken"
                        : status == 2 ? "rejection"
                        : status == 3 ? "waiting"
                        : status == 4 ? "revocation warning"
                        : status == 5 ? "revocation notification"
                                      : "unknown";
  return "the server did not grant the time stamp (status " + std::to_string(status) + ", " + meaning + ")";
}

}  // namespace

std::optional<std::string> TimestampCause(uint32_t lastError) {
  const uint32_t detail = ZQ_TSA_DETAIL(lastError);
  switch (ZQ_TSA_KIND(lastError)) {
    case ZQ_TSA_NO_ANSWER: return NoAnswer(detail);
    case ZQ_TSA_HTTP_STATUS: return "the server answered with HTTP status " + std::to_string(detail) + ", not 200";
    case ZQ_TSA_REJECTED: return Rejected(detail);
    case ZQ_TSA_MALFORMED: return "the server's answer is not a time-stamp token with its signer's certificate";
    case ZQ_TSA_WRONG_IMPRINT: return "the server's token stamps other data than the signature (wrong imprint)";
    case ZQ_TSA_WRONG_NONCE: return "the server's token answers another request (wrong or missing nonce)";
    case ZQ_TSA_BAD_SIGNATURE: return "the signature of the server's token does not verify";
    case ZQ_TSA_NOT_FOR_TIMESTAMPS: return "the server's token is signed by a certificate not meant for time stamping";
    case ZQ_TSA_TOO_LARGE: return "the server's tokens keep growing and no longer fit the signature";
    case ZQ_TSA_OUT_OF_TIME: return "the time allowed for the time stamp (30 s) ran out";
    case ZQ_TSA_NO_SERVER: return "the URL names no http or https server";
    case ZQ_TSA_UNAVAILABLE: return "the HTTP service could not be used";
    default: return std::nullopt;
  }
}

}  // namespace zq::cli
