#include <mu/TextEncoding.h>

namespace mu
{
const char* wideEncodingOf(const unsigned char* b, std::size_t n)
{
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
        return "UTF-32LE";
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
        return "UTF-32BE";
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return "UTF-16LE";
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return "UTF-16BE";
    if (n < 4)
        return nullptr;
    // Which of the first four bytes are zero: 1 for byte 0, 2 for byte 1, ...
    const unsigned zeros = (b[0] == 0) | (b[1] == 0) << 1 | (b[2] == 0) << 2 | (b[3] == 0) << 3;
    switch (zeros)
    {
    case 0b1110: return "UTF-32LE"; // x 0 0 0
    case 0b0111: return "UTF-32BE"; // 0 0 0 x
    case 0b1010: return "UTF-16LE"; // x 0 y 0
    case 0b0101: return "UTF-16BE"; // 0 x 0 y
    default: return nullptr;
    }
}
} // namespace mu
