// Texts inside the payloads of the link and destination comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The UTF-16 text at `offset` of the comment data (`size` bytes), up to its
// NUL. None when the NUL does not lie inside the data, or the text is empty:
// a comment whose text runs off its end is malformed.
std::optional<std::u16string> ReadCommentText(const uint8_t* data, uint32_t size, uint32_t offset);
