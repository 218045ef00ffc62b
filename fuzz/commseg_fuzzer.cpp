// Segments from arbitrary bytes: Attach accepts only what lies inside the
// mapping, and the client's queries on an accepted segment stay inside it.
// The input is the whole mapping, in a heap block of exactly its size, so
// that a read past the mapping's end is caught: its first bytes are the
// header and state records; bytes that end up in the receive words decide
// which packets wait.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "RTECKC_ClientCommunicationSegment.hpp"

namespace {

class Client : public RTECKC_ClientCommunicationSegment {
public:
    using RTECKC_CommunicationSegment::m_FirstPacket;
    using RTECKC_CommunicationSegment::m_NumberOfPackets;
    using RTECKC_CommunicationSegment::m_PacketSize;
    using RTECKC_CommunicationSegment::m_PacketStates;
};

const std::size_t kLargest = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > kLargest) {
        return 0;
    }
    // malloc's alignment is that of a mapping's start for every access the segment makes.
    unsigned char *const segment = static_cast<unsigned char *>(std::malloc(size > 0 ? size : 1));
    if (size > 0) {
        std::memcpy(segment, data, size);
    }
    const std::size_t mapped = size;
    const unsigned char *const limit = segment + mapped;

    Client seg;
    if (!seg.Attach(segment, mapped)) {
        Check(!seg.IsAttached() && seg.m_NumberOfPackets == 0 && !seg.ReplyAvailable());
        std::free(segment);
        return 0;
    }
    const std::uint32_t n = seg.m_NumberOfPackets;
    Check(48 + 16 * std::uint64_t{n} <= mapped);
    if (n > 0) {
        Check(seg.m_FirstPacket >= segment + 48 + 16 * std::size_t{n});
        Check(std::uint64_t(seg.m_FirstPacket - segment) + std::uint64_t{n} * seg.m_PacketSize <=
              mapped);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto *record = reinterpret_cast<const unsigned char *>(
            seg.m_PacketStates[i].stateRecord);
        Check(record >= segment && record + 16 <= limit && seg.m_PacketStates[i].side <= 1);
    }
    (void)seg.GetActualTaskSchedulerSemaphoreIdx();

    // Every waiting packet is taken once, inside the segment; then none waits.
    std::uint32_t taken = 0;
    unsigned char *packet = nullptr;
    while (seg.RemotePacketAvailable(packet)) {
        Check(n > 0 && packet >= seg.m_FirstPacket &&
              packet <= seg.m_FirstPacket + std::size_t{n - 1} * seg.m_PacketSize);
        Check(++taken <= n);
    }
    Check(!seg.ReplyAvailable());
    seg.Detach();
    std::free(segment);
    return 0;
}
