/* KORVADiag_Topic.hpp -- base class of trace and check topics (diagnostics library). */
#ifndef KORVADIAG_TOPIC_HPP
#define KORVADIAG_TOPIC_HPP

/* KORVADiag_Topic is a named switch with a level. Higher levels mean more
 * output or more checking; a new topic starts at level 0. The concrete topic
 * classes (KORVATrace_Topic, KORVADiag_CheckTopic) derive from it and only
 * read the level; it changes through MultiSwitch alone.
 *
 * The constructor is constexpr, so that a topic defined at namespace scope
 * with literal texts is initialised before any code of the program runs and
 * is usable from every other static initialiser. Topics are static objects
 * that are never destroyed through a base pointer, hence the protected,
 * non-virtual destructor. */
class KORVADiag_Topic {
public:
    /* The topic keeps both pointers, not copies: `name` and `description`
     * must outlive the topic (static literals in practice). */
    constexpr KORVADiag_Topic(const char *name, const char *description)
        : m_Level(0), m_Name(name), m_Description(description)
    {}

    /* GetTopicKind names the kind of topic ("Vtrace", "Check"): a static text. */
    virtual const char *GetTopicKind() const = 0;

    /* GetLevel returns the topic's current level. */
    int GetLevel() const { return __atomic_load_n(&m_Level, __ATOMIC_RELAXED); }

    /* GetName returns the name by which a switch text selects the topic. */
    const char *GetName() const { return m_Name; }

    /* GetDescription returns the topic's one-line description. */
    const char *GetDescription() const { return m_Description; }

    /* MultiSwitch sets the levels of the topics of `group` (an array of topic
     * pointers closed by a null pointer) that the switch text names. The text
     * is `length` characters at `text`; it ends early at a null character, and
     * a null text or a length of 0 or less switches nothing.
     *
     * The text is a list of items NAME=LEVEL, separated by commas, blanks or
     * tabs, for example "MEMORY=3, ipc=1 SYSTEM=-1". NAME is compared with the
     * topic names without regard to case (ASCII letters); the name "*" selects
     * every topic of the group. LEVEL is a decimal number with an optional
     * sign that fits in 32 signed bits. Items apply from left to right, so a
     * later item wins over an earlier one. An item whose name matches no topic
     * of the group, an item without "=", with an empty name or with a level
     * that is not such a number is skipped; the other items still apply.
     * Blanks around "=" make the item malformed ("MEMORY = 3" sets nothing). */
    static void MultiSwitch(KORVADiag_Topic *const *group, const char *text, int length);

protected:
    ~KORVADiag_Topic() = default;

    /* The first member. Other threads may ask a topic while MultiSwitch
     * changes it, so it is read (GetLevel) and written with relaxed atomic
     * accesses, which are plain aligned 32-bit loads and stores on the
     * supported processors: a reader sees the old or the new level. */
    int m_Level;

private:
    const char *m_Name;
    const char *m_Description;
};

#endif /* KORVADIAG_TOPIC_HPP */
