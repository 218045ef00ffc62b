/*
 * Stand-in for the runtime's communication segment: attaches a segment that
 * lies in memory shared between processes (a shared memory object it maps,
 * or a shared mapping the caller made), checks its layout, fills the members
 * the client class relies on and chooses the packet to examine next. It
 * leaves out the runtime's sending of requests, its semaphores and its
 * connection handling; Format lays out a segment the way the creating party
 * (the kernel) would.
 */
#include "RTECKC_CommunicationSegment.hpp"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

namespace {

/* Word indexes of the header and of a state record. */
enum HeaderWord : std::size_t {
    // The eight named words take 32 bytes of the 48-byte fixed header; Format zeroes the remaining
    // four and AttachMapped does not examine them.
    kMagic = 0,
    kVersion = 1,
    kHeaderSize = 2,
    kNumberOfPackets = 3,
    kPacketSize = 4,
    kFirstPacketOffset = 5,
    kSegmentSize = 6,
    kSemaphoreIdx = 7,
};
// Word 1 of a record belongs to side 1 and word 2 to side 0, so the word index is not the side
// number plus one.
enum StateRecordWord : std::size_t { kIndex = 0, kSide1Word = 1, kSide0Word = 2, kClientSide = 3 };

const std::uint64_t kFixedHeaderBytes = 48;
const std::uint64_t kStateRecordBytes = 16;
const std::uint64_t kPacketAlignment = 64;
const std::uint32_t kPacketWaiting = 2;

std::uint64_t HeaderBytes(std::uint32_t numberOfPackets)
{
    // The 64-bit constant widens the product, so even the largest packet count taken from a header
    // cannot wrap here.
    return kFixedHeaderBytes + kStateRecordBytes * numberOfPackets;
}

std::uint64_t FirstPacketOffset(std::uint32_t numberOfPackets)
{
    // Rounds up to the next multiple of 64: three packets need 48 + 48 = 96 header bytes, so the
    // first packet starts at 128, while one packet needs exactly 64 and starts there.
    return (HeaderBytes(numberOfPackets) + kPacketAlignment - 1) / kPacketAlignment *
           kPacketAlignment;
}

bool IsAligned(const void *p) { return reinterpret_cast<std::uintptr_t>(p) % 8 == 0; }

std::uint32_t *ReceiveWord(const RTECKC_CommunicationSegment::PacketStateReference &ref)
{
    // Picks the state word that GetNextReceivePacket polls for the side the client plays in this
    // packet.
    return ref.stateRecord + (ref.side != 0 ? kSide1Word : kSide0Word);
}

}  // namespace

std::size_t RTECKC_CommunicationSegment::SegmentSize(std::uint32_t numberOfPackets,
                                                     std::uint32_t packetSize)
{
    const std::uint64_t total = FirstPacketOffset(numberOfPackets) +
                                std::uint64_t{numberOfPackets} * packetSize;
    // The size must fit the 32-bit kSegmentSize word. Even a segment without packets takes 64
    // bytes, which leaves 0 free to mean "too large".
    return total > 0xFFFFFFFFu ? 0 : static_cast<std::size_t>(total);
}

bool RTECKC_CommunicationSegment::Format(void *memory, std::size_t size,
                                         std::uint32_t numberOfPackets, std::uint32_t packetSize,
                                         std::uint32_t semaphoreIdx, const std::uint32_t *sides)
{
    const std::size_t total = SegmentSize(numberOfPackets, packetSize);
    // All arguments are checked before the first write, so a rejected call leaves the memory as it
    // was.
    if (memory == nullptr || !IsAligned(memory) || total == 0 || total > size) {
        return false;
    }
    for (std::uint32_t i = 0; sides != nullptr && i < numberOfPackets; ++i) {
        if (sides[i] > 1) {
            return false;
        }
    }
    // Clearing also sets both state words of each record to 0, which differs from kPacketWaiting,
    // so a fresh segment has nothing to receive.
    std::memset(memory, 0, total);
    std::uint32_t *header = static_cast<std::uint32_t *>(memory);
    header[kMagic] = Magic;
    header[kVersion] = Version;
    header[kHeaderSize] = static_cast<std::uint32_t>(HeaderBytes(numberOfPackets));
    header[kNumberOfPackets] = numberOfPackets;
    header[kPacketSize] = packetSize;
    header[kFirstPacketOffset] = static_cast<std::uint32_t>(FirstPacketOffset(numberOfPackets));
    header[kSegmentSize] = static_cast<std::uint32_t>(total);
    header[kSemaphoreIdx] = semaphoreIdx;
    for (std::uint32_t i = 0; i < numberOfPackets; ++i) {
        // The division turns a byte offset into a word index: record 1 lies at byte 64, which is
        // word 16.
        std::uint32_t *record = header + (kFixedHeaderBytes + kStateRecordBytes * i) / 4;
        record[kIndex] = i;
        record[kClientSide] = sides != nullptr ? sides[i] : 0;
    }
    return true;
}

// The view starts out pointing at a semaphore index inside the object, so a client that reads it
// without a segment gets 0 instead of following a null pointer.
RTECKC_CommunicationSegment::RTECKC_CommunicationSegment()
    : m_HeaderView(&m_View), m_PacketStates(nullptr), m_PacketSize(0), m_NumberOfPackets(0),
      m_FirstPacket(nullptr), m_CurrentReceivePacket(NoPacket), m_View{&m_DetachedSemaphoreIdx},
      m_DetachedSemaphoreIdx(0), m_Segment(nullptr), m_SegmentSize(0), m_OwnsMapping(false),
      m_NextReceivePacket(0)
{}

RTECKC_CommunicationSegment::~RTECKC_CommunicationSegment() { Detach(); }

bool RTECKC_CommunicationSegment::Attach(int fd)
{
    // The old segment is released before the new one is examined, so a failed call leaves the
    // object detached, not on its previous segment.
    Detach();
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kFixedHeaderBytes) ||
        static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFu) {
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // The mapping must be shared for state changes to pass between the processes. It stays valid
    // after the caller closes fd.
    void *mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
        return false;
    }
    // AttachMapped records ownership only on success, so on failure the mapping still has to be
    // released here.
    if (!AttachMapped(mapping, size, true)) {
        munmap(mapping, size);
        return false;
    }
    return true;
}

bool RTECKC_CommunicationSegment::Attach(void *segment, std::size_t size)
{
    Detach();
    // The memory stays the caller's: Detach will not unmap it, and it must outlive the attachment
    // because the packet states point into it.
    return AttachMapped(segment, size, false);
}

bool RTECKC_CommunicationSegment::AttachMapped(void *segment, std::size_t size, bool owned)
{
    if (segment == nullptr || !IsAligned(segment) || size < kFixedHeaderBytes) {
        return false;
    }
    std::uint32_t *header = static_cast<std::uint32_t *>(segment);
    const std::uint32_t n = header[kNumberOfPackets];
    const std::uint64_t headerBytes = HeaderBytes(n);
    const std::uint64_t first = header[kFirstPacketOffset];
    const std::uint64_t total = header[kSegmentSize];
    // The declared sizes are checked against the real size before any state record is read. Both
    // header and packets must fit, and the packet area may not overlap the records.
    if (header[kMagic] != Magic || header[kVersion] != Version ||
        header[kHeaderSize] != headerBytes || headerBytes > size || total > size ||
        first < headerBytes || first % kPacketAlignment != 0 ||
        first + std::uint64_t{n} * header[kPacketSize] > total) {
        return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t *record = header + (kFixedHeaderBytes + kStateRecordBytes * i) / 4;
        // A record must carry its own position, and its side must be 0 or 1 because it selects a
        // state word.
        if (record[kIndex] != i || record[kClientSide] > 1) {
            return false;
        }
    }
    PacketStateReference *states = nullptr;
    // Without packets the array stays null, which Detach can delete as well.
    if (n > 0) {
        states = new (std::nothrow) PacketStateReference[n];
        if (states == nullptr) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t *record = header + (kFixedHeaderBytes + kStateRecordBytes * i) / 4;
        states[i].stateRecord = record;
        states[i].side = record[kClientSide];
    }
    // Members change only from here on, after the last possible failure, so an unsuccessful call
    // leaves the detached state intact.
    m_Segment = static_cast<unsigned char *>(segment);
    m_SegmentSize = size;
    m_OwnsMapping = owned;
    // This points into the segment, so the client sees the current value there and not a copy.
    m_View.taskSchedulerSemaphoreIdx = header + kSemaphoreIdx;
    m_HeaderView = &m_View;
    m_PacketStates = states;
    m_PacketSize = header[kPacketSize];
    m_NumberOfPackets = n;
    m_FirstPacket = n > 0 ? m_Segment + first : nullptr;
    m_CurrentReceivePacket = NoPacket;
    m_NextReceivePacket = 0;
    return true;
}

// Restores the values the constructor sets, which makes a repeated call harmless and leaves no
// pointer into the unmapped memory.
void RTECKC_CommunicationSegment::Detach()
{
    delete[] m_PacketStates;
    if (m_Segment != nullptr && m_OwnsMapping) {
        munmap(m_Segment, m_SegmentSize);
    }
    m_View.taskSchedulerSemaphoreIdx = &m_DetachedSemaphoreIdx;
    m_HeaderView = &m_View;
    m_PacketStates = nullptr;
    m_PacketSize = 0;
    m_NumberOfPackets = 0;
    m_FirstPacket = nullptr;
    m_CurrentReceivePacket = NoPacket;
    m_Segment = nullptr;
    m_SegmentSize = 0;
    m_OwnsMapping = false;
    m_NextReceivePacket = 0;
}

bool RTECKC_CommunicationSegment::GetNextReceivePacket()
{
    const std::uint32_t n = m_NumberOfPackets;
    if (n == 0) {
        return false;
    }
    // The scan starts behind the packet found last time, so one busy packet cannot starve the
    // others.
    std::uint32_t i = m_NextReceivePacket;
    for (std::uint32_t k = 0; k < n; ++k) {
        // The acquire load makes what the other side wrote before a releasing store of this state
        // visible to the reader of the packet.
        if (__atomic_load_n(ReceiveWord(m_PacketStates[i]), __ATOMIC_ACQUIRE) == kPacketWaiting) {
            m_CurrentReceivePacket = i;
            m_NextReceivePacket = i + 1 < n ? i + 1 : 0;
            return true;
        }
        i = i + 1 < n ? i + 1 : 0;
    }
    // With nothing waiting, a valid current packet is kept, and otherwise the scan's start
    // position is taken. True therefore means that there is a packet to look at, not that one is
    // waiting.
    if (m_CurrentReceivePacket >= n) {
        m_CurrentReceivePacket = m_NextReceivePacket;
    }
    return true;
}
