/* RTE_ServicesTesting.h -- test seams of the services stand-ins (not
 * installed). They only observe; the stand-ins behave the same whether or not
 * a test looks. */
#ifndef RTE_SERVICESTESTING_H
#define RTE_SERVICESTESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTE_MessageTestingCalls returns how many times RTE_Message has run;
 * RTE_MessageTestingLastSelector the selector of its last call (0 before
 * the first). */
long RTE_MessageTestingCalls(void);
unsigned char RTE_MessageTestingLastSelector(void);

/* RTE_MsgTestingLastNumber returns the number of the last message of
 * sql60c_msg_8, RTE_MsgTestingCalls how many it has output. */
int RTE_MsgTestingLastNumber(void);
long RTE_MsgTestingCalls(void);

/* RTE_RegistryTestingCount returns the number of message lists registered
 * with the interface object and not yet deregistered. */
unsigned int RTE_RegistryTestingCount(void);

#ifdef __cplusplus
}
#endif
#endif /* RTE_SERVICESTESTING_H */
