// Segments from arbitrary bytes: Attach accepts only what lies inside the
// mapping, and the client's queries on an accepted segment stay inside it.
// The input's first bytes are the header and state records; bytes that end
// up in the receive words decide which packets wait.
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

alignas(64) unsigned char g_segment[8192];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > sizeof g_segment) {
        return 0;
    }
    std::memset(g_segment, 0, sizeof g_segment);
    std::memcpy(g_segment, data, size);
    // The mapping is as large as the input rounded up to 8 bytes, at least the fixed header.
    const std::size_t mapped = size < 48 ? 48 : (size + 7) / 8 * 8;
    const unsigned char *const limit = g_segment + mapped;

    Client seg;
    if (!seg.Attach(g_segment, mapped)) {
        Check(!seg.IsAttached() && seg.m_NumberOfPackets == 0 && !seg.ReplyAvailable());
        return 0;
    }
    const std::uint32_t n = seg.m_NumberOfPackets;
    Check(48 + 16 * std::uint64_t{n} <= mapped);
    if (n > 0) {
        Check(seg.m_FirstPacket >= g_segment + 48 + 16 * std::size_t{n});
        Check(std::uint64_t(seg.m_FirstPacket - g_segment) + std::uint64_t{n} * seg.m_PacketSize <=
              mapped);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto *record =
            reinterpret_cast<const unsigned char *>(seg.m_PacketStates[i].stateRecord);
        Check(record >= g_segment && record + 16 <= limit && seg.m_PacketStates[i].side <= 1);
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
    return 0;
}
