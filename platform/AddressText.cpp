// platform/AddressText.cpp
#include "platform/AddressText.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qel::platform {

namespace {

// Turns addresses held as bytes in network order into text, and IPv6 text back into bytes.
// addressToText picks the form by family: appendDotted writes four IPv4 bytes, while ipv6Text
// joins sixteen bytes into eight groups and shortens the zeros. The append helpers add to the
// string they are given, so their callers start with the text that belongs in front.
void appendDecimal(std::string& text, unsigned value) {
    // Three digits are enough because the values come from single bytes, at most 255; they are
    // produced last digit first.
    char digits[3];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        text += digits[--n];
}

void appendDotted(std::string& text, const uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) {
        if (i != 0)
            text += '.';
        appendDecimal(text, bytes[i]);
    }
}

void appendHex(std::string& text, unsigned value) {
    static const char kDigits[] = "0123456789abcdef";
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (value >> shift) & 0xF;
        // Leading zeros are dropped but later ones stay, and the last digit is written regardless:
        // 0x0db8 gives "db8", 0x1001 gives "1001", 0 gives "0".
        if (digit != 0 || started || shift == 0) {
            text += kDigits[digit];
            started = true;
        }
    }
}

std::string ipv6Text(const uint8_t* bytes) {
    unsigned words[8];
    for (int i = 0; i < 8; ++i)
        words[i] = (static_cast<unsigned>(bytes[2 * i]) << 8) | bytes[2 * i + 1];

    std::string text;
    const bool mapped = words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0 &&
                        words[4] == 0 && words[5] == 0xFFFF;
    if (mapped) {
        text = "::ffff:";
        appendDotted(text, bytes + 12);
        return text;
    }

    // The first longest run of zero groups; a single zero group is never shortened.
    int bestStart = -1, bestLength = 0;
    for (int i = 0; i < 8;) {
        if (words[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && words[j] == 0)
            ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    if (bestLength < 2)
        bestStart = -1;

    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            // Stops on the run's last group, so that the loop's own increment reaches the group
            // after it.
            i += bestLength - 1;
            continue;
        }
        // The group after the run gets no colon, since "::" already separates it: in
        // 2001:db8:0:0:0:0:0:1 the run starts at 2 with length 5, so group 7 follows directly,
        // giving "2001:db8::1".
        if (i != 0 && i != bestStart + bestLength)
            text += ':';
        appendHex(text, words[i]);
    }
    return text;
}

} // namespace

bool ipv6FromText(const char* text, uint8_t (&bytes)[16]) {
    if (text == nullptr)
        return false;
    in6_addr address;
    if (::inet_pton(AF_INET6, text, &address) != 1)
        return false;
    for (int i = 0; i < 16; ++i)
        bytes[i] = address.s6_addr[i];
    return true;
}

int32_t addressToText(int32_t family, const uint8_t* bytes, std::string& text) {
    if (family == AF_INET) {
        std::string result;
        appendDotted(result, bytes);
        text = result;
        return 0;
    }
    if (family == AF_INET6) {
        text = ipv6Text(bytes);
        return 0;
    }
    return EAFNOSUPPORT;
}

} // namespace qel::platform
