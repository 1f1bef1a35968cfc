// Resources carried by a loaded object as ELF notes of the owner
// ZQ_RESOURCE_NOTE_OWNER: the note type is the resource type, the
// description a u32 id, a u32 length and the bytes. Only integer ids and
// types are offered.
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "kernel/module_lookup.h"
#include "platform/kernel.h"

namespace {

constexpr size_t kOwnerSize = sizeof ZQ_RESOURCE_NOTE_OWNER;  // with its terminator
constexpr size_t kDescriptionHead = 8;                        // id and length

struct Resource {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
};

// What FindResourceA has handed out: resource handles (the address of the
// note) and the data addresses LoadResource answers for them.
struct FoundResources {
  // Guards both tables below; all four entry points take it.
  std::mutex mutex;
  std::unordered_map<uintptr_t, Resource> byHandle;
  // Kept apart from byHandle because LockResource receives a data address, not a note address, and
  // must recognise it without reading through it.
  std::unordered_set<uintptr_t> data;
};

// Allocated once and never destroyed, so resource calls made while static objects are being torn
// down still find the tables.
FoundResources& Found() {
  static auto* found = new FoundResources;
  return *found;
}

struct Search {
  uintptr_t module = 0;
  uint32_t type = 0;
  uint32_t id = 0;
  bool objectFound = false;
  bool typeFound = false;
  const BYTE* note = nullptr;
  Resource resource;
};

// Works only for an alignment that is a power of two: 13 rounded to 4 is (13 + 3) & ~3 = 16.
size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

uint32_t ReadU32(const BYTE* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Looks for the resource among the notes of one segment; every size is
// checked against the segment before it is used.
bool SearchNotes(const BYTE* notes, size_t size, size_t alignment, Search* search) {
  // Stays at or below size, since each advance is checked first; otherwise the unsigned size - at
  // in the loop condition would wrap to a huge value.
  size_t at = 0;
  while (size - at >= sizeof(ElfW(Nhdr))) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes + at, sizeof header);
    const size_t nameStart = at + sizeof header;
    const size_t nameSpan = RoundUp(header.n_namesz, alignment);
    if (nameSpan > size - nameStart) return false;
    const size_t descriptionStart = nameStart + nameSpan;
    if (header.n_descsz > size - descriptionStart) return false;
    const BYTE* description = notes + descriptionStart;
    if (header.n_namesz == kOwnerSize && std::memcmp(notes + nameStart, ZQ_RESOURCE_NOTE_OWNER, kOwnerSize) == 0 &&
        header.n_type == search->type) {
      // Set before the id is compared, so that FindResourceA can tell a wrong id from a missing
      // type.
      search->typeFound = true;
      if (header.n_descsz >= kDescriptionHead && ReadU32(description) == search->id) {
        const uint32_t length = ReadU32(description + 4);
        // The subtraction cannot wrap, as n_descsz was just found to be at least 8. A description
        // of 20 bytes can hold a length up to 12; a larger one makes the walk pass on to the next
        // note.
        if (length <= header.n_descsz - kDescriptionHead) {
          search->note = notes + at;
          search->resource = Resource{description + kDescriptionHead, length};
          return true;
        }
      }
    }
    const size_t descriptionSpan = RoundUp(header.n_descsz, alignment);
    // The final note may lack its trailing padding. It has already been compared by now, so ending
    // the walk here loses nothing.
    if (descriptionSpan > size - descriptionStart) return false;
    at = descriptionStart + descriptionSpan;
  }
  return false;
}

// Callback of dl_iterate_phdr: 0 moves on to the next object, 1 ends the iteration. The object
// holding the module address ends it even without a match, since no other object is the one asked
// for.
int VisitObject(dl_phdr_info* object, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  static const uintptr_t pageMask = ~(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
  bool contains = false;
  for (ElfW(Half) i = 0; i < object->dlpi_phnum && !contains; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    // The start is rounded down to its page because the mapping begins there: with 4096-byte
    // pages, a segment at 0x1234 also accepts 0x1000. The end is not rounded.
    contains = search->module >= (start & pageMask) && search->module < start + segment.p_memsz;
  }
  if (!contains) return 0;
  search->objectFound = true;
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const auto* notes = reinterpret_cast<const BYTE*>(object->dlpi_addr + segment.p_vaddr);
    // Notes are padded to their segment's alignment: 4, or 8 for some.
    const size_t alignment = segment.p_align == 8 ? 8 : 4;
    if (SearchNotes(notes, segment.p_filesz, alignment, search)) break;
  }
  return 1;
}

bool IsIntegerResource(const char* value) { return reinterpret_cast<uintptr_t>(value) <= 0xFFFF; }

}  // namespace

extern "C" {

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  if (module == nullptr) module = zq::platform::MainProgramModule();
  Search search;
  search.module = reinterpret_cast<uintptr_t>(module);
  search.id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
  search.type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(type));
  if (!IsIntegerResource(type)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!IsIntegerResource(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  dl_iterate_phdr(VisitObject, &search);
  if (!search.objectFound) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (search.note == nullptr) {
    SetLastError(search.typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  FoundResources& found = Found();
  std::lock_guard lock(found.mutex);
  try {
    // The key is the note's address, so finding the same resource again yields the same handle.
    found.byHandle.insert_or_assign(reinterpret_cast<uintptr_t>(search.note), search.resource);
    found.data.insert(reinterpret_cast<uintptr_t>(search.resource.bytes));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return const_cast<BYTE*>(search.note);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  FoundResources& found = Found();
  std::lock_guard lock(found.mutex);
  auto entry = found.byHandle.find(reinterpret_cast<uintptr_t>(resource));
  if (entry == found.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<BYTE*>(entry->second.bytes);
}

// Hands back the address it was given once that is known to come from a found resource. There is
// no lock count, so nothing has to be released.
void* LockResource(HGLOBAL resource) {
  FoundResources& found = Found();
  std::lock_guard lock(found.mutex);
  if (found.data.count(reinterpret_cast<uintptr_t>(resource)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return resource;
}

// A result of 0 is ambiguous: an empty resource also has size 0, but only an unknown handle sets
// the last error.
DWORD SizeofResource(HMODULE, HRSRC resource) {
  FoundResources& found = Found();
  std::lock_guard lock(found.mutex);
  auto entry = found.byHandle.find(reinterpret_cast<uintptr_t>(resource));
  if (entry == found.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return entry->second.size;
}

}  // extern "C"
