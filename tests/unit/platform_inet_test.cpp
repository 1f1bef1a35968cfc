// HTTP requests of the platform layer: what they refuse before anything is
// sent, checked handles, and an exchange with a loopback server read back
// in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/inet.h"
#include "platform/kernel.h"
#include "tests/support/timestamp_server.h"

namespace {

struct Handle {
  HINTERNET h;
  explicit Handle(HINTERNET value) : h(value) {}
  ~Handle() {
    if (h != nullptr) InternetCloseHandle(h);
  }
};

// A time-stamp request the server's openssl accepts: zero imprint, nonce 01..08.
std::vector<uint8_t> Query() {
  const uint8_t head[] = {0x30, 0x33, 0x02, 0x01, 0x01, 0x30, 0x21, 0x30, 0x09, 0x06,
                          0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
  const uint8_t tail[] = {0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0x01, 0xFF};
  constexpr size_t kImprint = 20;
  // Sized once: growing a vector of bytes step by step trips g++ 12's
  // bounds analysis at -O3.
  std::vector<uint8_t> q(sizeof head + kImprint + sizeof tail, 0);
  std::copy(std::begin(head), std::end(head), q.begin());
  std::copy(std::begin(tail), std::end(tail), q.begin() + sizeof head + kImprint);
  return q;
}

HINTERNET Connect(HINTERNET session, const char16_t* host, INTERNET_PORT port = 0) {
  return InternetConnectW(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
}

TEST(PlatformInet, RefusesWhatWouldChangeTheRequest) {
  EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_PRECONFIG, "proxy:8080", nullptr, 0), nullptr);
  EXPECT_EQ(InternetOpenA("bad\r\nagent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0), nullptr);
  Handle session(InternetOpenA("PPKHandler", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  ASSERT_NE(session.h, nullptr);
  // Host texts that would name another place, or carry credentials.
  for (const char16_t* host : {u"", u"a/b", u"user@host", u"host:80", u"a b", u"h\r\nX: y", u"[::1", u"\u00e9.example"}) {
    EXPECT_EQ(Connect(session.h, host), nullptr) << std::string(host, host + std::char_traits<char16_t>::length(host));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
  }
  EXPECT_EQ(InternetConnectW(session.h, u"h", 0, u"user", nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  Handle connection(Connect(session.h, u"127.0.0.1"));
  ASSERT_NE(connection.h, nullptr);
  Handle six(Connect(session.h, u"[::1]"));
  EXPECT_NE(six.h, nullptr);

  EXPECT_EQ(HttpOpenRequestW(connection.h, u"PUT", u"/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestW(connection.h, u"POST", u"relative", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestW(connection.h, u"POST", u"/", u"HTTP/0.9", nullptr, nullptr, 0, 0), nullptr);
  const WCHAR* badAccept[] = {u"a\r\nb", nullptr};
  EXPECT_EQ(HttpOpenRequestW(connection.h, u"POST", u"/", nullptr, nullptr, badAccept, 0, 0), nullptr);
  // Handles of the wrong kind.
  EXPECT_EQ(HttpOpenRequestW(session.h, u"POST", u"/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);

  Handle request(HttpOpenRequestW(connection.h, u"POST", u"/x", nullptr, nullptr, nullptr, 0, 0));
  ASSERT_NE(request.h, nullptr);
  char body[] = "x";
  for (const char* headers : {"Bare: lf\nX: y\r\n", "No colon\r\n", "Bad name!: v\r\n", "A: b\rc\r\n"})
    EXPECT_FALSE(HttpSendRequestA(request.h, headers, 0xFFFFFFFFu, body, 1)) << headers;
  DWORD available = 0;
  EXPECT_FALSE(InternetQueryDataAvailable(request.h, &available, 0, 0));  // nothing sent yet

  // Values never handed out.
  HINTERNET forged = reinterpret_cast<HINTERNET>(static_cast<uintptr_t>(0x12345670));
  EXPECT_FALSE(InternetCloseHandle(forged));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD read = 0;
  EXPECT_FALSE(InternetReadFile(forged, body, 1, &read));
  HINTERNET closed = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  EXPECT_TRUE(InternetCloseHandle(closed));
  EXPECT_FALSE(InternetCloseHandle(closed));
}

TEST(PlatformInet, PostsAndReadsTheAnswerInPieces) {
  zq::test::TimestampServer server;
  ASSERT_TRUE(server.running());
  Handle session(InternetOpenA("PPKHandler", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  const std::string url = server.Url("rejected");
  const INTERNET_PORT port = static_cast<INTERNET_PORT>(std::stoul(url.substr(url.rfind(':') + 1)));
  Handle connection(Connect(session.h, u"127.0.0.1", port));
  const WCHAR* accept[] = {u"*/*", nullptr};
  Handle request(HttpOpenRequestW(connection.h, u"POST", u"/rejected", nullptr, nullptr, accept,
                                  INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI, 0));
  ASSERT_NE(request.h, nullptr);
  const std::vector<uint8_t> query = Query();
  ASSERT_TRUE(HttpSendRequestA(request.h, "Content-Type: application/timestamp-query\r\n", 0xFFFFFFFFu, const_cast<uint8_t*>(query.data()),
                               static_cast<DWORD>(query.size())));
  EXPECT_FALSE(HttpSendRequestA(request.h, nullptr, 0, nullptr, 0));  // one exchange per request
  std::string answer;
  DWORD available = 0;
  while (InternetQueryDataAvailable(request.h, &available, 0, 0) && available != 0) {
    char piece[3];
    DWORD read = 0;
    ASSERT_TRUE(InternetReadFile(request.h, piece, sizeof piece, &read));
    ASSERT_LE(read, sizeof piece);
    answer.append(piece, read);
  }
  EXPECT_EQ(answer, std::string("\x30\x05\x30\x03\x02\x01\x02", 7));  // status 2, no token
  DWORD status = 0, length = sizeof status;
  ASSERT_TRUE(HttpQueryInfoA(request.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(status, 200u);
  EXPECT_FALSE(HttpQueryInfoA(request.h, HTTP_QUERY_STATUS_CODE, &status, &length, nullptr));  // text: not offered
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);

  // Without the content type the server refuses: the header went as given.
  Handle plain(HttpOpenRequestW(connection.h, u"POST", u"/good", nullptr, nullptr, accept, 0, 0));
  ASSERT_TRUE(HttpSendRequestA(plain.h, nullptr, 0, const_cast<uint8_t*>(query.data()), static_cast<DWORD>(query.size())));
  ASSERT_TRUE(InternetQueryDataAvailable(plain.h, &available, 0, 0));
  EXPECT_EQ(available, 0u);
  ASSERT_TRUE(HttpQueryInfoA(plain.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(status, 415u);
  // Before its exchange a request has no status.
  Handle unsent(HttpOpenRequestW(connection.h, u"POST", u"/good", nullptr, nullptr, accept, 0, 0));
  EXPECT_FALSE(HttpQueryInfoA(unsent.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
}

TEST(PlatformInet, TimeLimitsAreHandedDownAndNeverAboveTheLayers) {
  const auto limit = [](HINTERNET h, DWORD option) {
    DWORD value = 0, length = sizeof value;
    return InternetQueryOptionA(h, option, &value, &length) && length == sizeof value ? value : DWORD{0};
  };
  const auto set = [](HINTERNET h, DWORD option, DWORD value) {
    return InternetSetOptionA(h, option, &value, sizeof value) != FALSE;
  };
  Handle session(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  EXPECT_EQ(limit(session.h, INTERNET_OPTION_CONNECT_TIMEOUT), 10000u);
  EXPECT_EQ(limit(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT), 30000u);
  ASSERT_TRUE(set(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, 400));
  EXPECT_TRUE(set(session.h, INTERNET_OPTION_CONNECT_TIMEOUT, 99000));  // kept, but the layer's holds
  EXPECT_EQ(limit(session.h, INTERNET_OPTION_CONNECT_TIMEOUT), 10000u);
  Handle connection(Connect(session.h, u"127.0.0.1", 80));
  EXPECT_EQ(limit(connection.h, INTERNET_OPTION_RECEIVE_TIMEOUT), 400u);
  Handle request(HttpOpenRequestW(connection.h, u"POST", u"/slow", nullptr, nullptr, nullptr, 0, 0));
  EXPECT_EQ(limit(request.h, INTERNET_OPTION_RECEIVE_TIMEOUT), 400u);
  ASSERT_TRUE(set(request.h, INTERNET_OPTION_RECEIVE_TIMEOUT, 0));
  EXPECT_EQ(limit(request.h, INTERNET_OPTION_RECEIVE_TIMEOUT), 30000u);
  EXPECT_EQ(limit(connection.h, INTERNET_OPTION_RECEIVE_TIMEOUT), 400u);  // its own stays

  DWORD value = 1;
  EXPECT_FALSE(InternetSetOptionA(session.h, 77, &value, sizeof value));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
  EXPECT_FALSE(InternetSetOptionA(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, 2));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);
  DWORD small = 2;
  EXPECT_FALSE(InternetQueryOptionA(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &small));
  EXPECT_EQ(small, sizeof(DWORD));
  HINTERNET forged = reinterpret_cast<HINTERNET>(static_cast<uintptr_t>(0x12345670));
  EXPECT_FALSE(InternetSetOptionA(forged, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value));

  // The limit holds an exchange: a slow server is cut off at it.
  zq::test::TimestampServer server;
  ASSERT_TRUE(server.running());
  const std::string url = server.Url("slow");
  Handle slowConnection(Connect(session.h, u"127.0.0.1",
                                static_cast<INTERNET_PORT>(std::stoul(url.substr(url.rfind(':') + 1)))));
  Handle slow(HttpOpenRequestW(slowConnection.h, u"POST", u"/slow", nullptr, nullptr, nullptr, 0, 0));
  const std::vector<uint8_t> query = Query();
  EXPECT_FALSE(HttpSendRequestA(slow.h, "Content-Type: application/timestamp-query\r\n", 0xFFFFFFFFu,
                                const_cast<uint8_t*>(query.data()), static_cast<DWORD>(query.size())));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

TEST(PlatformInet, UntrustedCertificateAndOversizedAnswerFail) {
  zq::test::TimestampServer server;
  ASSERT_TRUE(server.running());
  Handle session(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  const auto portOf = [](const std::string& url) {
    return static_cast<INTERNET_PORT>(std::stoul(url.substr(url.rfind(':') + 1)));
  };
  const std::vector<uint8_t> query = Query();
  struct Case {
    std::string url;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {server.UntrustedHttpsUrl("good"), INTERNET_FLAG_SECURE, ERROR_INTERNET_INVALID_CA},
      {server.Url("oversized"), 0, ERROR_INTERNET_RESPONSE_TOO_LARGE},
  };
  for (const Case& c : cases) {
    const std::string base = c.url.substr(0, c.url.rfind('/'));
    Handle connection(Connect(session.h, u"127.0.0.1", portOf(base)));
    const std::string path = c.url.substr(c.url.rfind('/'));
    const std::u16string widePath(path.begin(), path.end());
    Handle request(HttpOpenRequestW(connection.h, u"POST", widePath.c_str(), nullptr, nullptr, nullptr, c.flags, 0));
    EXPECT_FALSE(HttpSendRequestA(request.h, "Content-Type: application/timestamp-query\r\n", 0xFFFFFFFFu,
                                  const_cast<uint8_t*>(query.data()), static_cast<DWORD>(query.size())))
        << c.url;
    EXPECT_EQ(GetLastError(), c.error) << c.url;
  }
}

}  // namespace
