// The client side of the communication segment, on segments in shared
// memory: layout, state words of both sides, the choice of the next packet,
// and a forked partner process that plays the kernel.
#include "RTECKC_ClientCommunicationSegment.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Segment = RTECKC_CommunicationSegment;

// The client class with the base members it relies on made visible.
class ClientSegment : public RTECKC_ClientCommunicationSegment {
public:
    using RTECKC_CommunicationSegment::m_CurrentReceivePacket;
    using RTECKC_CommunicationSegment::m_FirstPacket;
    using RTECKC_CommunicationSegment::m_NumberOfPackets;
    using RTECKC_CommunicationSegment::m_PacketSize;
    using RTECKC_CommunicationSegment::m_PacketStates;
};

// A formatted segment in a shared anonymous mapping, seen through its raw
// layout: state record i at 48 + 16 i, its words at offsets 4 and 8.
class SharedSegment {
public:
    // Nothing is thrown on failure, so a test has to check Ok() before it touches the segment. An
    // empty side list is passed to Format as null.
    SharedSegment(std::uint32_t packets, std::uint32_t packetSize,
                  const std::vector<std::uint32_t> &sides = {}, std::uint32_t semaphoreIdx = 0)
        : m_size(Segment::SegmentSize(packets, packetSize))
    {
        // MAP_SHARED keeps the pages common to parent and child after a fork; a private mapping
        // would give each process its own copy once it writes.
        m_base = static_cast<unsigned char *>(
            mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        // mmap reports failure as MAP_FAILED, not as null. Turning it into null lets Ok() and the
        // destructor test for one value.
        if (m_base == MAP_FAILED) {
            m_base = nullptr;
            return;
        }
        m_formatted = Segment::Format(m_base, m_size, packets, packetSize, semaphoreIdx,
                                      sides.empty() ? nullptr : sides.data());
    }
    ~SharedSegment()
    {
        if (m_base != nullptr) {
            munmap(m_base, m_size);
        }
    }
    // The object owns its mapping; a copy would unmap the same pages a second time.
    SharedSegment(const SharedSegment &) = delete;
    SharedSegment &operator=(const SharedSegment &) = delete;

    bool Ok() const { return m_base != nullptr && m_formatted; }
    unsigned char *Base() const { return m_base; }
    std::size_t Size() const { return m_size; }
    // The offset counts bytes from the start of the segment and has to be a multiple of 4.
    std::uint32_t *Word(std::size_t offset) const
    {
        return reinterpret_cast<std::uint32_t *>(m_base + offset);
    }
    std::uint32_t *StateWord(std::uint32_t packet, std::size_t offset) const
    {
        // For packet 1 and offset 8 this is byte 48 + 16 + 8 = 72.
        return Word(48 + 16 * std::size_t{packet} + offset);
    }
    std::uint32_t Load(std::uint32_t packet, std::size_t offset) const
    {
        // The acquire load pairs with a release store of the same word: whoever sees the new state
        // also sees what the other side wrote before it.
        return __atomic_load_n(StateWord(packet, offset), __ATOMIC_ACQUIRE);
    }
    void Store(std::uint32_t packet, std::size_t offset, std::uint32_t value) const
    {
        __atomic_store_n(StateWord(packet, offset), value, __ATOMIC_RELEASE);
    }

private:
    std::size_t m_size;
    unsigned char *m_base = nullptr;
    bool m_formatted = false;
};

// Offset of the receive word of a packet of this side, and of its partner word.
std::size_t ReceiveOffset(std::uint32_t side) { return side == 1 ? 4 : 8; }
// The two words swap roles with the side, so what one side receives on is the partner word of the
// other.
std::size_t PartnerOffset(std::uint32_t side) { return side == 1 ? 8 : 4; }

TEST(RTECKCClientCommSeg, HeaderSize)
{
    // The size is 48 fixed bytes plus 16 for each state record; 1000 packets give 48 + 16000 =
    // 16048.
    EXPECT_EQ(RTECKC_ClientCommunicationSegment::GetCommSegHeaderSize(0), 48u);
    EXPECT_EQ(RTECKC_ClientCommunicationSegment::GetCommSegHeaderSize(1), 64u);
    EXPECT_EQ(RTECKC_ClientCommunicationSegment::GetCommSegHeaderSize(2), 80u);
    EXPECT_EQ(RTECKC_ClientCommunicationSegment::GetCommSegHeaderSize(1000), 16048u);
    // 32-bit unsigned arithmetic: 16 x 2^28 wraps to 0.
    EXPECT_EQ(RTECKC_ClientCommunicationSegment::GetCommSegHeaderSize(0x10000000u), 48u);
}

TEST(RTECKCClientCommSeg, AttachFillsMembersFromLayout)
{
    SharedSegment shm(4, 8192, {1, 0, 1, 0}, 17);
    ASSERT_TRUE(shm.Ok());
    ClientSegment seg;
    ASSERT_TRUE(seg.Attach(shm.Base(), shm.Size()));
    EXPECT_EQ(seg.m_NumberOfPackets, 4u);
    EXPECT_EQ(seg.m_PacketSize, 8192u);
    EXPECT_EQ(seg.m_CurrentReceivePacket, Segment::NoPacket);
    // The header ends at 48 + 16 x 4; packets start after it.
    ASSERT_GE(seg.m_FirstPacket, shm.Base() + seg.GetCommSegHeaderSize(4));
    EXPECT_LE(seg.m_FirstPacket + 4 * 8192, shm.Base() + shm.Size());
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The record pointer must lead into the mapping itself, since state changes by the other
        // process would not reach a private copy.
        EXPECT_EQ(seg.m_PacketStates[i].stateRecord, shm.StateWord(i, 0));
        EXPECT_EQ(seg.m_PacketStates[i].side, i % 2 == 0 ? 1u : 0u);
    }
    EXPECT_EQ(seg.GetActualTaskSchedulerSemaphoreIdx(), 17u);
    // Byte 28 holds the semaphore index. Changing it after Attach shows that the getter reads
    // shared memory on each call and does not return a value kept from attaching.
    __atomic_store_n(shm.Word(28), 42u, __ATOMIC_RELEASE);
    EXPECT_EQ(seg.GetActualTaskSchedulerSemaphoreIdx(), 42u);

    // With a packet size of 8192, packet 3 begins 24576 bytes after packet 0.
    shm.Store(3, ReceiveOffset(0), 2);
    unsigned char *packet = nullptr;
    ASSERT_TRUE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet - seg.m_FirstPacket, 24576);

    seg.Detach();
    EXPECT_FALSE(seg.IsAttached());
    EXPECT_EQ(seg.m_NumberOfPackets, 0u);
    // The mapping still holds 42 here, so the 0 shows that a detached object no longer reads it.
    EXPECT_EQ(seg.GetActualTaskSchedulerSemaphoreIdx(), 0u);
}

TEST(RTECKCClientCommSeg, ReplyAvailableReadsEachPacketsReceiveWord)
{
    struct Case {
        const char *name;
        std::vector<std::uint32_t> sides;
        std::vector<std::uint32_t> receive;  // receive word of each packet
        std::vector<std::uint32_t> partner;  // partner word of each packet
        bool expected;
    };
    // Only the value 2 in a packet's own receive word counts as waiting. In MixedSides the 2 of
    // packet 1 sits at offset 8, because that packet has side 0; in TwoInPartnerWordOnly each 2
    // sits in the word meant for the other side and must be ignored.
    const Case cases[] = {
        {"LastWaits", {1, 1, 1}, {1, 1, 2}, {0, 0, 0}, true},
        {"NoneWaits", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, false},
        {"FirstWaitsSide0", {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, true},
        {"MixedSides", {1, 0, 1}, {1, 2, 1}, {0, 0, 0}, true},
        {"TwoInPartnerWordOnly", {1, 0, 1}, {1, 1, 1}, {2, 2, 2}, false},
        {"OtherStatesAreNotWaiting", {0, 1, 0}, {0, 3, 0xFFFFFFFFu}, {0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SharedSegment shm(3, 64, c.sides);
        ASSERT_TRUE(shm.Ok());
        ClientSegment seg;
        ASSERT_TRUE(seg.Attach(shm.Base(), shm.Size()));
        for (std::uint32_t i = 0; i < 3; ++i) {
            shm.Store(i, ReceiveOffset(c.sides[i]), c.receive[i]);
            shm.Store(i, PartnerOffset(c.sides[i]), c.partner[i]);
        }
        EXPECT_EQ(seg.ReplyAvailable(), c.expected);
    }

    // A segment without packets is valid: Attach succeeds, the first packet pointer stays null and
    // both searches report nothing.
    SharedSegment empty(0, 64);
    ASSERT_TRUE(empty.Ok());
    ClientSegment seg;
    ASSERT_TRUE(seg.Attach(empty.Base(), empty.Size()));
    EXPECT_EQ(seg.m_FirstPacket, nullptr);
    EXPECT_FALSE(seg.ReplyAvailable());
    unsigned char marker = 0;
    // Pointing at a known byte beforehand makes it visible that a failed call leaves the caller's
    // pointer alone.
    unsigned char *packet = &marker;
    EXPECT_FALSE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet, &marker);
}

TEST(RTECKCClientCommSeg, TakingWritesPartnerThreeAndReceiveOne)
{
    for (std::uint32_t side : {0u, 1u}) {
        SCOPED_TRACE(side);
        SharedSegment shm(2, 128, {side, side});
        ASSERT_TRUE(shm.Ok());
        ClientSegment seg;
        ASSERT_TRUE(seg.Attach(shm.Base(), shm.Size()));
        shm.Store(1, ReceiveOffset(side), 2);
        unsigned char *packet = nullptr;
        ASSERT_TRUE(seg.RemotePacketAvailable(packet));
        EXPECT_EQ(packet, seg.m_FirstPacket + 128);
        // Side 1 reads offset 4: offset 8 becomes 3, offset 4 becomes 1; side 0 the reverse.
        EXPECT_EQ(shm.Load(1, side == 1 ? 8 : 4), 3u);
        EXPECT_EQ(shm.Load(1, side == 1 ? 4 : 8), 1u);
        // A successful take drops the choice, so the next call has to search again.
        EXPECT_EQ(seg.m_CurrentReceivePacket, Segment::NoPacket);
        // Packet 0 and the record's other words are left alone.
        EXPECT_EQ(shm.Load(0, 4), 0u);
        EXPECT_EQ(shm.Load(0, 8), 0u);
        // Offset 0 of a record holds the packet's own number and offset 12 its side. Attach checks
        // both, so a take that changed them would make the segment unusable for a later Attach.
        EXPECT_EQ(shm.Load(1, 0), 1u);
        EXPECT_EQ(shm.Load(1, 12), side);
        // The receive word is now 1, so the same packet cannot be taken twice without a new post.
        EXPECT_FALSE(seg.ReplyAvailable());
        EXPECT_FALSE(seg.RemotePacketAvailable(packet));
    }
}

TEST(RTECKCClientCommSeg, PacketNotWaitingKeepsChoiceAndPointer)
{
    SharedSegment shm(3, 256, {1, 0, 1});
    ASSERT_TRUE(shm.Ok());
    ClientSegment seg;
    ASSERT_TRUE(seg.Attach(shm.Base(), shm.Size()));
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Packet 1 has side 0 and receives at offset 8, the other two at offset 4. All get 1,
        // which is not a waiting state.
        shm.Store(i, ReceiveOffset(i == 1 ? 0 : 1), 1);
    }
    unsigned char marker = 0;
    unsigned char *packet = &marker;

    // Nothing waits: the packet next in turn is chosen and stays chosen.
    EXPECT_FALSE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet, &marker);
    EXPECT_EQ(seg.m_CurrentReceivePacket, 0u);
    // A choice set by hand to 2 must survive a fruitless call, which shows that the choice does
    // not move on while nothing waits.
    seg.m_CurrentReceivePacket = 2;
    EXPECT_FALSE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet, &marker);
    EXPECT_EQ(seg.m_CurrentReceivePacket, 2u);
    // A call that finds nothing must not write either state word.
    EXPECT_EQ(shm.Load(2, 4), 1u);
    EXPECT_EQ(shm.Load(2, 8), 0u);

    // A waiting packet is found wherever it is; the next search starts after it.
    shm.Store(1, 8, 2);
    ASSERT_TRUE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet, seg.m_FirstPacket + 256);
    EXPECT_EQ(seg.m_CurrentReceivePacket, Segment::NoPacket);
    shm.Store(0, 4, 2);
    shm.Store(2, 4, 2);
    // Packets 0 and 2 both wait and packet 1 was taken last, so the search starts at 2 and gives
    // byte offset 2 x 256 = 512. The next call wraps round to packet 0. A search that always began
    // at 0 would return them in the opposite order.
    ASSERT_TRUE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet, seg.m_FirstPacket + 512);
    ASSERT_TRUE(seg.RemotePacketAvailable(packet));
    EXPECT_EQ(packet, seg.m_FirstPacket);
}

TEST(RTECKCClientCommSeg, AttachRejectsBrokenSegments)
{
    struct Case {
        const char *name;
        std::size_t offset;  // header word to change
        std::uint32_t value;
    };
    // Each case damages one word of a valid segment with three packets, whose header takes 48 + 16
    // x 3 = 96 bytes. So a header size of 48 is wrong, a first packet at 64 lies inside the
    // header, and 1000 packets would need 16048 bytes for the header alone.
    const Case cases[] = {
        {"Magic", 0, 0},
        {"Version", 4, 2},
        {"HeaderSize", 8, 48},
        {"MorePacketsThanFit", 12, 1000},
        {"PacketsPastSegment", 16, 0x10000},
        {"FirstPacketInsideHeader", 20, 64},
        {"FirstPacketMisaligned", 20, 132},
        {"SegmentLargerThanMapping", 24, 0x100000},
        {"StateRecordIndex", 48 + 16 + 0, 7},
        {"SideTwo", 48 + 16 * 2 + 12, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SharedSegment shm(3, 64, {0, 1, 0});
        ASSERT_TRUE(shm.Ok());
        ClientSegment seg;
        ASSERT_TRUE(seg.Attach(shm.Base(), shm.Size()));
        *shm.Word(c.offset) = c.value;
        // The object was attached just before, so this also checks that a failed Attach leaves it
        // detached and empty and does not keep the earlier state.
        EXPECT_FALSE(seg.Attach(shm.Base(), shm.Size()));
        EXPECT_FALSE(seg.IsAttached());
        EXPECT_EQ(seg.m_NumberOfPackets, 0u);
        EXPECT_FALSE(seg.ReplyAvailable());
    }

    SharedSegment shm(1, 64);
    ASSERT_TRUE(shm.Ok());
    ClientSegment seg;
    // 47 bytes are one less than the fixed part of the header.
    EXPECT_FALSE(seg.Attach(shm.Base(), 47));
    EXPECT_FALSE(seg.Attach(shm.Base() + 4, shm.Size() - 4));
    EXPECT_FALSE(seg.Attach(nullptr, shm.Size()));
    // An int argument selects the overload that maps a file descriptor, and -1 is never a valid
    // one.
    EXPECT_FALSE(seg.Attach(-1));
    const std::uint32_t badSide = 2;
    EXPECT_FALSE(Segment::Format(shm.Base(), shm.Size(), 1, 64, 0, &badSide));
    // Format needs the full SegmentSize; a single missing byte is refused.
    EXPECT_FALSE(Segment::Format(shm.Base(), shm.Size() - 1, 1, 64, 0, nullptr));
    // 2^16 packets of 2^16 bytes need 2^32 bytes for the packets alone, too much for a 32-bit
    // size, and 0 reports that.
    EXPECT_EQ(Segment::SegmentSize(0x10000, 0x10000), 0u);
}

TEST(RTECKCClientCommSeg, AttachMapsSharedMemoryObject)
{
    // Calling by system call number also works with C libraries that have no wrapper for it.
    const int fd = static_cast<int>(syscall(SYS_memfd_create, "commseg-test", 0));
    if (fd < 0) {
        GTEST_SKIP() << "no memfd_create here: " << std::strerror(errno);
    }
    const std::size_t size = Segment::SegmentSize(2, 512);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    void *creator = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(creator, MAP_FAILED);
    ASSERT_TRUE(Segment::Format(creator, size, 2, 512, 5, nullptr));
    {
        ClientSegment seg;
        ASSERT_TRUE(seg.Attach(fd));
        ASSERT_NE(seg.m_FirstPacket, nullptr);
        // The addresses differ because Attach makes a mapping of its own. Data seen below
        // therefore travels through the shared object and not through a common pointer.
        EXPECT_NE(static_cast<void *>(seg.m_FirstPacket), creator);
        EXPECT_EQ(seg.GetActualTaskSchedulerSemaphoreIdx(), 5u);
        // Written through one mapping, seen through the other.
        auto *words = static_cast<std::uint32_t *>(creator);
        // Header word 5, at byte 20, holds the offset of the first packet; 512 bytes further on is
        // packet 1.
        std::memcpy(static_cast<unsigned char *>(creator) + words[5] + 512, "reply", 5);
        // Index (48 + 16 + 8) / 4 = 18 is the receive word of packet 1 on side 0. The release
        // store comes after the payload, so a reader that sees the 2 also sees the text.
        __atomic_store_n(words + (48 + 16 + 8) / 4, 2u, __ATOMIC_RELEASE);
        EXPECT_TRUE(seg.ReplyAvailable());
        unsigned char *packet = nullptr;
        ASSERT_TRUE(seg.RemotePacketAvailable(packet));
        EXPECT_EQ(std::memcmp(packet, "reply", 5), 0);
        EXPECT_EQ(__atomic_load_n(words + (48 + 16 + 4) / 4, __ATOMIC_ACQUIRE), 3u);
    }
    // A file too small for a header is refused.
    ASSERT_EQ(ftruncate(fd, 40), 0);
    ClientSegment seg;
    EXPECT_FALSE(seg.Attach(fd));
    munmap(creator, size);
    close(fd);
}

// The kernel's side, in a forked process: posts packets by writing 2 into
// their receive words (after the payload), waits for the client to take them,
// and checks that the 3 in the partner word is there whenever the 1 is. A
// taken packet belongs to the client until it stores the packet's number in
// the packet's last word; only then is the packet posted again.
const std::uint32_t kPackets = 4;
const std::uint32_t kPacketSize = 256;
// The done word takes the last four bytes, 252 to 255, and the payload pattern has to end before
// it.
const std::size_t kDoneOffset = kPacketSize - 4;
// Both sides occur, so both word layouts are exercised in one run.
const std::uint32_t kSides[kPackets] = {1, 0, 0, 1};
const std::uint32_t kRounds = 5;

// Polls until the condition holds and gives up after 30 seconds, so a partner that stopped cannot
// hang the test. The condition is tested before the clock, and sched_yield lets the other process
// run in between.
template <typename Ready>
bool WaitFor(Ready ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        sched_yield();
    }
    return true;
}

std::uint32_t *DoneWord(unsigned char *packet)
{
    return reinterpret_cast<std::uint32_t *>(packet + kDoneOffset);
}

// Runs in the child only. The mapping keeps its address across fork, so the pointers handed over
// stay valid, while m_seq and m_posted are the child's private record of what it posted.
class KernelSide {
public:
    KernelSide(const SharedSegment &shm, unsigned char *firstPacket)
        : m_shm(shm), m_first(firstPacket)
    {}

    // Returns the partner process's exit status: 0 when every check held.
    int Run()
    {
        for (std::uint32_t round = 0; round < kRounds; ++round) {
            // One packet at a time, in a changing order.
            for (std::uint32_t k = 0; k < kPackets; ++k) {
                // Since 3 and 4 share no factor, each packet comes up once per round: 0, 3, 2, 1
                // in round 0 and 1, 0, 3, 2 in round 1.
                const std::uint32_t i = (k * 3 + round) % kPackets;
                Post(i);
                if (!WaitTaken(i)) {
                    // The exit status tells the phases apart: 1 for single posts, 2 for posts all
                    // at once.
                    return 1;
                }
            }
            // All packets at once.
            for (std::uint32_t i = 0; i < kPackets; ++i) {
                // With several packets posted before any wait, the client has to choose among them
                // and must not lose one.
                Post(i);
            }
            for (std::uint32_t i = 0; i < kPackets; ++i) {
                if (!WaitTaken(i)) {
                    return 2;
                }
            }
        }
        return 0;
    }

private:
    void Post(std::uint32_t i)
    {
        unsigned char *packet = m_first + i * kPacketSize;
        // Numbers start at 1, so the 0 written to the done word below can never pass for a
        // finished packet.
        m_posted[i] = ++m_seq;
        std::memcpy(packet, &m_seq, sizeof m_seq);
        std::memset(packet + 4, static_cast<int>(m_seq & 0xff), kDoneOffset - 4);
        __atomic_store_n(DoneWord(packet), 0u, __ATOMIC_RELAXED);
        // Clearing the partner word first makes sure that a 3 found later comes from this take and
        // not from the one before.
        m_shm.Store(i, PartnerOffset(kSides[i]), 0);
        __atomic_store_n(m_shm.Word(28), m_seq, __ATOMIC_RELAXED);
        // This has to be the last store. Its release order publishes the payload, the cleared
        // words and the semaphore index, whose own stores are relaxed or plain.
        m_shm.Store(i, ReceiveOffset(kSides[i]), 2);
    }

    bool WaitTaken(std::uint32_t i)
    {
        if (!WaitFor([&] { return m_shm.Load(i, ReceiveOffset(kSides[i])) == 1; })) {
            return false;
        }
        // No waiting here: the client must write the 3 before the 1, so once the 1 has been read
        // with acquire order the 3 has to be there. Any other value means the order was broken.
        if (m_shm.Load(i, PartnerOffset(kSides[i])) != 3) {
            return false;
        }
        std::uint32_t *done = DoneWord(m_first + i * kPacketSize);
        // The receive word only says that the packet was taken. The payload may be overwritten
        // once the client has stored this packet's number.
        return WaitFor([&] { return __atomic_load_n(done, __ATOMIC_ACQUIRE) == m_posted[i]; });
    }

    const SharedSegment &m_shm;
    unsigned char *m_first;
    std::uint32_t m_seq = 0;
    std::uint32_t m_posted[kPackets] = {};
};

TEST(RTECKCClientCommSeg, PartnerProcessPostsAndSeesTakes)
{
    SharedSegment shm(kPackets, kPacketSize, {kSides, kSides + kPackets});
    ASSERT_TRUE(shm.Ok());
    ClientSegment seg;
    ASSERT_TRUE(seg.Attach(shm.Base(), shm.Size()));
    unsigned char *const first = seg.m_FirstPacket;

    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // _exit leaves without running exit handlers or flushing stdio buffers inherited from the
        // test process, and the child never returns into the test framework.
        _exit(KernelSide(shm, first).Run());
    }

    // Each round posts every packet twice, once alone and once together: 5 x 4 x 2 = 40.
    const std::uint32_t expected = kRounds * kPackets * 2;
    std::uint32_t taken = 0, vanished = 0, badPayload = 0, badSemaphore = 0;
    std::vector<std::uint32_t> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (taken < expected && std::chrono::steady_clock::now() < deadline) {
        // Asked before the take, as only this order proves something: a post may arrive between
        // the two calls, but a packet reported here must still be there for the next one.
        const bool waiting = seg.ReplyAvailable();
        unsigned char *packet = nullptr;
        if (!seg.RemotePacketAvailable(packet)) {
            // Only this process takes packets: a waiting one cannot vanish.
            if (waiting) {
                ++vanished;
                break;
            }
            sched_yield();
            continue;
        }
        ++taken;
        const std::size_t offset = static_cast<std::size_t>(packet - first);
        // Checked before the packet is read, so a wrong pointer is not followed. A pointer below
        // the first packet wraps to a huge offset and fails here too.
        if (offset % kPacketSize != 0 || offset / kPacketSize >= kPackets) {
            ++badPayload;
            break;
        }
        std::uint32_t seq;
        std::memcpy(&seq, packet, sizeof seq);
        for (std::size_t b = 4; b < kDoneOffset; ++b) {
            if (packet[b] != (seq & 0xff)) {
                ++badPayload;
                break;
            }
        }
        // The index is stored before the 2, so it is at least this packet's number.
        if (seg.GetActualTaskSchedulerSemaphoreIdx() < seq) {
            ++badSemaphore;
        }
        seen.push_back(seq);
        // Hands the packet back. The release order keeps the payload reads above ahead of this
        // store, after which the partner may overwrite the packet.
        __atomic_store_n(DoneWord(packet), seq, __ATOMIC_RELEASE);
    }
    // If the loop stopped early, the partner may still be waiting for takes; killing it keeps
    // waitpid from blocking on that.
    if (taken < expected) {
        kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(vanished, 0u);
    EXPECT_EQ(badPayload, 0u);
    EXPECT_EQ(badSemaphore, 0u);
    // The exit status below has a meaning only if the child ended by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "partner ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "partner saw a wrong state word";
    // Every posted packet was taken exactly once.
    std::vector<bool> got(expected + 1, false);
    for (std::uint32_t s : seen) {
        // This must stop the test before the lookup, because got has slots only up to the expected
        // count.
        ASSERT_LE(s, expected);
        EXPECT_FALSE(got[s]) << "packet " << s << " taken twice";
        got[s] = true;
    }
}

}  // namespace
