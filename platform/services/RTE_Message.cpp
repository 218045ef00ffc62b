/*
 * Stand-in for the runtime's printer of message lists: one line per message
 * on standard error. It leaves out the runtime's diagnostic files and the
 * console of the database kernel.
 */
#include "RTE_Message.hpp"

#include <atomic>
#include <cstdio>

#include "services/RTE_ServicesTesting.h"

namespace {

std::atomic<long> g_calls{0};
std::atomic<unsigned char> g_lastSelector{0};

const char *TypeLabel(KORVAErr_MessageList::MessageType type)
{
    switch (type) {
        case KORVAErr_MessageList::Warning: return "WNG";
        case KORVAErr_MessageList::Info: return "INF";
        default: return "ERR";
    }
}

}  // namespace

void RTE_Message(const KORVAErr_MessageList &messages, const unsigned char selector)
{
    g_calls.fetch_add(1, std::memory_order_relaxed);
    g_lastSelector.store(selector, std::memory_order_relaxed);
    char word[8];
    if (selector == RTE_MESSAGE_DIAGNOSTIC) {
        std::snprintf(word, sizeof word, "DIAG");
    } else if (selector == RTE_MESSAGE_CRASH) {
        std::snprintf(word, sizeof word, "CRASH");
    } else {
        std::snprintf(word, sizeof word, "%u", static_cast<unsigned int>(selector));
    }
    for (unsigned int i = 0; i < messages.MessageCount(); ++i) {
        std::fprintf(stderr, "%s %s %u %s %s\n", word, messages.Component(i), messages.Number(i),
                     TypeLabel(messages.Type(i)), messages.Text(i));
    }
    std::fflush(stderr);
}

long RTE_MessageTestingCalls(void) { return g_calls.load(std::memory_order_relaxed); }

unsigned char RTE_MessageTestingLastSelector(void)
{
    return g_lastSelector.load(std::memory_order_relaxed);
}
