/* KORVADiag_CheckTopic.hpp -- check topics: switches for optional consistency checks. */
#ifndef KORVADIAG_CHECKTOPIC_HPP
#define KORVADIAG_CHECKTOPIC_HPP

#include "KORVADiag_Topic.hpp"

/* KORVADiag_CheckTopic is a topic that code asks before it runs an optional
 * consistency check. Like trace topics, check topics are meant to be static
 * objects; the constexpr constructor readies them before any code runs. */
class KORVADiag_CheckTopic : public KORVADiag_Topic {
public:
    /* The topic keeps `name` and `description` (see KORVADiag_Topic). */
    constexpr KORVADiag_CheckTopic(const char *name, const char *description)
        : KORVADiag_Topic(name, description)
    {}

    /* ChecksLevel is true when the topic's level is at least `level` (signed). */
    bool ChecksLevel(int level) const { return GetLevel() >= level; }

    /* MultiSwitch sets levels of the group's topics from a switch text; see
     * KORVADiag_Topic::MultiSwitch for the text's form. */
    static void MultiSwitch(KORVADiag_CheckTopic *const *group, const char *text, int length);

    /* GetTopicKind returns "Check". */
    const char *GetTopicKind() const override;
};

#endif /* KORVADIAG_CHECKTOPIC_HPP */
