/*
 * clientrte-what -- lists the identification strings in files, as what(1)
 * does on the systems that have it.
 *
 *     clientrte-what [-s] FILE...
 *
 * For each file it prints the file name and a colon on a line of its own,
 * then every string that follows an "@(#)" marker, without the marker and
 * indented by a tab, up to the first NUL, newline, '"', '>' or '\' (or the
 * end of the file). Any file can be read: archives, objects, programs,
 * shared objects, text. The file is read in chunks, and a marker or string
 * that crosses from one chunk into the next is found all the same. With -s
 * a file is left after its first string.
 *
 * Objects built for link-time optimisation also carry the compiler's own
 * copy of the code and of its debugging information, whose bytes hold
 * garbled pieces or repeats of the strings. So in an ELF object (32 or 64
 * bits, either byte order), and in each ELF member of an ar archive, the
 * bytes of sections whose names start with ".gnu.lto_" or ".gnu.debuglto_"
 * are left out; a string ends where such a section starts. The section
 * header tables are read first for this, by seeking. A file whose ELF or
 * archive headers are cut off or do not add up is read as plain bytes, as is
 * every other file.
 *
 * Exit status: 0 when a string was found, 1 when none was, 2 when a file
 * could not be read (the others are still listed) or the command line was
 * wrong.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

/* The tool identifies itself the same way. */
const char kIdent[] = "@(#)clientrte-what " CLIENTRTE_WHAT_VERSION;

/* The marker is '@' and then these; kept apart, so that the tool's own file
 * holds no bare marker. */
const char kMarkerTail[] = "(#)";
const std::size_t kMarkerLength = sizeof kMarkerTail;
const std::size_t kChunkSize = 64 * 1024;

bool EndsString(unsigned char c)
{
    return c == '\0' || c == '\n' || c == '"' || c == '>' || c == '\\';
}

/* Finds markers in a stream of bytes fed in pieces and prints the strings
 * after them; a partly matched marker and an open string carry over from one
 * piece to the next. */
class Scanner {
public:
    explicit Scanner(bool firstOnly) : m_FirstOnly(firstOnly) {}

    /* Scans `n` bytes; false once -s has its string and the rest of the file
     * is of no interest. */
    bool Feed(const unsigned char *p, std::size_t n)
    {
        const unsigned char *const end = p + n;
        while (p < end) {
            if (m_InString) {
                const unsigned char c = *p++;
                if (EndsString(c)) {
                    if (!EndString()) {
                        return false;
                    }
                } else {
                    std::putchar(c);
                }
            } else if (m_Matched == 0) {
                /* Most of a binary is no marker: skip to the next '@'. */
                const void *at = std::memchr(p, '@', static_cast<std::size_t>(end - p));
                if (at == nullptr) {
                    return true;
                }
                p = static_cast<const unsigned char *>(at) + 1;
                m_Matched = 1;
            } else {
                const unsigned char c = *p++;
                if (c == static_cast<unsigned char>(kMarkerTail[m_Matched - 1])) {
                    if (++m_Matched == kMarkerLength) {
                        m_Matched = 0;
                        m_InString = true;
                        std::putchar('\t');
                    }
                } else {
                    m_Matched = c == '@' ? 1 : 0;
                }
            }
        }
        return true;
    }

    /* Ends an open string and a partly matched marker where bytes are left
     * out, as a NUL would; false as Feed. */
    bool Break()
    {
        const unsigned char nul = 0;
        return Feed(&nul, 1);
    }

    /* Ends a string that the end of the file cut off. */
    void Finish()
    {
        if (m_InString) {
            EndString();
        }
    }

    unsigned long Found() const { return m_Found; }

private:
    bool EndString()
    {
        std::putchar('\n');
        m_InString = false;
        ++m_Found;
        return !m_FirstOnly;
    }

    bool m_FirstOnly;
    std::size_t m_Matched = 0; /* bytes of the marker seen so far */
    bool m_InString = false;
    unsigned long m_Found = 0;
};

/* A run of a file's bytes that is left out: [begin, end). */
struct Range {
    std::uint64_t begin, end;
};

/* The sections whose bytes are left out, by the start of their names: the
 * compiler's link-time copy of the code and of its debugging information
 * (which, with macros in it, repeats marker text of .debug_str). */
const char *const kLeftOut[] = {".gnu.lto_", ".gnu.debuglto_"};

/* Whether the section name at `name`, with `n` bytes of the name table from
 * there, is of a section left out. */
bool LeftOut(const char *name, std::size_t n)
{
    for (const char *prefix : kLeftOut) {
        const std::size_t length = std::strlen(prefix);
        if (n >= length && std::memcmp(name, prefix, length) == 0) {
            return true;
        }
    }
    return false;
}

/* Larger section header tables or name tables are taken for damage; an
 * object's are some kilobytes. */
const std::uint64_t kMaxTable = 16 * 1024 * 1024;

/* Reads pieces of a file by position, never past its end. */
class Reader {
public:
    Reader(std::FILE *f, std::uint64_t size) : m_File(f), m_Size(size) {}

    std::uint64_t Size() const { return m_Size; }

    bool Read(std::uint64_t at, void *to, std::size_t n)
    {
        if (at > m_Size || n > m_Size - at || at > static_cast<std::uint64_t>(LONG_MAX)) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        return std::fseek(m_File, static_cast<long>(at), SEEK_SET) == 0 &&
               std::fread(to, 1, n, m_File) == n;
    }

private:
    std::FILE *m_File;
    std::uint64_t m_Size;
};

/* An unsigned field of `n` bytes in the object's byte order. */
std::uint64_t Field(const unsigned char *p, std::size_t n, bool bigEndian)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v = v << 8 | p[bigEndian ? i : n - 1 - i];
    }
    return v;
}

/* Adds to `gaps` the link-time sections of the ELF object of `size` bytes
 * at `base`. False, with `gaps` unchanged, when its headers are cut off or
 * point outside it. */
bool ElfGaps(Reader &in, std::uint64_t base, std::uint64_t size, std::vector<Range> &gaps)
{
    unsigned char eh[64];
    if (size < 16 || !in.Read(base, eh, 16)) {
        return false;
    }
    const bool wide = eh[4] == 2, big = eh[5] == 2;
    if ((eh[4] != 1 && eh[4] != 2) || (eh[5] != 1 && eh[5] != 2)) {
        return false;
    }
    const std::size_t ehSize = wide ? 64 : 52, shSize = wide ? 64 : 40, word = wide ? 8 : 4;
    if (size < ehSize || !in.Read(base, eh, ehSize)) {
        return false;
    }
    const unsigned char *const tail = eh + (wide ? 40 : 32);
    const std::uint64_t shoff = Field(tail, word, big);
    const std::uint64_t shentsize = Field(tail + word + 10, 2, big);
    std::uint64_t shnum = Field(tail + word + 12, 2, big);
    std::uint64_t shstrndx = Field(tail + word + 14, 2, big);
    if (shoff == 0) {
        return shnum == 0; /* no sections, nothing to leave out */
    }
    if (shentsize < shSize || shoff > size) {
        return false;
    }
    /* Past 0xff00 sections the count and the name table's index are in the
     * first section header. */
    unsigned char sh[64];
    if (shoff + shSize > size || !in.Read(base + shoff, sh, shSize)) {
        return false;
    }
    if (shnum == 0) {
        shnum = Field(sh + 8 + 3 * word, word, big);
    }
    if (shstrndx == 0xffff) {
        shstrndx = Field(sh + 8 + 4 * word, 4, big);
    }
    if (shnum == 0 || shnum > (size - shoff) / shentsize || shnum * shentsize > kMaxTable ||
        shstrndx >= shnum) {
        return false;
    }
    std::vector<unsigned char> table(static_cast<std::size_t>(shnum * shentsize));
    if (!in.Read(base + shoff, table.data(), table.size())) {
        return false;
    }
    /* The offset and size of section i, false when it lies outside the object;
     * a section without bytes in the file (SHT_NOBITS) is empty. */
    auto extent = [&](std::uint64_t i, std::uint64_t &offset, std::uint64_t &bytes) {
        const unsigned char *const h = table.data() + i * shentsize;
        offset = Field(h + 8 + 2 * word, word, big);
        bytes = Field(h + 8 + 3 * word, word, big);
        if (Field(h + 4, 4, big) == 8) {
            bytes = 0;
            return true;
        }
        return offset <= size && bytes <= size - offset;
    };
    std::uint64_t namesAt, namesSize;
    if (!extent(shstrndx, namesAt, namesSize) || namesSize > kMaxTable) {
        return false;
    }
    std::vector<char> names(static_cast<std::size_t>(namesSize));
    if (!in.Read(base + namesAt, names.data(), names.size())) {
        return false;
    }
    std::vector<Range> found;
    for (std::uint64_t i = 1; i < shnum; ++i) {
        std::uint64_t offset, bytes;
        const std::uint64_t name = Field(table.data() + i * shentsize, 4, big);
        if (!extent(i, offset, bytes) || name > names.size()) {
            return false;
        }
        if (bytes != 0 && LeftOut(names.data() + name, names.size() - name)) {
            found.push_back({base + offset, base + offset + bytes});
        }
    }
    gaps.insert(gaps.end(), found.begin(), found.end());
    return true;
}

/* The decimal size field of an archive member header, spaces after it. */
bool MemberSize(const unsigned char *p, std::uint64_t &size)
{
    std::size_t i = 0;
    size = 0;
    for (; i < 10 && p[i] >= '0' && p[i] <= '9'; ++i) {
        size = size * 10 + (p[i] - '0');
    }
    if (i == 0) {
        return false;
    }
    for (; i < 10; ++i) {
        if (p[i] != ' ') {
            return false;
        }
    }
    return true;
}

/* Adds to `gaps` the link-time sections of the ELF members of an archive.
 * False when a member header is cut off or does not fit in the file. */
bool ArchiveGaps(Reader &in, std::vector<Range> &gaps)
{
    std::uint64_t at = 8; /* after "!<arch>\n" */
    while (at < in.Size()) {
        unsigned char header[60];
        std::uint64_t size;
        if (!in.Read(at, header, sizeof header) || header[58] != '`' || header[59] != '\n' ||
            !MemberSize(header + 48, size) || size > in.Size() - at - sizeof header) {
            return false;
        }
        at += sizeof header;
        unsigned char magic[4];
        if (size >= 4 && in.Read(at, magic, 4) && std::memcmp(magic, "\177ELF", 4) == 0 &&
            !ElfGaps(in, at, size, gaps)) {
            return false;
        }
        at += size + (size & 1); /* members start at even offsets */
    }
    return true;
}

/* The bytes of the file to leave out, in order and apart from one another;
 * none when it is no ELF object or archive, or when its headers are damaged.
 * `start` holds the file's first bytes; the file is left where it was. */
bool FindGaps(std::FILE *f, const unsigned char *start, std::size_t n, std::vector<Range> &gaps)
{
    const bool elf = n >= 4 && std::memcmp(start, "\177ELF", 4) == 0;
    const bool archive = n >= 8 && std::memcmp(start, "!<arch>\n", 8) == 0;
    if (!elf && !archive) {
        return true;
    }
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) {
        return true; /* no seeking: every byte is read */
    }
    const long end = std::ftell(f);
    if (end >= 0) {
        Reader in(f, static_cast<std::uint64_t>(end));
        const bool whole = elf ? ElfGaps(in, 0, in.Size(), gaps) : ArchiveGaps(in, gaps);
        if (!whole) {
            gaps.clear();
        }
    }
    std::clearerr(f);
    if (std::fseek(f, here, SEEK_SET) != 0) {
        return false;
    }
    std::sort(gaps.begin(), gaps.end(),
              [](const Range &a, const Range &b) { return a.begin < b.begin; });
    std::size_t kept = 0;
    for (const Range &r : gaps) {
        if (kept > 0 && r.begin <= gaps[kept - 1].end) {
            gaps[kept - 1].end = std::max(gaps[kept - 1].end, r.end);
        } else {
            gaps[kept++] = r;
        }
    }
    gaps.resize(kept);
    return true;
}

/* Feeds the `n` bytes read at file position `at`, less the gaps; `next` is
 * the first gap not yet passed. False as Scanner::Feed. */
bool FeedOutside(Scanner &scanner, const unsigned char *chunk, std::size_t n, std::uint64_t at,
                 const std::vector<Range> &gaps, std::size_t &next)
{
    const std::uint64_t end = at + n;
    std::uint64_t pos = at;
    while (pos < end) {
        if (next == gaps.size() || gaps[next].begin >= end) {
            return scanner.Feed(chunk + (pos - at), static_cast<std::size_t>(end - pos));
        }
        const Range &gap = gaps[next];
        if (pos < gap.begin) {
            if (!scanner.Feed(chunk + (pos - at), static_cast<std::size_t>(gap.begin - pos))) {
                return false;
            }
            pos = gap.begin;
        }
        if (pos == gap.begin && !scanner.Break()) {
            return false;
        }
        pos = std::min(gap.end, end);
        if (pos == gap.end) {
            ++next;
        }
    }
    return true;
}

/* The message follows what was listed before it, also when both outputs go
 * to one file. */
void Complain(const char *path, int error)
{
    std::fflush(stdout);
    std::fprintf(stderr, "clientrte-what: %s: %s\n", path, std::strerror(error));
}

/* Lists one file. Returns the number of strings found, or -1 when the file
 * could not be read (with a message on standard error). */
long ListFile(const char *path, bool firstOnly, unsigned char *chunk)
{
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr) {
        Complain(path, errno);
        return -1;
    }
    /* The first read comes before the heading, so that a directory or another
     * file that cannot be read gets its message alone. */
    std::size_t n = std::fread(chunk, 1, kChunkSize, f);
    if (n == 0 && std::ferror(f)) {
        Complain(path, errno);
        std::fclose(f);
        return -1;
    }
    std::vector<Range> gaps;
    if (!FindGaps(f, chunk, n, gaps)) {
        Complain(path, errno);
        std::fclose(f);
        return -1;
    }
    std::printf("%s:\n", path);
    Scanner scanner(firstOnly);
    bool more = true;
    std::uint64_t at = 0;
    std::size_t next = 0;
    while (n > 0 && more) {
        more = FeedOutside(scanner, chunk, n, at, gaps, next);
        at += n;
        n = more ? std::fread(chunk, 1, kChunkSize, f) : 0;
    }
    const bool failed = more && std::ferror(f);
    const int error = errno;
    scanner.Finish();
    std::fclose(f);
    if (failed) {
        Complain(path, error);
        return -1;
    }
    return static_cast<long>(scanner.Found());
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: clientrte-what [-s] FILE...\n"
                 "Lists the identification strings in each file;\n"
                 "-s stops at the first string of a file. (%s)\n",
                 kIdent + kMarkerLength);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    bool firstOnly = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(argv[i], "-s") != 0) {
            std::fprintf(stderr, "clientrte-what: unknown option %s\n", argv[i]);
            return Usage();
        }
        firstOnly = true;
    }
    if (i == argc) {
        return Usage();
    }
    static unsigned char chunk[kChunkSize];
    bool found = false, unreadable = false;
    for (; i < argc; ++i) {
        const long n = ListFile(argv[i], firstOnly, chunk);
        unreadable = unreadable || n < 0;
        found = found || n > 0;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "clientrte-what: standard output: %s\n", std::strerror(errno));
        return 2;
    }
    return unreadable ? 2 : found ? 0 : 1;
}
