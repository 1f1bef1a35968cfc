// Worker threads that compress stream bodies while the export goes on. Only
// a host that allows threads gets them (ZQ_PDF_THREADS); the pool belongs to
// one export and its threads end before the export call returns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CompressionPool {
 public:
  struct Job {
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;  // the compressed bytes, when `compressed`
    bool compressed = false;
    std::exception_ptr error;  // what went wrong on the worker
    bool done = false;         // under the pool's lock
  };

  // No threads at all when none can be started.
  explicit CompressionPool(unsigned threads);
  ~CompressionPool();
  CompressionPool(const CompressionPool&) = delete;
  CompressionPool& operator=(const CompressionPool&) = delete;

  bool running() const { return !threads_.empty(); }
  std::shared_ptr<Job> Submit(std::vector<uint8_t> input);
  bool IsDone(const Job& job);
  void Wait(const Job& job);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The worker count the host asks for through ZQ_PDF_THREADS: unset, empty
// or not a number means none; 0 one per core the process may use (its
// affinity mask and cgroup CPU quota); never more than kMaxThreads.
unsigned CompressionThreadsFromEnvironment();
constexpr unsigned kMaxCompressionThreads = 8;

// The room a Flate stream of n bytes is compressed into; zlib's bound for
// incompressible input is far below it.
uint64_t DeflateRoom(size_t n);
// zlib at level 9 into `out` (resized to the room, then to the result);
// false when zlib fails.
bool DeflateInto(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out);
