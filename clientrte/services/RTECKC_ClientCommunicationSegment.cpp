/*
 * RTECKC_ClientCommunicationSegment -- the client's queries on the
 * communication segment shared with the database kernel: is a packet
 * waiting, take the next one, which task scheduler semaphore serves the
 * client, how large the header is. The kernel reads and writes the state
 * words at the same time, without a lock, so every state word and the
 * semaphore index are single aligned 32-bit atomic accesses, read afresh at
 * each call.
 */
#include "RTECKC_ClientCommunicationSegment.hpp"

#include <cstdint>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECKC_ClientCommunicationSegment, "RTECKC_ClientCommunicationSegment",
                       "RTECKC_ClientCommunicationSegment.cpp")

namespace {

const std::uint32_t kPacketWaiting = 2;
const std::uint32_t kTakenPartnerState = 3;
const std::uint32_t kTakenReceiveState = 1;

/* Word indexes in a state record: offset 4 is read by side 1, offset 8 by side 0. */
std::uint32_t *ReceiveWord(const RTECKC_CommunicationSegment::PacketStateReference &ref)
{
    return ref.stateRecord + (ref.side != 0 ? 1 : 2);
}

std::uint32_t *PartnerWord(const RTECKC_CommunicationSegment::PacketStateReference &ref)
{
    return ref.stateRecord + (ref.side != 0 ? 2 : 1);
}

}  // namespace

bool RTECKC_ClientCommunicationSegment::ReplyAvailable() const
{
    for (std::uint32_t i = 0; i < m_NumberOfPackets; ++i) {
        if (__atomic_load_n(ReceiveWord(m_PacketStates[i]), __ATOMIC_ACQUIRE) == kPacketWaiting) {
            return true;
        }
    }
    return false;
}

unsigned int RTECKC_ClientCommunicationSegment::GetActualTaskSchedulerSemaphoreIdx() const
{
    return __atomic_load_n(m_HeaderView->taskSchedulerSemaphoreIdx, __ATOMIC_ACQUIRE);
}

bool RTECKC_ClientCommunicationSegment::RemotePacketAvailable(unsigned char *&packet)
{
    if (!GetNextReceivePacket()) {
        return false;
    }
    const std::uint32_t i = m_CurrentReceivePacket;
    /* An index outside the segment names no state record to read. */
    if (i >= m_NumberOfPackets) {
        return false;
    }
    const PacketStateReference &ref = m_PacketStates[i];
    /* Acquire: the packet's contents, written before the kernel posted 2, are visible. */
    if (__atomic_load_n(ReceiveWord(ref), __ATOMIC_ACQUIRE) != kPacketWaiting) {
        return false;
    }
    packet = m_FirstPacket + static_cast<std::size_t>(i) * m_PacketSize;
    __atomic_store_n(PartnerWord(ref), kTakenPartnerState, __ATOMIC_RELAXED);
    /* Release: whoever sees the 1 also sees the 3 stored before it. */
    __atomic_store_n(ReceiveWord(ref), kTakenReceiveState, __ATOMIC_RELEASE);
    m_CurrentReceivePacket = NoPacket;
    return true;
}

unsigned int RTECKC_ClientCommunicationSegment::GetCommSegHeaderSize(unsigned int numberOfPackets)
{
    return 48u + 16u * numberOfPackets;
}
