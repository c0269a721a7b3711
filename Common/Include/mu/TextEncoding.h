#pragma once
// Tells a text saved in UTF-16 or UTF-32 from one in UTF-8 by its first
// bytes, so that a reader of UTF-8 names the encoding and the conversion
// rather than refusing the text's bytes or line ends one by one.
#include <cstddef>

namespace mu
{
// The encoding of a text in UTF-16 or UTF-32, as iconv names it (UTF-16LE,
// UTF-16BE, UTF-32LE, UTF-32BE), from its first n bytes: a byte-order mark,
// or the zero bytes of two ASCII characters, which text in UTF-8 holds none
// of. Null for any other text.
const char* wideEncodingOf(const unsigned char* bytes, std::size_t n);
} // namespace mu
