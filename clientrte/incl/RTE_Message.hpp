/* RTE_Message.hpp -- the runtime's printer of message lists. The platform
 * layer implements it. */
#ifndef RTE_MESSAGE_HPP
#define RTE_MESSAGE_HPP

#include "KORVAErr_MessageList.hpp"

/* Output selectors of RTE_Message. */
enum { RTE_MESSAGE_DIAGNOSTIC = 7, RTE_MESSAGE_CRASH = 8 };

/* RTE_Message prints every message of `messages` to standard error, one
 * line each: the selector's word ("DIAG" for 7, "CRASH" for 8, the number
 * otherwise), the component, the number, the type ("ERR", "WNG", "INF") and
 * the text with its arguments, for example
 *     CRASH RTE 20007 ERR No more memory for RTESys_SecurityAttributes instance available
 * Standard error is flushed before it returns. */
extern "C" void RTE_Message(const KORVAErr_MessageList &messages, const unsigned char selector);

#endif /* RTE_MESSAGE_HPP */
