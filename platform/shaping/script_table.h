// The scripts the items are tagged with: eScript numbers, their properties
// (complex or not, GDI character set) and the HarfBuzz script each stands
// for.
#pragma once

#include <hb.h>

#include <cstdint>

#include "platform/shaping.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// The eScript of a character's HarfBuzz script; SCRIPT_UNDEFINED for the
// common and inherited scripts, which take their neighbours' script.
uint16_t ScriptOfHbScript(hb_script_t script);
// HB_SCRIPT_INVALID for SCRIPT_UNDEFINED and the catch-all scripts, whose
// script HarfBuzz then guesses from the text.
hb_script_t HbScriptOf(uint16_t script);
// False for numbers past the table.
bool IsComplexScript(uint16_t script);
uint16_t ScriptCount();

}  // namespace zq::platform

#pragma GCC visibility pop
