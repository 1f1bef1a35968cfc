/*
 * Exercises the layer that all PDF output passes through: object numbers and their offsets, the
 * buffer behind the writes, and streams. An object's offset is its position in the whole output,
 * so it has to count bytes already flushed to a file as well as those still held. Output to memory
 * is never flushed here and the buffer grows instead. The tests compare the bytes written since a
 * mark, or the counters before and after a write.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/file_output.h"
#include "exporter_fixture.h"
#include "support/error.h"

namespace {

TEST(ObjectNumbering, ReservationsAndForwardReferences) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  // Objects 1 and 2 are the default graphics state and the colour space.
  ASSERT_EQ(e.last_object(), 2u);
  EXPECT_EQ(e.ReserveObjects(0), 0u);
  EXPECT_EQ(e.last_object(), 2u);
  // A reservation returns its first number: six objects take 3 to 8, so the next new object is 9.
  // The offsets then have ten slots, as slot 0 belongs to no object handed out here.
  EXPECT_EQ(e.ReserveObjects(6), 3u);
  EXPECT_EQ(e.current_object(), 3u);
  EXPECT_EQ(e.NewObject(), 9u);
  EXPECT_EQ(e.offsets().size(), 10u);
  EXPECT_EQ(e.offsets()[5], 0u);  // reserved, not yet written

  const uint64_t position = e.OutputPosition();
  const uint64_t mark = e.HeldBytes();
  // Opening a reserved number later fills in its offset, which is how an object can be referred to
  // before it is written.
  e.BeginObject(5);
  EXPECT_EQ(e.offsets()[5], position);
  EXPECT_EQ(e.current_object(), 5u);
  e.EndObject();
  EXPECT_EQ(fixture.Since(mark), "5 0 obj\nendobj\n");
  EXPECT_THROW(e.BeginObject(10), vk::exception);  // never handed out
}

TEST(OutputBuffer, MemoryOutputGrowsByDoubling) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  EXPECT_EQ(e.capacity(), 100000u);
  const std::string piece(1000, 'x');
  while (e.HeldBytes() + piece.size() <= 250000) e.Write(piece.data(), piece.size());
  // Begin has already written some bytes, so whole pieces do not land on 250000 exactly; this adds
  // the rest, which is less than one piece. From 100000 the capacity doubles twice, to 400000.
  e.Write(piece.data(), 250000 - e.HeldBytes());
  EXPECT_EQ(e.HeldBytes(), 250000u);
  EXPECT_EQ(e.capacity(), 400000u);
  EXPECT_EQ(e.flushed(), 0u);
}

TEST(OutputBuffer, FileOutputFlushesAndOffsetsCountFlushedBytes) {
  char path[] = "/tmp/zq_output_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  {
    // The inner block destroys the fixture before the descriptor is closed, so the exporter never
    // outlives the file it writes to.
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin(nullptr, reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)));
    const uint64_t before = e.OutputPosition();
    const std::string piece(4000, 'y');
    for (int i = 0; i < 60; ++i) e.Write(piece.data(), piece.size());
    ASSERT_GT(e.flushed(), 0u);
    // 60 pieces of 4000 bytes. The offset must include them all, although part of them has left
    // the buffer.
    const uint64_t expected = before + 240000;
    EXPECT_EQ(e.NewObject(), 3u);
    EXPECT_EQ(e.offsets()[3], expected);
    EXPECT_EQ(static_cast<uint64_t>(lseek(fd, 0, SEEK_END)), e.flushed());
  }
  close(fd);
  unlink(path);
}

// Writes to /dev/full fail with a full disk error. An error code of 0 asks for a false result, any
// other for an exception.
TEST(OutputBuffer, WriteAllToFileReportsFailures) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(full));
  EXPECT_TRUE(WriteAllToFile(handle, "abc", 0, 0));  // nothing to write
  EXPECT_FALSE(WriteAllToFile(handle, "abc", 3, 0));
  EXPECT_THROW(WriteAllToFile(handle, "abc", 3, kErrorWrite), vk::exception);
  EXPECT_FALSE(WriteAllToFile(INVALID_HANDLE_VALUE, "abc", 3, 0));
  close(full);
}

TEST(Streams, DeflateRoundTripsAndHandlesEmptyInput) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  for (const std::string& input : {std::string(), std::string("BT /F1 12 Tf ET\n"), std::string(70000, 'q')}) {
    ASSERT_TRUE(e.Deflate(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
    // The extra byte gives the empty input a buffer that is not empty, and would let output longer
    // than the input show up in the comparison.
    std::string inflated(input.size() + 1, '\0');
    uLongf length = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length, e.CompressedData(),
                         static_cast<uLong>(e.CompressedLength())),
              Z_OK);
    EXPECT_EQ(inflated.substr(0, length), input);
  }
}

TEST(Streams, StreamBodyIsFramed) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const uint64_t mark = e.HeldBytes();
  std::string body = "0 0 m";
  e.WriteStream(reinterpret_cast<uint8_t*>(body.data()), body.size());
  EXPECT_EQ(fixture.Since(mark), "stream\n0 0 m\nendstream\n");
}

// The break is decided before an item is written. Each item, such as " 100 0 R", has 8 characters:
// 16 of them make 128, which is not past the limit, so a 17th follows and the line ends at 136.
// The short tail has no line feed and is not measured.
TEST(Streams, LongReferenceListsBreakAfter128Columns) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const uint64_t mark = e.HeldBytes();
  e.BeginLongList();
  for (uint32_t i = 100; i < 140; ++i) {
    e.BreakLongLine();
    e.Printf(" %u 0 R", i);
  }
  const std::string text = fixture.Since(mark);
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    EXPECT_LE(end - start, 128u + 8u);
    EXPECT_GT(end - start, 128u);
    start = end + 1;
  }
  // Without any break the loop above would check nothing and pass.
  EXPECT_NE(text.find('\n'), std::string::npos);
}

}  // namespace
