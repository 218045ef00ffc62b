// Client services: polling and taking packets of a communication segment,
// and taking a router string apart.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>

#include "RTECKC_ClientCommunicationSegment.hpp"
#include "veo401.h"

namespace {

// A formatted segment of side-1 packets in a shared anonymous mapping.
struct Mapped {
    // The member order matters here: size is declared before base, so it is already set when
    // base's initialiser passes it to mmap.
    explicit Mapped(std::uint32_t packets)
        : size(RTECKC_CommunicationSegment::SegmentSize(packets, 4096)),
          base(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
    {
        // Format runs only on a real mapping. If mmap or Format fails, ok is false and the
        // benchmarks skip instead of attaching.
        ok = base != MAP_FAILED &&
             RTECKC_CommunicationSegment::Format(base, size, packets, 4096, 0, nullptr);
    }
    ~Mapped()
    {
        // mmap reports failure with MAP_FAILED, not null, so a null test would not do.
        if (base != MAP_FAILED) {
            munmap(base, size);
        }
    }
    std::uint32_t *ReceiveWord(std::uint32_t i) const
    {
        // The offset is counted in bytes before the cast: packet 2 gives 48 + 32 + 8 = 88. The
        // index is not checked, so callers keep it below the packet count.
        return reinterpret_cast<std::uint32_t *>(static_cast<unsigned char *>(base) + 48 + 16 * i +
                                                 8);
    }
    std::size_t size;
    void *base;
    bool ok = false;
};

void BM_ReplyAvailableNoneWaiting(benchmark::State &state)
{
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    Mapped m(packets);
    // Declared after m, so it is destroyed before m unmaps the memory.
    RTECKC_ClientCommunicationSegment seg;
    if (!m.ok || !seg.Attach(m.base, m.size)) {
        state.SkipWithError("no segment");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(seg.ReplyAvailable());
    }
    // One call counts as `packets` items, which makes the rows for 1, 16 and 64 packets comparable
    // per packet.
    state.SetItemsProcessed(state.iterations() * packets);
}
BENCHMARK(BM_ReplyAvailableNoneWaiting)->Arg(1)->Arg(16)->Arg(64);

void BM_PostAndTake(benchmark::State &state)
{
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    Mapped m(packets);
    RTECKC_ClientCommunicationSegment seg;
    if (!m.ok || !seg.Attach(m.base, m.size)) {
        state.SkipWithError("no segment");
        return;
    }
    std::uint32_t i = 0;
    unsigned char *packet = nullptr;
    for (auto _ : state) {
        // Writes the word of packet i by hand, standing in for the other side, then polls in the
        // same thread.
        __atomic_store_n(m.ReceiveWord(i), 2u, __ATOMIC_RELEASE);
        benchmark::DoNotOptimize(seg.RemotePacketAvailable(packet));
        // Moves the posted packet round the segment: with 16 packets i runs 0 to 15 and back to 0,
        // with one it stays 0.
        i = (i + 1) % packets;
    }
}
BENCHMARK(BM_PostAndTake)->Arg(1)->Arg(16)->Arg(64);

const char kRoute[] = "/H/gateway.example/S/7200/H/relay.example/S/7201/H/dbhost.example/S/7210";

void BM_RouterNode(benchmark::State &state)
{
    char node[68];
    for (auto _ : state) {
        benchmark::DoNotOptimize(eo40NiExtractDBNodeFromHopbridgeSring(kRoute, node));
        benchmark::DoNotOptimize(node);
    }
    // Counts the whole 72-character route without its terminating NUL, however much of it the call
    // reads.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof kRoute - 1));
}
BENCHMARK(BM_RouterNode);

void BM_RouterService(benchmark::State &state)
{
    short service = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eo40NiExtractServiceFromHopbridgeSring(kRoute, &service));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof kRoute - 1));
}
BENCHMARK(BM_RouterService);

}  // namespace

BENCHMARK_MAIN();
