// HTTP and HTTPS requests: a session, a connection to one server and port,
// and requests on it. A request is sent whole and its answer is held in
// memory, then read in pieces. Only http and https are spoken; redirects
// are not followed; the server's certificate, name and dates are always
// checked for https; connecting and the whole exchange are time-limited and
// an answer is limited in size. No signal is ever raised or caught.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

extern "C" {

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;
typedef ULONG_PTR DWORD_PTR;

#define INTERNET_OPEN_TYPE_PRECONFIG 0u
#define INTERNET_SERVICE_HTTP 3u
#define INTERNET_DEFAULT_HTTP_PORT 80u
#define INTERNET_DEFAULT_HTTPS_PORT 443u

// Request flags: NO_CACHE_WRITE, KEEP_CONNECTION and NO_UI change nothing
// here (nothing is cached, every request has its own connection, there is
// no user interface); SECURE makes the request https.
#define INTERNET_FLAG_NO_UI 0x00000200u
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000u
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u

// Error values (GetLastError after a failed call)
#define ERROR_INTERNET_TIMEOUT 12002u
#define ERROR_INTERNET_INTERNAL_ERROR 12004u
#define ERROR_INTERNET_INVALID_URL 12005u
#define ERROR_INTERNET_INVALID_OPTION 12009u
#define ERROR_INTERNET_BAD_OPTION_LENGTH 12010u
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007u
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018u
#define ERROR_INTERNET_CANNOT_CONNECT 12029u
#define ERROR_INTERNET_CONNECTION_ABORTED 12030u
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157u
#define ERROR_INTERNET_INVALID_CA 12045u
#define ERROR_HTTP_HEADER_NOT_FOUND 12150u
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152u
// An answer larger than the limit.
#define ERROR_INTERNET_RESPONSE_TOO_LARGE 12200u

// The largest answer a request accepts.
#define ZQ_INTERNET_MAX_RESPONSE (1u << 20)

// A session; the access type must be INTERNET_OPEN_TYPE_PRECONFIG (the
// environment's proxy settings; the loopback address never goes through a
// proxy), no proxy names, flags 0.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass,
                        DWORD flags);
// A connection to a host name or address (an IPv6 address in brackets);
// port 0 takes the scheme's default. No user name or password.
HINTERNET InternetConnectW(HINTERNET session, const WCHAR* server, INTERNET_PORT port, const WCHAR* user,
                           const WCHAR* password, DWORD service, DWORD flags, DWORD_PTR context);
// A request: verb GET or POST, the path (empty or beginning with '/'),
// version null or "HTTP/1.1", no referrer, accept types (null-terminated
// list, or null).
HINTERNET HttpOpenRequestW(HINTERNET connection, const WCHAR* verb, const WCHAR* object, const WCHAR* version,
                           const WCHAR* referrer, const WCHAR** acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request with extra header lines ("Name: value\r\n" each; length
// -1 for a zero-terminated text) and the body, and receives the whole
// answer. TRUE for any HTTP status; the body is then what is read.
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, void* optional,
                      DWORD optionalLength);
// The bytes of the answer not yet read (0 at its end).
BOOL InternetQueryDataAvailable(HINTERNET request, DWORD* bytesAvailable, DWORD flags, DWORD_PTR context);
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD bytesToRead, DWORD* bytesRead);
BOOL InternetCloseHandle(HINTERNET handle);

// The answer's HTTP status, as a number: HTTP_QUERY_STATUS_CODE with
// HTTP_QUERY_FLAG_NUMBER into a DWORD is the one query offered (any other
// answers ERROR_HTTP_HEADER_NOT_FOUND), once the request has been sent.
#define HTTP_QUERY_STATUS_CODE 19u
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* index);

// Time limits in milliseconds (a DWORD) of a session, connection or
// request, taken over by what it opens: CONNECT_TIMEOUT for connecting,
// RECEIVE_TIMEOUT for the whole exchange. A handle answers the limit it
// has; a limit set is kept, but never above the layer's own (10 s and
// 30 s, or what a test has made them), and 0 returns to that.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2u
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6u
BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD* bufferLength);
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD bufferLength);

}  // extern "C"
