// A check that a host's XML fragment can stand inside our XMP packet.
#pragma once

#include <initializer_list>
#include <string_view>

// True when `utf8` is exactly one well-formed element named `rootName`
// (nothing before or after it): balanced tags, quoted and unique attributes,
// only the predefined entities and character references, no processing
// instruction, DOCTYPE or "<?" anywhere, no character XML forbids, and every
// prefix declared within the fragment or among `prefixesInScope`.
bool IsWellFormedXmlFragment(std::string_view utf8, std::string_view rootName,
                             std::initializer_list<std::string_view> prefixesInScope);
