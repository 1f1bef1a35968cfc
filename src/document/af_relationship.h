// Relationship names of embedded files (PDF/A-3 associated files).
#pragma once

#include <string>

// A case-insensitive match of Alternative, Data, Source, Supplement or
// Unspecified is replaced by the name as spelt there; a second-class name
// (at least six characters, the fifth "_", the first four ASCII letters,
// digits or "_") is kept. Anything else, and an empty text, fails.
bool CheckAfRelationship(std::string& name);
