// The encoding benchmarks' corpora: about 1 MiB each of pure ASCII,
// Latin-1-heavy European text, CJK and text with emoji, made from a fixed
// seed so that every run and every program converts the same text.
#ifndef ENCODING_CORPUS_H
#define ENCODING_CORPUS_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace EncodingCorpus {

inline constexpr size_t kCorpusBytes = 1 << 20;

enum Corpus { kAscii, kLatin, kCjk, kEmoji, kCorpora };
inline constexpr const char *kCorpusNames[kCorpora] = {"ascii", "latin", "cjk", "emoji"};

// A corpus in UTF-8, big-endian UCS-2 and native UTF-16.
struct Text {
    std::string utf8;
    std::string ucs2;  // high byte first
    std::vector<uint16_t> utf16;
};

inline void AppendUtf8(std::string &s, uint32_t cp)
{
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Words of random letters; the corpus decides the letters. A smaller size
// (more than 16 bytes) gives the start of the same text.
inline Text MakeCorpus(Corpus c, size_t utf8Bytes = kCorpusBytes)
{
    std::mt19937 rng(1234 + c);
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_int_distribution<int> wordLen(2, 9);
    const uint32_t accented[] = {0xE9, 0xE8, 0xE0, 0xFC, 0xF6, 0xE4, 0xDF, 0xE7, 0xF1, 0xEA, 0xC9};
    std::vector<uint32_t> cps;
    size_t bytes = 0;
    while (bytes < utf8Bytes - 16) {
        const int n = wordLen(rng);
        for (int i = 0; i < n; ++i) {
            uint32_t cp = static_cast<uint32_t>('a' + pct(rng) % 26);
            if (c == kLatin && pct(rng) < 20) {
                cp = accented[pct(rng) % 11];
            } else if (c == kCjk) {
                cp = 0x4E00 + static_cast<uint32_t>(pct(rng) * 150 + pct(rng));
            } else if (c == kEmoji && i == 0 && pct(rng) < 30) {
                cp = 0x1F600 + static_cast<uint32_t>(pct(rng) % 80);
            }
            cps.push_back(cp);
            bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        }
        cps.push_back(c == kCjk && pct(rng) < 70 ? 0x3001 : ' ');
        bytes += c == kCjk ? 3 : 1;
    }
    Text t;
    for (uint32_t cp : cps) {
        AppendUtf8(t.utf8, cp);
        if (cp > 0xFFFF) {
            t.utf16.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            t.utf16.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            t.utf16.push_back(static_cast<uint16_t>(cp));
        }
    }
    for (uint16_t u : t.utf16) {
        t.ucs2 += static_cast<char>(u >> 8);
        t.ucs2 += static_cast<char>(u);
    }
    return t;
}

inline const Text &CorpusText(Corpus c)
{
    static std::vector<Text> texts;
    if (texts.empty()) {
        for (int i = 0; i < kCorpora; ++i) {
            texts.push_back(MakeCorpus(static_cast<Corpus>(i)));
        }
    }
    return texts[c];
}

// The first `bytes` bytes of the corpus's UTF-8, cut back to a character
// boundary.
inline std::string Utf8Piece(Corpus c, size_t bytes)
{
    const std::string &all = CorpusText(c).utf8;
    size_t n = bytes < all.size() ? bytes : all.size();
    while (n > 0 && n < all.size() && (static_cast<unsigned char>(all[n]) & 0xC0) == 0x80) {
        --n;
    }
    return all.substr(0, n);
}

// The first `bytes` bytes of the corpus's native UTF-16, not splitting a
// surrogate pair.
inline std::vector<uint16_t> Utf16Piece(Corpus c, size_t bytes)
{
    const std::vector<uint16_t> &all = CorpusText(c).utf16;
    size_t n = bytes / 2 < all.size() ? bytes / 2 : all.size();
    if (n > 0 && n < all.size() && all[n] >= 0xDC00 && all[n] <= 0xDFFF) {
        --n;
    }
    return std::vector<uint16_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace EncodingCorpus

#endif  // ENCODING_CORPUS_H
