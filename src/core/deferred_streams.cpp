// Flate stream objects with their compression on the worker threads when
// the host allows them, else compressed here and written at once.
#include <algorithm>
#include <cstring>

#include "core/file_output.h"
#include "core/pdf_exporter.h"
#include "support/error.h"

void PdfExporter::StartStreamPipeline() {
  const unsigned threads = CompressionThreadsFromEnvironment();
  if (threads == 0) return;
  pipeline_.pool = std::make_unique<CompressionPool>(threads);
  if (!pipeline_.active()) pipeline_.pool.reset();
}

void PdfExporter::StopStreamPipeline() {
  FillStreamHoles();
  pipeline_.pool.reset();
}

void PdfExporter::FillStreamHoles() {
  while (pipeline_.HasHoles()) FillOldestHole();
}

uint32_t PdfExporter::WriteDeflatedObject(const uint8_t* bytes, size_t n, bool newlineAfterDict,
                                          StreamDictionaryWriter dictionary) {
  const uint32_t object = ReserveObjects(1);
  if (!pipeline_.active() || pipeline_.filling) {
    const bool compressed = Deflate(bytes, n);
    WriteStreamObject(object, compressed, compressed ? CompressedData() : bytes,
                      compressed ? CompressedLength() : n, newlineAfterDict, dictionary);
    return object;
  }
  // What is back already goes into its place first.
  while (pipeline_.HasHoles() && pipeline_.pool->IsDone(*pipeline_.pending.front().job)) FillOldestHole();
  PendingStream stream;
  stream.position = OutputPosition();
  stream.object = object;
  stream.job = pipeline_.pool->Submit(std::vector<uint8_t>(bytes, bytes + n));
  stream.dictionary = std::move(dictionary);
  stream.newlineAfterDict = newlineAfterDict;
  pipeline_.pending.push_back(std::move(stream));
  pipeline_.pendingBytes += n;
  while (pipeline_.pendingBytes > StreamPipeline::kPendingLimit ||
         pipeline_.pending.size() > StreamPipeline::kPendingStreams)
    FillOldestHole();
  return object;
}

void PdfExporter::WriteStreamObject(uint32_t object, bool compressed, const uint8_t* data, size_t n,
                                    bool newlineAfterDict, const StreamDictionaryWriter& dictionary) {
  BeginObject(object);
  WriteDictBegin(newlineAfterDict);
  dictionary(compressed, n);
  WriteDictEnd();
  WriteStream(data, n);
  EndObject();
}

void PdfExporter::FillOldestHole() {
  PendingStream& stream = pipeline_.pending.front();
  pipeline_.pool->Wait(*stream.job);
  if (stream.job->error) std::rethrow_exception(stream.job->error);
  const CompressionPool::Job& job = *stream.job;

  // The object is written at the end, then turned into its place.
  const uint32_t current = currentObject_;
  const uint64_t end = OutputPosition();
  pipeline_.filling = true;
  const std::vector<uint8_t>& body = job.compressed ? job.output : job.input;
  WriteStreamObject(stream.object, job.compressed, body.data(), body.size(), stream.newlineAfterDict,
                    stream.dictionary);
  pipeline_.filling = false;
  const uint64_t inserted = OutputPosition() - end;
  // Nothing at or after the oldest hole has left the buffer.
  if (stream.position < flushed_) RaiseError(kErrorInternal);
  std::rotate(start_ + (stream.position - flushed_), start_ + (end - flushed_), cursor_);
  offsets_[stream.object] = stream.position;
  for (size_t i = 0; i < pipeline_.pending.size(); ++i) {
    PendingStream& later = pipeline_.pending[i];
    if (i != 0) later.position += inserted;
    for (uint32_t number : later.later) offsets_[number] += inserted;
  }
  currentObject_ = current;
  pipeline_.pendingBytes -= job.input.size();
  pipeline_.pending.pop_front();
}

void PdfExporter::FlushBeforeFirstHole() {
  const uint64_t before = pipeline_.FirstHole() - flushed_;
  if (before == 0) return;
  if (flushed_ + before > kMaxOutputBytes) ThrowBadAlloc();
  WriteAllToFile(output_, start_, before, kErrorWrite);
  const uint64_t held = HeldBytes();
  std::memmove(start_, start_ + before, held - before);
  cursor_ -= before;
  flushed_ += before;
}
