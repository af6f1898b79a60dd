// class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h
// DHCP contexts whose catalogues know the header fields and the options of the packet tests.
#pragma once
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <cstdio>
#include <string>

namespace dhcp::test {

/// A DHCPv4 context whose catalogue knows the header fields and the options the vectors use.
class V4Context : public TestContext {
public:
    // The 4 handed to the base selects DHCPv4. The tables are entered in the body because define
    // belongs to the base, which is fully constructed by then.
    explicit V4Context(qel::CMasterController* controller = nullptr) : TestContext(4, controller) {
        // Rows hold key, type and name. The keys are negative, -18 to -32 with each used once, so
        // a header field can't collide with an option code in the table below.
        const char* const header[][3] = {
            {"-18", "ipaddress", "ciaddr"}, {"-19", "ipaddress", "yiaddr"},
            {"-20", "ipaddress", "siaddr"}, {"-21", "ipaddress", "giaddr"},
            {"-31", "ipaddress", "magic-cookie"}, {"-22", "string", "sname"},
            {"-32", "string", "file"},      {"-25", "8bit", "op"},
            {"-26", "8bit", "htype"},       {"-27", "8bit", "hlen"},
            {"-28", "8bit", "hops"},        {"-23", "16bit", "flags"},
            {"-30", "byte_sequence", "chaddr"}, {"-24", "16bit", "secs"},
            {"-29", "32bit", "xid"},
        };
        for (const auto& h : header) define(h[0], h[1], h[2]);
        // The fourth string holds attributes, empty for none. A slash makes a path: "82/1" is
        // sub-option 1 inside option 82. Codes 1000 and 1011 exceed 255, so they can't be the
        // one-byte code of a DHCPv4 option on the wire.
        const char* const catalogue[][4] = {
            {"1", "ipaddress", "subnet-mask", ""},
            {"3", "ipaddress", "routers", "arrayed=true"},
            {"6", "ipaddress", "domain-name-servers", "arrayed=true"},
            {"12", "string", "host-name", ""},
            {"50", "ipaddress", "requested-address", ""},
            {"51", "time", "lease-time", ""},
            {"53", "8bit", "message-type", ""},
            {"54", "ipaddress", "server-identifier", ""},
            {"55", "8bit", "parameter-request-list", "arrayed=true"},
            {"56", "string", "message", ""},
            {"57", "16bit", "max-message-size", ""},
            {"58", "time", "renewal-time", ""},
            {"59", "time", "rebinding-time", ""},
            {"61", "byte_sequence", "client-identifier", ""},
            {"66", "string", "tftp-server", ""},
            {"67", "string", "bootfile-name", ""},
            {"82", "subencoded", "relay-agent-information", ""},
            {"82/1", "byte_sequence", "circuit-id", ""},
            {"82/2", "byte_sequence", "remote-id", ""},
            {"255", "control", "end", ""},
            {"1000", "string", "control-file", ""},
            {"1011", "boolean", "control-small", ""},
        };
        for (const auto& d : catalogue) define(d[0], d[1], d[2], d[3]);
    }
};

/// A DHCPv6 context whose catalogue knows the header fields of messages and relay layers and the
/// options the packet tests use, IA_NA with its sub-options and one server control option.
class V6Context : public TestContext {
public:
    explicit V6Context(qel::CMasterController* controller = nullptr) : TestContext(6, controller) {
        // Each fixed_offsets triple gives sub-option number, byte offset and length. In option 3,
        // "2,4,4" places 3/2 (t1) at bytes 4 to 7; the last triple starts at 12, after three
        // 4-byte fields, and its length 0 goes with the nested options, which have no fixed size.
        // In 3/4/5 they start at 24, after 16 + 4 + 4. Keep the triples in step with the rows
        // below them.
        const char* const catalogue[][4] = {
            {"-256", "8bit", "msg-type", ""},
            {"-255", "24bit", "transaction-id", ""},
            {"-254", "8bit", "hop-count", ""},
            {"-253", "ipaddress", "link-address", ""},
            {"-252", "ipaddress", "peer-address", ""},
            {"1", "byte_sequence", "clientid", ""},
            {"2", "byte_sequence", "serverid", ""},
            {"3", "fixed_offset", "ia-na", "fixed_offsets=\"1,0,4\",\"2,4,4\",\"3,8,4\",\"4,12,0\""},
            {"3/1", "32bit", "iaid", ""},
            {"3/2", "time", "t1", ""},
            {"3/3", "time", "t2", ""},
            {"3/4", "subencoded", "options", ""},
            {"3/4/5", "fixed_offset", "iaaddr", "fixed_offsets=\"1,0,16\",\"2,16,4\",\"3,20,4\",\"4,24,0\""},
            {"3/4/5/1", "ipaddress", "address", ""},
            {"3/4/5/2", "time", "preferred-lifetime", ""},
            {"3/4/5/3", "time", "valid-lifetime", ""},
            {"3/4/5/4", "subencoded", "options", ""},
            {"4", "byte_sequence", "ia-ta", ""},
            {"6", "16bit", "oro", "arrayed=true"},
            {"7", "8bit", "preference", ""},
            {"8", "16bit", "elapsed-time", ""},
            {"9", "byte_sequence", "relay-msg", ""},
            {"11", "byte_sequence", "auth", ""},
            {"13", "byte_sequence", "status-code", ""},
            {"18", "byte_sequence", "interface-id", ""},
            {"19", "8bit", "reconf-msg", ""},
            {"25", "byte_sequence", "ia-pd", ""},
            {"37", "byte_sequence", "remote-id", ""},
            {"100001", "string", "control-note", ""},
        };
        for (const auto& d : catalogue) define(d[0], d[1], d[2], d[3]);
    }
};

/// What a python script prints for a datagram (its hex is sys.argv[1]), or "" when python3
/// with scapy is not installed or the script fails.
inline std::string scapyDissect(const std::string& script, const unsigned char* data,
                                uint64_t length) {
    std::string hexText;
    // Two digits and the terminating zero.
    char pair[3];
    for (uint64_t i = 0; i < length; ++i) {
        // The unsigned type of data keeps each value within two digits: 0x80 gives "80", where a
        // signed char would be widened to ffffff80 and cut to "ff".
        std::snprintf(pair, sizeof pair, "%02x", data[i]);
        hexText += pair;
    }
    // The shell sees the script inside double quotes, so a script must not hold unescaped double
    // quotes, dollar signs or backticks; single-quoted Python strings pass unchanged. Error output
    // is dropped so that a traceback never mixes with the result.
    const std::string command =
        "/usr/bin/python3 -c \"import sys\n" + script + "\" " + hexText + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // This covers only a failure to start the shell. When python3 is absent the pipe still opens
    // and simply delivers nothing.
    if (pipe == nullptr) return "";
    std::string out;
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    // Waits for the shell to end; its exit status is not used.
    pclose(pipe);
    // The line break that print adds is still at the end, so exact comparisons must include it.
    return out;
}

} // namespace dhcp::test
