// Runs a sequence of primitive operations, read from the input, on a row of
// words and on a model of them: test-and-lock, unlock, and compare-and-exchange
// on 32 and 64 bits must give the model's results and change only the word
// addressed; the tick conversion must match a wide reference computation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RTESys_AsmAtomic.h"
#include "ven69-a.h"

#include "FuzzSupport.h"

namespace {

// Eight 64-bit words give sixteen 32-bit slots, which is why slots are taken modulo 2 * kWords.
constexpr int kWords = 8;

// Cursor over the fuzz input, which it does not own. A failed Take consumes nothing and leaves its
// output as it was.
struct Reader {
    const uint8_t *data;
    size_t size;
    template <typename T>
    bool Take(T &out)
    {
        if (size < sizeof out) {
            return false;
        }
        std::memcpy(&out, data, sizeof out);
        data += sizeof out;
        size -= sizeof out;
        return true;
    }
};

// The model is bytes; its words are read and written through memcpy.
template <typename T>
T Get(const unsigned char *at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <typename T>
void Set(unsigned char *at, T v)
{
    std::memcpy(at, &v, sizeof v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The row holds 64-bit words; the 32-bit operations address their halves.
    alignas(8) uint64_t row[kWords] = {};
    // Starts all zero like the row and has the same byte layout, so the two can be compared as raw
    // memory.
    unsigned char model[sizeof row] = {};
    Reader in{data, size};
    uint8_t op = 0;
    while (in.Take(op)) {
        // Bit 7 adds 16 before the modulo and so drops out, leaving it free as a flag for the
        // exchanges: 0x82 and 0x02 both pick slot 0.
        const int slot = (op >> 3) % (2 * kWords);
        uint32_t *word32 = reinterpret_cast<uint32_t *>(row) + slot;
        unsigned char *model32 = model + 4 * slot;
        switch (op & 7) {
            case 0: {
                const uint32_t before = Get<uint32_t>(model32);
                Check(RTESys_AsmTestAndLock(word32) == before);
                // The lock word changes only from 0; any other value, such as one left by an
                // exchange, must stay.
                if (before == 0) {
                    Set<uint32_t>(model32, 1);
                }
                break;
            }
            case 1:
                RTESys_AsmUnlock(word32);
                Set<uint32_t>(model32, 0);
                break;
            case 2: {
                int32_t expected = 0, newValue = 0, old = 0;
                if (!in.Take(expected) || !in.Take(newValue)) {
                    return 0;
                }
                const int32_t current = Get<int32_t>(model32);
                // A fuzzed value would rarely equal the current word, so bit 7 forces the exchange
                // to succeed.
                if (op & 0x80) {
                    expected = current;
                }
                const int hit = RTESys_AtomicCmpxchgWithMembarInt4(
                    reinterpret_cast<int32_t *>(word32), expected, newValue, &old);
                Check(old == current && hit == (current == expected ? 1 : 0));
                if (hit) {
                    Set(model32, newValue);
                }
                break;
            }
            case 3: {
                int64_t expected = 0, newValue = 0, old = 0;
                if (!in.Take(expected) || !in.Take(newValue)) {
                    return 0;
                }
                // Two neighbouring slots share one 64-bit word: slots 6 and 7 both give index 3.
                const int index = slot / 2;
                const int64_t current = Get<int64_t>(model + 8 * index);
                if (op & 0x80) {
                    expected = current;
                }
                const int hit = RTESys_AtomicCmpxchgWithMembarInt8(
                    reinterpret_cast<int64_t *>(&row[index]), expected, newValue, &old);
                Check(old == current && hit == (current == expected ? 1 : 0));
                if (hit) {
                    Set(model + 8 * index, newValue);
                }
                break;
            }
            case 4: {
                int64_t ticks = 0;
                int32_t rate = 0;
                if (!in.Take(ticks) || !in.Take(rate)) {
                    return 0;
                }
                // The division truncates, so a rate of 60 gives 16 and a rate above 1000 gives 0.
                // Rates of zero or below also give 0, without dividing.
                const uint64_t perTick = rate > 0 ? static_cast<uint64_t>(1000 / rate) : 0;
                // Unsigned arithmetic makes negative or huge tick counts wrap instead of
                // overflowing; -1 tick at rate 100 gives 4294967286.
                const uint32_t want = static_cast<uint32_t>(static_cast<uint64_t>(ticks) * perTick);
                Check(static_cast<uint32_t>(ven69_TicksToMilliseconds(ticks, rate)) == want);
                break;
            }
            default: break;
        }
        // Comparing the whole row after every operation catches a stray write to a neighbouring
        // word at the step that made it.
        Check(std::memcmp(row, model, sizeof row) == 0);
    }
    return 0;
}
