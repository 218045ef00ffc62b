/* KORVAErr_MessageList.hpp -- a list of numbered messages, the runtime's
 * carrier of diagnostics and of the reasons for a crash. The platform layer
 * implements it. */
#ifndef KORVAERR_MESSAGELIST_HPP
#define KORVAERR_MESSAGELIST_HPP

/* KORVAErr_MessageList holds messages in order. One message has a
 * component name, a source file name and line, a type, a number and a text
 * made from a printf-style pattern and up to ten text arguments; the list
 * keeps copies of all of them. Each conversion in the pattern ("%s", or any
 * other such as "%d") takes the next argument as text; "%%" is a percent
 * sign; a conversion without an argument left stays as written. */
class KORVAErr_MessageList {
public:
    enum MessageType { Error = 1, Warning = 2, Info = 3 };
    enum { MaxArguments = 10 };

    /* An empty list. */
    KORVAErr_MessageList();

    /* A list of one message. `argCount` arguments of arg0 to arg9 are used
     * (at most ten; a null argument reads as an empty text). */
    KORVAErr_MessageList(const char *component, const char *fileName, unsigned int lineNumber,
                         MessageType type, unsigned int number, const char *text,
                         unsigned int argCount, const char *arg0 = nullptr,
                         const char *arg1 = nullptr, const char *arg2 = nullptr,
                         const char *arg3 = nullptr, const char *arg4 = nullptr,
                         const char *arg5 = nullptr, const char *arg6 = nullptr,
                         const char *arg7 = nullptr, const char *arg8 = nullptr,
                         const char *arg9 = nullptr);

    KORVAErr_MessageList(const KORVAErr_MessageList &other);
    KORVAErr_MessageList &operator=(const KORVAErr_MessageList &other);
    ~KORVAErr_MessageList();

    /* Join appends copies of the messages of `following` after this list's
     * own (a list may be joined with itself). */
    void Join(const KORVAErr_MessageList &following);

    /* Clear removes every message. */
    void Clear();

    bool IsEmpty() const;
    unsigned int MessageCount() const;

    /* Fields of the message at `index` (from 0). An index past the end gives
     * an empty text or 0. Texts stay valid until the list changes. */
    const char *Component(unsigned int index) const;
    const char *FileName(unsigned int index) const;
    unsigned int LineNumber(unsigned int index) const;
    MessageType Type(unsigned int index) const;
    unsigned int Number(unsigned int index) const;
    /* The text with its arguments filled in. */
    const char *Text(unsigned int index) const;
    unsigned int ArgumentCount(unsigned int index) const;
    const char *Argument(unsigned int index, unsigned int argument) const;

private:
    struct Messages;
    Messages *m_Messages; /* null while the list is empty */
};

#endif /* KORVAERR_MESSAGELIST_HPP */
