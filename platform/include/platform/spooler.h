// The print spooler: the list of printers the system knows. There are none
// unless a test has set up a default printer.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

extern "C" {

#define PRINTER_ENUM_DEFAULT 0x1u
#define PRINTER_ENUM_LOCAL 0x2u

#define PRINTER_ATTRIBUTE_DEFAULT 0x4u
#define PRINTER_ATTRIBUTE_LOCAL 0x40u

typedef struct _PRINTER_INFO_2A {
  char* pServerName;
  char* pPrinterName;
  char* pShareName;
  char* pPortName;
  char* pDriverName;
  char* pComment;
  char* pLocation;
  void* pDevMode;  // no device mode is offered: always null
  char* pSepFile;
  char* pPrintProcessor;
  char* pDatatype;
  char* pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2A;

// Level 2 of the local printers (name null). The records come first, the
// texts they point to after them, all inside the caller's buffer. With too
// little room: FALSE, ERROR_INSUFFICIENT_BUFFER and the size in *needed.
BOOL EnumPrintersA(DWORD flags, char* name, DWORD level, BYTE* printers, DWORD bufferSize, DWORD* needed,
                   DWORD* returned);

}  // extern "C"
