/*
 * KORVADiag_CheckTopic -- check topics, the switches that guard optional
 * consistency checks.
 */
#include "KORVADiag_CheckTopic.hpp"

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVADiag_CheckTopic, "KORVADiag_CheckTopic", "KORVADiag_CheckTopic.cpp")

void KORVADiag_CheckTopic::MultiSwitch(KORVADiag_CheckTopic *const *group, const char *text,
                                       int length)
{
    /* A check topic is its base at the same address (single inheritance, base first). */
    KORVADiag_Topic::MultiSwitch(reinterpret_cast<KORVADiag_Topic *const *>(group), text, length);
}

const char *KORVADiag_CheckTopic::GetTopicKind() const { return "Check"; }
