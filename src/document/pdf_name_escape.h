// The body of a PDF name made from arbitrary bytes.
#pragma once

#include <cstdint>
#include <string>

bool IsPdfDelimiter(uint8_t byte);
// A byte that stands for itself in a name: "!" to "~", neither "#" nor a
// delimiter.
bool IsPdfRegularChar(uint8_t byte);
// Every other byte becomes "#" and two lower-case hexadecimal digits.
void EscapePdfName(const std::string& source, std::string& destination);
