/*
 * KORVATrace_Topic -- trace topics and the null printer that every trace
 * topic starts with. The null printer holds no data and is initialised as a
 * constant, so a topic built by any static initialiser already points at a
 * working printer.
 */
#include "KORVATrace_Topic.hpp"

#include "RTE_ModuleIdent.h"
#include "trace/KORVATrace_ConstInit.h"

CLIENTRTE_MODULE_IDENT(KORVATrace_Topic, "KORVATrace_Topic", "KORVATrace_Topic.cpp")

KORVATRACE_CONSTINIT KORVATrace_NullPrinter KORVATrace_Topic::nullPrinter;

void KORVATrace_NullPrinter::PrintLn(const char *, int) {}

void KORVATrace_Topic::SetTracePrinter(KORVATrace_LinePrinter *printer) { m_Printer = printer; }

KORVATrace_LinePrinter &KORVATrace_Topic::GetTracePrinter() const { return *m_Printer; }

void KORVATrace_Topic::InitGroup(KORVATrace_Topic *const *group, KORVATrace_LinePrinter *printer)
{
    for (; *group != nullptr; ++group) {
        (*group)->m_Printer = printer;
    }
}

void KORVATrace_Topic::MultiSwitch(KORVATrace_Topic *const *group, const char *text, int length)
{
    /* A trace topic is its base at the same address (single inheritance, base first). */
    KORVADiag_Topic::MultiSwitch(reinterpret_cast<KORVADiag_Topic *const *>(group), text, length);
}

const char *KORVATrace_Topic::GetTopicKind() const { return "Vtrace"; }
