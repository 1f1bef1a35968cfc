// Bits of the exporter's flags word, shared by all subsystems.
#pragma once

#include <cstdint>

namespace ExporterFlags {
constexpr uint32_t kPageLimit = 0x1;         // filled rectangles are limited to the page clip
constexpr uint32_t kEncrypt = 0x2;
constexpr uint32_t kOwnRc4 = 0x4;
constexpr uint32_t kNamedInternalLinks = 0x8;
constexpr uint32_t kLinkCarried = 0x10;      // a link was open at the last page end
constexpr uint32_t kLocationIsUrl = 0x20;
constexpr uint32_t kOwnsMetafiles = 0x40;    // metafiles came from the host's callback
constexpr uint32_t kTextObjectOpen = 0x80;
constexpr uint32_t kTextStringOpen = 0x100;
constexpr uint32_t kHostDc = 0x200;
constexpr uint32_t kCreatedDc = 0x400;
constexpr uint32_t kScreenDc = 0x800;
constexpr uint32_t kOutputComplete = 0x1000;
constexpr uint32_t kStraightToFile = 0x4000;
constexpr uint32_t kSign = 0x8000;
constexpr uint32_t kTimestampWanted = 0x40000;
constexpr uint32_t kTimestampRequired = 0x80000;
constexpr uint32_t kTimestampPending = 0x100000;
constexpr uint32_t kFieldOpen = 0x1000000;
constexpr uint32_t kCheckBoxChecked = 0x2000000;
constexpr uint32_t kWritingFieldContent = 0x4000000;
constexpr uint32_t kPdfAMask = 0x30000000;
constexpr uint32_t kPdfAOff = 0x10000000;
constexpr uint32_t kPdfA1 = 0x20000000;
constexpr uint32_t kPdfA3 = 0x30000000;
constexpr uint32_t kCustomXmp = 0x40000000;
constexpr uint32_t kInitial = kPdfAOff | kPageLimit;
}  // namespace ExporterFlags
