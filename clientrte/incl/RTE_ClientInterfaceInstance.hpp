/* RTE_ClientInterfaceInstance.hpp -- the interface object of a client
 * program. */
#ifndef RTE_CLIENTINTERFACEINSTANCE_HPP
#define RTE_CLIENTINTERFACEINSTANCE_HPP

#include "RTE_CommonInterfaceInstance.hpp"

/* RTE_ClientInterfaceInstance is what RTE_IInterface::Initialize gives out
 * in a client program: the common operations plus the client's own. It has
 * no data members; its one object is static and never destroyed. */
class RTE_ClientInterfaceInstance final : public RTE_CommonInterfaceInstance {
public:
    /* A client cannot resolve procedures: the result is always null and
     * `errText` is not written. */
    ProcAddress GetProcAddress(void *handle, const char *symbolName, char *errText,
                               unsigned int errTextSize) override;

    /* DiagMessage prints the messages with RTE_Message and the diagnostic
     * selector 7. */
    void DiagMessage(const KORVAErr_MessageList &messages) override;

    ~RTE_ClientInterfaceInstance() override;
};

#endif /* RTE_CLIENTINTERFACEINSTANCE_HPP */
