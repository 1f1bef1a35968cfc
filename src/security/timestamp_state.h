// The time stamp of the signature being made: the request sent to the
// server and the answer, which becomes the token once it is accepted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "support/byte_buffer.h"
#include "zq_pdf.h"  // the causes a failed time stamp is reported with

struct TimestampState {
  static constexpr size_t kRequestSize = 53;
  static constexpr size_t kImprintOffset = 20;
  static constexpr size_t kImprintSize = 20;
  static constexpr size_t kNonceOffset = 42;
  static constexpr size_t kNonceSize = 8;
  // No time-stamp answer comes near this; the HTTP layer caps it as well.
  static constexpr uint32_t kMaxReply = 1u << 20;

  // The whole time-stamp step of one signature, all rounds and servers,
  // when the HTTP layer does not say how long one exchange may take.
  static constexpr uint32_t kDefaultStepMs = 30000;

  uint8_t request[kRequestSize] = {};
  ByteBuffer reply;
  uint32_t replyLength = 0;  // the answer, then the token alone
  size_t nextServer = 0;

  // One signature's time stamp: its deadline (set by the first request),
  // whether its room has been grown once for a token, and why the last
  // attempt failed (a ZQ_TSA_* value).
  bool deadlineSet = false;
  std::chrono::steady_clock::time_point deadline;
  bool grownForToken = false;
  uint32_t failure = 0;
  // Why the export's last time stamp that was not obtained is missing,
  // required or not (0: none is); the host gets it as the last error.
  uint32_t missed = 0;

  void StartSignature() {
    nextServer = 0;
    deadlineSet = false;
    grownForToken = false;
    failure = 0;
  }
};

// The DER TimeStampReq with a SHA-1 imprint, a nonce and certReq true,
// imprint and nonce zero.
extern const uint8_t kTimestampRequestTemplate[TimestampState::kRequestSize];

// Puts 8 bytes into the request's nonce as a positive INTEGER in its
// shortest form (top bit clear, first byte not zero).
void SetTimestampNonce(uint8_t* request, const uint8_t* bytes);

// One DER element inside a larger input.
struct DerSpan {
  const uint8_t* bytes;
  uint32_t length;
};
