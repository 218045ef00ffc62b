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
 * Exit status: 0 when a string was found, 1 when none was, 2 when a file
 * could not be read (the others are still listed) or the command line was
 * wrong.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    std::printf("%s:\n", path);
    Scanner scanner(firstOnly);
    bool more = true;
    while (n > 0 && more) {
        more = scanner.Feed(chunk, n);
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
