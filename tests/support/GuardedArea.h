// A buffer whose end touches a page without access. A target placed against
// that end makes a kernel that reads or writes past its target fault at
// once, where a check of the bytes after the target would pass a kernel that
// stored there and put back what it found.
#ifndef CLIENTRTE_TESTS_SUPPORT_GUARDEDAREA_H
#define CLIENTRTE_TESTS_SUPPORT_GUARDEDAREA_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>

namespace testsupport {

class GuardedArea {
public:
    // At least `bytes` of readable and writable memory before the guard page.
    explicit GuardedArea(std::size_t bytes)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_Size = (bytes + page - 1) / page * page;
        void *base = mmap(nullptr, m_Size + page, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            throw std::runtime_error("GuardedArea: mmap failed");
        }
        m_Base = static_cast<unsigned char *>(base);
        if (mprotect(m_Base + m_Size, page, PROT_NONE) != 0) {
            munmap(m_Base, m_Size + page);
            throw std::runtime_error("GuardedArea: mprotect failed");
        }
        m_Page = page;
    }
    ~GuardedArea() { munmap(m_Base, m_Size + m_Page); }
    GuardedArea(const GuardedArea &) = delete;
    GuardedArea &operator=(const GuardedArea &) = delete;

    // The first byte of the guard page.
    unsigned char *End() const { return m_Base + m_Size; }
    std::size_t Size() const { return m_Size; }

private:
    unsigned char *m_Base = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_Page = 0;
};

}  // namespace testsupport

#endif
