#include "core/compression_pool.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "core/usable_cores.h"

uint64_t DeflateRoom(size_t n) { return std::max<uint64_t>(uint64_t{n} + 1000, (uint64_t{n} * 105 + 50) / 100); }

bool DeflateInto(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out) {
  out.resize(DeflateRoom(n == 0 ? 1 : n));
  uLongf length = static_cast<uLongf>(out.size());
  static constexpr Bytef kNothing = 0;
  if (compress2(out.data(), &length, n ? bytes : &kNothing, static_cast<uLong>(n), 9) != Z_OK) return false;
  out.resize(length);
  return true;
}

unsigned CompressionThreadsFromEnvironment() {
  const char* text = std::getenv("ZQ_PDF_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long count = std::strtoul(text, &end, 10);
  if (*end != '\0' || text[0] == '-') return 0;
  if (count == 0) return std::clamp(UsableCores(), 1u, kMaxCompressionThreads);
  return static_cast<unsigned>(std::min<unsigned long>(count, kMaxCompressionThreads));
}

CompressionPool::CompressionPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back(&CompressionPool::Work, this);
    } catch (const std::system_error&) {
      break;  // fewer workers, or none: the export compresses itself
    }
  }
}

CompressionPool::~CompressionPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();  // what nobody waits for any more
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<CompressionPool::Job> CompressionPool::Submit(std::vector<uint8_t> input) {
  auto job = std::make_shared<Job>();
  job->input = std::move(input);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  work_.notify_one();
  return job;
}

bool CompressionPool::IsDone(const Job& job) {
  std::lock_guard lock(mutex_);
  return job.done;
}

void CompressionPool::Wait(const Job& job) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return job.done; });
}

void CompressionPool::Work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      job->compressed = DeflateInto(job->input.data(), job->input.size(), job->output);
    } catch (...) {
      job->error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    done_.notify_all();
  }
}
