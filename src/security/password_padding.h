// Passwords as the standard security handler takes them: converted to the
// ANSI code page, cut to 32 bytes and filled up with the padding string.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kPaddedPasswordBytes = 32;
extern const uint8_t kPasswordPadding[kPaddedPasswordBytes];

// Fills `padded` (the padding string alone for a null or empty password) and
// answers whether a password was given. Raises error 9 for a pointer that
// cannot be read and for a character the code page cannot represent: either
// would otherwise protect the document with a password nobody typed.
bool PadPassword(const char16_t* password, uint8_t padded[kPaddedPasswordBytes]);
