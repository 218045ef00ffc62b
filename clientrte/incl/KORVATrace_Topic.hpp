/* KORVATrace_Topic.hpp -- trace topics and the null line printer. */
#ifndef KORVATRACE_TOPIC_HPP
#define KORVATRACE_TOPIC_HPP

#include "KORVADiag_Topic.hpp"
#include "KORVATrace_LinePrinter.hpp"

/* KORVATrace_NullPrinter discards every line. It has no data, so its one
 * shared object (KORVATrace_Topic::nullPrinter) is usable before any code of
 * the program runs. */
class KORVATrace_NullPrinter : public KORVATrace_LinePrinter {
public:
    constexpr KORVATrace_NullPrinter() = default;

    /* PrintLn does nothing. */
    void PrintLn(const char *line, int length) override;
};

/* KORVATrace_Topic is a trace topic: a level that code asks before it
 * produces trace text, and the line printer that receives the finished lines.
 * The printer is never null: it starts as the null printer, so a topic whose
 * level is raised before a printer is set traces into nothing.
 *
 * Topics are meant to be static objects built from literal texts; the
 * constexpr constructor makes such a topic ready before any code of the
 * program runs, whatever the order of static initialisation. */
class KORVATrace_Topic : public KORVADiag_Topic {
public:
    /* nullPrinter is the printer every trace topic starts with. */
    static KORVATrace_NullPrinter nullPrinter;

    /* The topic keeps `name` and `description` (see KORVADiag_Topic). */
    constexpr KORVATrace_Topic(const char *name, const char *description)
        : KORVADiag_Topic(name, description), m_Printer(&nullPrinter)
    {}

    /* TracesLevel is true when the topic's level is at least `level`
     * (signed: a topic at level 0 traces requests at 0 and below). */
    bool TracesLevel(int level) const { return GetLevel() >= level; }

    /* SetTracePrinter makes `printer` the topic's printer. The topic does not
     * own it; it must be a valid printer that outlives its use by the topic
     * (to silence a topic, lower its level rather than pass null). */
    void SetTracePrinter(KORVATrace_LinePrinter *printer);

    /* GetTracePrinter returns the current printer. */
    KORVATrace_LinePrinter &GetTracePrinter() const;

    /* InitGroup sets `printer` on every topic of `group`, an array of topic
     * pointers read up to its first null entry. */
    static void InitGroup(KORVATrace_Topic *const *group, KORVATrace_LinePrinter *printer);

    /* MultiSwitch sets levels of the group's topics from a switch text; see
     * KORVADiag_Topic::MultiSwitch for the text's form. */
    static void MultiSwitch(KORVATrace_Topic *const *group, const char *text, int length);

    /* GetTopicKind returns "Vtrace". */
    const char *GetTopicKind() const override;

private:
    KORVATrace_LinePrinter *m_Printer;
};

#endif /* KORVATRACE_TOPIC_HPP */
