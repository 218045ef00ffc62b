/*
 * Stand-in for the runtime's message list: messages in a vector on the heap,
 * each with copies of its texts and its text expanded once when it is made.
 * It leaves out the runtime's message registry numbers, timestamps and
 * output limits.
 */
#include "KORVAErr_MessageList.hpp"

#include <string>
#include <vector>

namespace {

// Keeps messages in order in a heap vector behind one pointer, where null stands for a list
// without messages and costs no allocation. The constructor that takes texts copies its inputs and
// expands the pattern once, so the readers only hand out stored strings. Join appends copies of
// another list's messages. The per-message readers go through At, which answers an index past the
// end with a shared blank message. The text pointers they return point into the stored strings, so
// they must not be kept once the list is changed or destroyed.
struct Message {
    std::string component;
    std::string fileName;
    unsigned int lineNumber;
    KORVAErr_MessageList::MessageType type;
    unsigned int number;
    std::string text;
    std::vector<std::string> arguments;
};

// Static storage keeps the strings of this blank message valid for the whole run. Its type is
// Error, so a caller tells it from a real message by checking MessageCount, not by the type.
const Message kNoMessage = {"", "", 0, KORVAErr_MessageList::Error, 0, "", {}};

/* Length of the conversion that starts at pattern[at] == '%': flags,
 * width, precision and length modifiers, then the conversion letter. */
std::size_t ConversionLength(const std::string &pattern, std::size_t at)
{
    // For "%-5ld" the scan passes '-', '5' and 'l', stops at 'd' and the length is 5.
    std::size_t end = at + 1;
    while (end < pattern.size() &&
           std::string("-+ #0123456789.*hlLqjzt").find(pattern[end]) != std::string::npos) {
        ++end;
    }
    // The conversion letter counts only when there is one: a pattern that ends in "%5" gives 2, so
    // the length never runs past the pattern.
    return end < pattern.size() ? end + 1 - at : end - at;
}

/* The pattern with each conversion replaced by the next argument. The
 * arguments are texts whatever the conversion says, so nothing is ever read
 * as another type and nothing past the last argument. */
std::string Expand(const std::string &pattern, const std::vector<std::string> &arguments)
{
    std::string out;
    std::size_t next = 0;
    // The loop header does not advance i; each branch moves it by what it consumed, which is at
    // least one character.
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '%') {
            out += pattern[i++];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            // A doubled percent sign is a literal one and uses up no argument.
            out += '%';
            i += 2;
        } else {
            const std::size_t length = ConversionLength(pattern, i);
            if (next < arguments.size()) {
                // The argument is appended without being scanned, so a '%' inside it stays as it
                // is. Width and precision are dropped, and a '*' takes no argument of its own.
                out += arguments[next++];
            } else {
                // With no argument left the conversion stays readable in the text: "%s of %d" with
                // the single argument "a" becomes "a of %d".
                out.append(pattern, i, length);
            }
            i += length;
        }
    }
    return out;
}

}  // namespace

// Copying this struct copies the vector and its strings, which gives the copy constructor and the
// assignment their deep copy.
struct KORVAErr_MessageList::Messages {
    std::vector<Message> list;
};

KORVAErr_MessageList::KORVAErr_MessageList() : m_Messages(nullptr) {}

// Builds a list of exactly one message. Null texts are stored as empty strings, so the readers
// never have to deal with a null text.
KORVAErr_MessageList::KORVAErr_MessageList(const char *component, const char *fileName,
                                           unsigned int lineNumber, MessageType type,
                                           unsigned int number, const char *text,
                                           unsigned int argCount, const char *arg0,
                                           const char *arg1, const char *arg2, const char *arg3,
                                           const char *arg4, const char *arg5, const char *arg6,
                                           const char *arg7, const char *arg8, const char *arg9)
    : m_Messages(new Messages)
{
    const char *const given[MaxArguments] = {arg0, arg1, arg2, arg3, arg4,
                                             arg5, arg6, arg7, arg8, arg9};
    Message m{component != nullptr ? component : "",
              fileName != nullptr ? fileName : "",
              lineNumber,
              type,
              number,
              "",
              {}};
    // Both bounds are needed, because argCount comes from the caller and may exceed the array. A
    // null argument becomes an empty one and still uses up its conversion, which keeps the later
    // arguments in their places.
    for (unsigned int i = 0; i < argCount && i < MaxArguments; ++i) {
        m.arguments.emplace_back(given[i] != nullptr ? given[i] : "");
    }
    m.text = Expand(text != nullptr ? text : "", m.arguments);
    m_Messages->list.push_back(std::move(m));
}

KORVAErr_MessageList::KORVAErr_MessageList(const KORVAErr_MessageList &other)
    : m_Messages(other.m_Messages != nullptr ? new Messages(*other.m_Messages) : nullptr)
{}

KORVAErr_MessageList &KORVAErr_MessageList::operator=(const KORVAErr_MessageList &other)
{
    if (this != &other) {
        // The copy is made before the old list is deleted, so if the allocation throws, this
        // object still holds its old messages.
        Messages *copy = other.m_Messages != nullptr ? new Messages(*other.m_Messages) : nullptr;
        delete m_Messages;
        m_Messages = copy;
    }
    return *this;
}

KORVAErr_MessageList::~KORVAErr_MessageList() { delete m_Messages; }

void KORVAErr_MessageList::Join(const KORVAErr_MessageList &following)
{
    // Nothing to append, and a null list on this side stays null.
    if (following.m_Messages == nullptr) {
        return;
    }
    const std::vector<Message> added =
        following.m_Messages->list; /* safe when joined with itself */
    if (m_Messages == nullptr) {
        m_Messages = new Messages;
    }
    // The insertion may move the stored messages, so text pointers read from this list earlier
    // must be fetched again.
    m_Messages->list.insert(m_Messages->list.end(), added.begin(), added.end());
}

void KORVAErr_MessageList::Clear()
{
    delete m_Messages;
    // Back to the state of the default constructor; the destructor and a later Join both depend on
    // the pointer being null here.
    m_Messages = nullptr;
}

bool KORVAErr_MessageList::IsEmpty() const { return MessageCount() == 0; }

unsigned int KORVAErr_MessageList::MessageCount() const
{
    return m_Messages != nullptr ? static_cast<unsigned int>(m_Messages->list.size()) : 0;
}

namespace {

// Takes a pointer so that a null list and an index past the end share one answer. The index is
// unsigned, so the upper bound is the only one to check.
const Message &At(const std::vector<Message> *list, unsigned int index)
{
    return list != nullptr && index < list->size() ? (*list)[index] : kNoMessage;
}

}  // namespace

#define KORVAERR_MESSAGE(index) At(m_Messages != nullptr ? &m_Messages->list : nullptr, index)

const char *KORVAErr_MessageList::Component(unsigned int index) const
{
    return KORVAERR_MESSAGE(index).component.c_str();
}

const char *KORVAErr_MessageList::FileName(unsigned int index) const
{
    return KORVAERR_MESSAGE(index).fileName.c_str();
}

unsigned int KORVAErr_MessageList::LineNumber(unsigned int index) const
{
    return KORVAERR_MESSAGE(index).lineNumber;
}

KORVAErr_MessageList::MessageType KORVAErr_MessageList::Type(unsigned int index) const
{
    return KORVAERR_MESSAGE(index).type;
}

unsigned int KORVAErr_MessageList::Number(unsigned int index) const
{
    return KORVAERR_MESSAGE(index).number;
}

const char *KORVAErr_MessageList::Text(unsigned int index) const
{
    return KORVAERR_MESSAGE(index).text.c_str();
}

unsigned int KORVAErr_MessageList::ArgumentCount(unsigned int index) const
{
    return static_cast<unsigned int>(KORVAERR_MESSAGE(index).arguments.size());
}

const char *KORVAErr_MessageList::Argument(unsigned int index, unsigned int argument) const
{
    const Message &m = KORVAERR_MESSAGE(index);
    // A wrong message index ends here too: the blank message has no arguments, so any argument
    // number gives "".
    return argument < m.arguments.size() ? m.arguments[argument].c_str() : "";
}
