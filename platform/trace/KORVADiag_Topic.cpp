/*
 * Stand-in for the diagnostics library's topic base: name, description and
 * level of a topic, and the switch text that sets levels of a group of
 * topics. It leaves out the rest of the diagnostics library.
 */
#include "KORVADiag_Topic.hpp"

#include <climits>

namespace {

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/* True when the `length` characters at `name` equal the null-terminated
 * `topicName`, letters compared without regard to case. */
bool SameName(const char *name, int length, const char *topicName)
{
    if (topicName == nullptr) {
        return false;
    }
    int i = 0;
    for (; i < length; ++i) {
        if (topicName[i] == '\0' || ToUpper(name[i]) != ToUpper(topicName[i])) {
            return false;
        }
    }
    return topicName[i] == '\0';
}

/* Reads the `length` characters at `text` as a decimal int with an optional
 * sign; false when they are not exactly such a number or it does not fit. */
bool ParseLevel(const char *text, int length, int *level)
{
    int i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == length) {
        return false;
    }
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            return false;
        }
    }
    *level = static_cast<int>(negative ? -value : value);
    return true;
}

}  // namespace

void KORVADiag_Topic::MultiSwitch(KORVADiag_Topic *const *group, const char *text, int length)
{
    if (group == nullptr || text == nullptr) {
        return;
    }
    int end = 0;
    while (end < length && text[end] != '\0') {
        ++end;
    }
    int pos = 0;
    while (pos < end) {
        while (pos < end && IsSeparator(text[pos])) {
            ++pos;
        }
        const int itemStart = pos;
        int equals = -1;
        while (pos < end && !IsSeparator(text[pos])) {
            if (text[pos] == '=' && equals < 0) {
                equals = pos;
            }
            ++pos;
        }
        int level = 0;
        if (pos == itemStart || equals <= itemStart ||
            !ParseLevel(text + equals + 1, pos - equals - 1, &level)) {
            continue;
        }
        const char *name = text + itemStart;
        const int nameLength = equals - itemStart;
        const bool all = nameLength == 1 && name[0] == '*';
        for (KORVADiag_Topic *const *topic = group; *topic != nullptr; ++topic) {
            if (all || SameName(name, nameLength, (*topic)->m_Name)) {
                /* Other threads may be asking the topic meanwhile. */
                __atomic_store_n(&(*topic)->m_Level, level, __ATOMIC_RELAXED);
            }
        }
    }
}
