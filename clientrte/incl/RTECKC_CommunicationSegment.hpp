/* RTECKC_CommunicationSegment.hpp -- the communication segment that a client
 * process shares with the database kernel: a header followed by a row of
 * equally sized packets. Part of the runtime outside the library; the
 * library's client class derives from it.
 *
 * Layout (offsets in bytes from the segment's start, 32-bit words in the
 * machine's byte order):
 *   0   magic value RTECKC_CommunicationSegment::Magic
 *   4   layout version RTECKC_CommunicationSegment::Version
 *   8   header size, 48 + 16 x number of packets
 *   12  number of packets
 *   16  packet size in bytes
 *   20  offset of packet 0 (a multiple of 64, at or after the header's end)
 *   24  size of the whole segment in bytes
 *   28  index of the task scheduler semaphore serving the client
 *   32  reserved, zero, up to 48
 *   48  one state record of 16 bytes per packet:
 *         +0  index of the packet
 *         +4  state word read by side 1
 *         +8  state word read by side 0
 *         +12 the side the client reads (0 or 1)
 * Packet i begins at the offset of packet 0 plus i x packet size. The state
 * words and the semaphore index change under the feet of both processes and
 * are accessed only as single aligned 32-bit atomic loads and stores. */
#ifndef RTECKC_COMMUNICATIONSEGMENT_HPP
#define RTECKC_COMMUNICATIONSEGMENT_HPP

#include <cstddef>
#include <cstdint>

class RTECKC_CommunicationSegment {
public:
    static constexpr std::uint32_t Magic = 0x43534547u;
    static constexpr std::uint32_t Version = 1;
    /* Value of m_CurrentReceivePacket when no packet is chosen. */
    static constexpr std::uint32_t NoPacket = 0xFFFFFFFFu;

    /* HeaderView is the process's view of the segment header. */
    struct HeaderView {
        /* The index of the task scheduler semaphore that serves the client,
         * in the shared header. */
        std::uint32_t *taskSchedulerSemaphoreIdx;
    };

    /* PacketStateReference tells where a packet's state record lies in this
     * process and which of its two state words the client reads. */
    struct PacketStateReference {
        std::uint32_t *stateRecord;
        std::uint32_t side;
    };

    /* SegmentSize returns the bytes a segment of `numberOfPackets` packets of
     * `packetSize` bytes takes, or 0 when that exceeds 32 bits. */
    static std::size_t SegmentSize(std::uint32_t numberOfPackets, std::uint32_t packetSize);

    /* Format lays out an empty segment of `numberOfPackets` packets of
     * `packetSize` bytes in the caller's `size` bytes at `memory` (aligned to
     * 8 bytes, at least SegmentSize bytes): header, state records with both
     * state words 0, zeroed packets. `sides` gives each packet's client side
     * (0 or 1) and may be null for side 0 everywhere. Returns false, with
     * nothing written, when the arguments do not make a segment. This is the
     * creating party's work; a client only attaches. */
    static bool Format(void *memory, std::size_t size, std::uint32_t numberOfPackets,
                       std::uint32_t packetSize, std::uint32_t semaphoreIdx,
                       const std::uint32_t *sides);

    RTECKC_CommunicationSegment();
    ~RTECKC_CommunicationSegment();
    RTECKC_CommunicationSegment(const RTECKC_CommunicationSegment &) = delete;
    RTECKC_CommunicationSegment &operator=(const RTECKC_CommunicationSegment &) = delete;

    /* Attach maps the whole shared memory object open at `fd` (the caller
     * keeps the descriptor) and attaches the segment in it; the object keeps
     * the mapping until Detach or its destruction. Returns false, leaving the
     * object detached, when the object cannot be mapped or holds no valid
     * segment. An attached object is detached first. */
    bool Attach(int fd);

    /* Attach attaches the segment in the caller's shared mapping of `size`
     * bytes at `segment`, which must outlive the attachment. Returns false,
     * leaving the object detached, when it holds no valid segment. */
    bool Attach(void *segment, std::size_t size);

    /* Detach forgets the segment and unmaps it if Attach mapped it. */
    void Detach();

    /* IsAttached returns true while a segment is attached. */
    bool IsAttached() const { return m_Segment != nullptr; }

protected:
    /* GetNextReceivePacket chooses the packet to examine for a received
     * packet and puts its index in m_CurrentReceivePacket: the first packet
     * whose receive word holds 2, searched from the one after the packet
     * chosen last, so that busy packets cannot starve the others; when none
     * holds 2, the packet already chosen stays, or else the next in turn.
     * Returns false only when the segment has no packets (or none is
     * attached). */
    bool GetNextReceivePacket();

    HeaderView *m_HeaderView;
    PacketStateReference *m_PacketStates;
    std::uint32_t m_PacketSize;
    std::uint32_t m_NumberOfPackets;
    unsigned char *m_FirstPacket;
    std::uint32_t m_CurrentReceivePacket;

private:
    bool AttachMapped(void *segment, std::size_t size, bool owned);

    HeaderView m_View;
    std::uint32_t m_DetachedSemaphoreIdx; /* what a detached object reports: 0 */
    unsigned char *m_Segment;
    std::size_t m_SegmentSize;
    bool m_OwnsMapping;
    std::uint32_t m_NextReceivePacket;
};

#endif /* RTECKC_COMMUNICATIONSEGMENT_HPP */
