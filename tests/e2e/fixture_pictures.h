// The pictures libUEMF writes for the picture tests (tests/fixtures/emfplus):
// their records, spliced between a page's picture comments.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/emf_builder.h"

namespace picture_test {

// The records of a fixture between its header and its end-of-file record.
struct FixtureRecordBytes {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
};

inline FixtureRecordBytes FixtureRecords(const std::string& name) {
  std::ifstream in(std::string(ZQ_EMFPLUS_FIXTURES_DIR) + "/" + name + ".emf", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FixtureRecordBytes records;
  size_t at = 0;
  while (at + 8 <= file.size()) {
    uint32_t type = 0, size = 0;
    std::memcpy(&type, file.data() + at, 4);
    std::memcpy(&size, file.data() + at + 4, 4);
    if (size < 8 || at + size > file.size()) break;
    if (type != 1 && type != 14) {  // not the header, not the end
      records.bytes.insert(records.bytes.end(), file.begin() + static_cast<long>(at),
                           file.begin() + static_cast<long>(at + size));
      ++records.count;
    }
    at += size;
  }
  EXPECT_GT(records.count, 0u) << name;
  return records;
}

// Draws the fixture's records as the picture of the page.
inline std::function<void(zq::host::EmfBuilder&)> FixturePage(const std::string& name) {
  return [records = FixtureRecords(name)](zq::host::EmfBuilder& emf) { emf.RawBytes(records.bytes, records.count); };
}

}  // namespace picture_test
