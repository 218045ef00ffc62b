// Converts one corpus one way at one forced vector level a fixed number of
// times, for an instruction counter outside the process (tools/count-insns.sh
// runs it under qemu). Every run does the same set-up and one first
// conversion before the counted ones, so that a run with repeat 0 is the
// baseline: the difference of two runs is the repeated conversions alone.
//
//     encoding_insns --list
//     encoding_insns <way>/<corpus> <level> <repeat> [<utf8 bytes>]
//
// The ways: ToUTF16 and FromUTF16 through the KORVA_UTF8Basis routines
// (native UTF-16), Utf8ToUcs2 and Ucs2ToUtf8 through sp78convertBuffer (UCS-2
// high byte first). Prints the source and output sizes and a checksum of the
// output, which is the same at every level.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <clientrte/clientrte.h>

#include "EncodingCorpus.h"
#include "RTE_SimdLevel.h"

namespace {

using namespace EncodingCorpus;

typedef KORVA_UTF8Basis::UTF8 B8;

enum Way { kToUTF16, kFromUTF16, kUtf8ToUcs2, kUcs2ToUtf8, kWays };
const char *const kWayNames[kWays] = {"ToUTF16", "FromUTF16", "Utf8ToUcs2", "Ucs2ToUtf8"};

// Small enough that the emulator's trace of the set-up stays short, large
// enough that every kernel runs its main loop.
const size_t kDefaultBytes = 64 * 1024;
const size_t kMaxBytes = 256 << 20;

// The source and the output buffer of one case.
struct Job {
    Way way;
    Text text;
    std::vector<unsigned char> dest;
    size_t srcBytes;
    size_t written;
};

// One conversion; false when it fails or leaves source over.
bool Convert(Job &job)
{
    unsigned char *const out = job.dest.data();
    if (job.way == kToUTF16 || job.way == kFromUTF16) {
        if (job.way == kToUTF16) {
            const B8 *const sb = reinterpret_cast<const B8 *>(job.text.utf8.data());
            const B8 *const se = sb + job.text.utf8.size();
            uint16_t *const db = reinterpret_cast<uint16_t *>(out);
            uint16_t *const de = db + job.dest.size() / 2;
            const B8 *sAt = nullptr;
            uint16_t *dAt = nullptr;
            const int r = KORVA_UTF8Basis::ConvertToUTF16(sb, se, sAt, db, de, dAt);
            job.written = 2 * static_cast<size_t>(dAt - db);
            return r == 0 && sAt == se;
        }
        const uint16_t *const sb = job.text.utf16.data();
        const uint16_t *const se = sb + job.text.utf16.size();
        B8 *const db = out;
        B8 *const de = db + job.dest.size();
        const uint16_t *sAt = nullptr;
        B8 *dAt = nullptr;
        const int r = KORVA_UTF8Basis::ConvertFromUTF16(sb, se, sAt, db, de, dAt);
        job.written = static_cast<size_t>(dAt - db);
        return r == 0 && sAt == se;
    }
    const bool fromUtf8 = job.way == kUtf8ToUcs2;
    const std::string &src = fromUtf8 ? job.text.utf8 : job.text.ucs2;
    unsigned int written = 0, parsed = 0;
    const int rc = sp78convertBuffer(fromUtf8 ? sp77encodingUCS2 : sp77encodingUTF8, out,
                                     static_cast<unsigned int>(job.dest.size()), &written,
                                     fromUtf8 ? sp77encodingUTF8 : sp77encodingUCS2, src.data(),
                                     static_cast<unsigned int>(src.size()), &parsed);
    job.written = written;
    return rc == 0 && parsed == src.size();
}

// FNV-1a over the output, so that the levels can be checked against each
// other and the conversions cannot be left out.
uint64_t Checksum(const unsigned char *p, size_t n)
{
    uint64_t h = 14695981039346656037ULL;
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ULL;
    }
    return h;
}

// The level whose report name is `name`, or -1 when this processor has none.
int LevelNamed(const char *name)
{
    for (int level = 0; level <= RTE_Simd::HardwareLevel(); ++level) {
        if (std::strcmp(RTE_Simd::Name(level), name) == 0) {
            return level;
        }
    }
    return -1;
}

void List()
{
    for (const char *way : kWayNames) {
        for (const char *corpus : kCorpusNames) {
            std::printf("case %s/%s\n", way, corpus);
        }
    }
    for (int level = 0; level <= RTE_Simd::HardwareLevel(); ++level) {
        std::printf("level %s\n", RTE_Simd::Name(level));
    }
}

int Usage()
{
    std::fprintf(stderr, "usage: encoding_insns --list\n"
                         "       encoding_insns <way>/<corpus> <level> <repeat> [<utf8 bytes>]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        List();
        return 0;
    }
    if (argc < 4 || argc > 5) {
        return Usage();
    }
    const std::string name = argv[1];
    const size_t slash = name.find('/');
    const std::string wayName = name.substr(0, slash);
    const std::string corpusName = slash == std::string::npos ? "" : name.substr(slash + 1);
    int way = 0, corpus = 0;
    while (way < kWays && wayName != kWayNames[way]) {
        ++way;
    }
    while (corpus < kCorpora && corpusName != kCorpusNames[corpus]) {
        ++corpus;
    }
    const int level = LevelNamed(argv[2]);
    char *end = nullptr;
    const unsigned long repeat = std::strtoul(argv[3], &end, 10);
    const bool repeatOk = argv[3][0] != '-' && end != argv[3] && *end == '\0';
    const unsigned long bytes = argc == 5 ? std::strtoul(argv[4], &end, 10) : kDefaultBytes;
    if (way == kWays || corpus == kCorpora || level < 0) {
        std::fprintf(stderr, "encoding_insns: no case %s at level %s (see --list)\n", argv[1],
                     argv[2]);
        return Usage();
    }
    if (!repeatOk || (argc == 5 && *end != '\0') || bytes <= 16 || bytes > kMaxBytes) {
        std::fprintf(stderr, "encoding_insns: the repeat is a count, the size 17 to %zu bytes\n",
                     kMaxBytes);
        return Usage();
    }

    RTE_Simd::Force(level);
    Job job;
    job.way = static_cast<Way>(way);
    job.text = MakeCorpus(static_cast<Corpus>(corpus), bytes);
    job.srcBytes = job.way == kToUTF16 || job.way == kUtf8ToUcs2 ? job.text.utf8.size()
                                                                 : job.text.ucs2.size();
    job.dest.assign(4 * job.srcBytes + 64, 0);
    job.written = 0;
    // The first call pays for whatever a conversion sets up once; the baseline
    // has it too.
    bool ok = Convert(job);
    for (unsigned long i = 0; ok && i < repeat; ++i) {
        ok = Convert(job);
    }
    if (!ok) {
        std::fprintf(stderr, "encoding_insns: %s failed at level %s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("%s %s repeat=%lu source=%zu output=%zu checksum=%016llx\n", argv[1],
                RTE_Simd::Name(RTE_Simd::Active()), repeat, job.srcBytes, job.written,
                static_cast<unsigned long long>(Checksum(job.dest.data(), job.written)));
    return 0;
}
