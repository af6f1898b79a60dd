// class_a/standard/CSockDgram.h
#pragma once
#include "class_a/standard/CEndpoint.h"

#include <ace/SOCK_Dgram.h>
#include <ace/Time_Value.h>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <sys/uio.h>

namespace qel {

/// A UDP socket that knows its protocol family and maps every peer to it, so that one IPv6
/// socket serves IPv4 peers as IPv4-mapped addresses. Copies share the socket; destruction
/// does not close it.
class CSockDgram : public ACE_SOCK_Dgram {
public:
    CSockDgram() = default;

    /// Whether the next IPv6 open refuses IPv4 traffic.
    void ipv6_only(bool only) { _ipv6Only = only; }

    /// Binds a new socket of the endpoint's family; 0, or -1 with the system error set.
    int open(const CEndpoint& local, int protocol, bool reuseAddress);
    /// Binds the wildcard address with the port, IPv6 (dual-stack unless IPv6-only) first,
    /// then IPv4; returns the endpoint that worked.
    CEndpoint open(uint16_t port);

    int get_local_addr(CEndpoint& local) const;

    /// Receives one datagram; the sender is stored into peer, mapped to this socket's family.
    ssize_t recv(void* buffer, size_t size, CEndpoint& peer, int flags = 0) const;
    /// As above after waiting for data; a time-out gives -1 with the wait time-out error.
    ssize_t recv(void* buffer, size_t size, CEndpoint& peer, int flags,
                 const ACE_Time_Value* timeout) const;
    /// One datagram scattered into the buffers.
    ssize_t recv(iovec buffers[], int count, CEndpoint& peer, int flags = 0) const;
    /// Waits, then receives the pending datagram into a buffer of its size, allocated with
    /// new[] and owned by the caller (iov_base, iov_len). 0 when nothing is pending (an empty
    /// datagram is consumed and also gives 0, with no buffer).
    ssize_t recv(iovec* block, CEndpoint& peer, int flags, const ACE_Time_Value* timeout) const;

    /// Sends to a copy of the peer mapped to this socket's family.
    ssize_t send(const void* buffer, size_t size, const CEndpoint& peer, int flags = 0) const;
    ssize_t send(const void* buffer, size_t size, const CEndpoint& peer, int flags,
                 const ACE_Time_Value* timeout) const;
    /// Sends once; when that would block, waits up to waitLimit for writability and sends once
    /// more, returning that result.
    ssize_t send_blocked(const void* buffer, size_t size, const CEndpoint& peer, int flags = 0,
                         const ACE_Time_Value& waitLimit = ACE_Time_Value(180)) const;

protected:
    /// Maps the peer's address to this socket's family; an endpoint already of that family
    /// stays as it is (scope id and flow information included).
    void _mapPeer(CEndpoint& peer) const;

private:
    ssize_t _receive(void* buffer, size_t size, CEndpoint& peer, int flags) const;
    ssize_t _sendMapped(const void* buffer, size_t size, const CEndpoint& peer, int flags) const;
    /// 1 ready, 0 time-out (error number set), -1 failure; a null time-out waits without limit.
    int _wait(bool forWrite, const ACE_Time_Value* timeout) const;

    int32_t _family = 0;
    bool _ipv6Only = false;
};

} // namespace qel
