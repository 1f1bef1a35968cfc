// The spooler's printer list: the default printer a test has set up, or
// nothing.
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/spooler.h"
#include "testing/hooks.h"

namespace {

struct PrinterTexts {
  std::string name, driver, port;
};

// "device,driver,port" as the profile holds it; blanks after a comma are
// not part of the next field.
PrinterTexts SplitProfile(const std::string& profile) {
  std::string fields[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = i < 2 ? profile.find(',', start) : std::string::npos;
    fields[i] = profile.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos) break;
    start = profile.find_first_not_of(' ', comma + 1);
    if (start == std::string::npos) break;
  }
  return {fields[0], fields[1], fields[2]};
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOL EnumPrintersA(DWORD flags, char* name, DWORD level, BYTE* printers, DWORD bufferSize,
                              DWORD* needed, DWORD* returned) {
  if (needed == nullptr || returned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if ((flags & ~(PRINTER_ENUM_DEFAULT | PRINTER_ENUM_LOCAL)) != 0 || flags == 0) return Fail(ERROR_INVALID_FLAGS);
  // Only the local machine has printers, and only level 2 is offered.
  if (name != nullptr && name[0] != '\0') return Fail(ERROR_INVALID_NAME);
  if (level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (printers == nullptr && bufferSize != 0) return Fail(ERROR_INVALID_USER_BUFFER);

  std::vector<PrinterTexts> list;
  try {
    zq::platform::PrinterSetting printer;
    if (zq::platform::DefaultPrinter(&printer)) list.push_back(SplitProfile(printer.profile));
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }

  uint64_t size = uint64_t{sizeof(PRINTER_INFO_2A)} * list.size();
  for (const PrinterTexts& texts : list) size += texts.name.size() + texts.driver.size() + texts.port.size() + 3;
  if (size > UINT32_MAX) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  *needed = static_cast<DWORD>(size);
  if (size > bufferSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (list.empty()) return TRUE;

  // Records first, then their texts.
  char* text = reinterpret_cast<char*>(printers) + sizeof(PRINTER_INFO_2A) * list.size();
  auto place = [&text](const std::string& value) {
    char* at = text;
    std::memcpy(at, value.c_str(), value.size() + 1);
    text += value.size() + 1;
    return at;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    PRINTER_INFO_2A info{};
    info.pPrinterName = place(list[i].name);
    info.pDriverName = place(list[i].driver);
    info.pPortName = place(list[i].port);
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL | (i == 0 ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    std::memcpy(printers + i * sizeof info, &info, sizeof info);
  }
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}
