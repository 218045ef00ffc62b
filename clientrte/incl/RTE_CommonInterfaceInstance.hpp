/* RTE_CommonInterfaceInstance.hpp -- the runtime's common implementation of
 * the interface object. The platform layer implements it. */
#ifndef RTE_COMMONINTERFACEINSTANCE_HPP
#define RTE_COMMONINTERFACEINSTANCE_HPP

#include "RTE_IInterface.hpp"

/* RTE_CommonInterfaceInstance implements every operation of RTE_IInterface
 * except GetProcAddress and DiagMessage, which each kind of program supplies.
 * The allocators are RTEMem_Allocator::Instance(); the atomics, barriers,
 * memory protection and spin count are the library's primitives; a client
 * has no tasks, so SetTaskStateToYieldOnSpinlock does nothing and both
 * yields give up the time slice; ForcedCrash calls RTE_Crash. The message
 * registry holds up to 64 lists; the message limit starts at 100. */
class RTE_CommonInterfaceInstance : public RTE_IInterface {
public:
    const Msg_RegistrySlot *MsgListRegister(const KORVAErr_MessageList &messages) override;
    void MsgListDeregister(const Msg_RegistrySlot *&slot) override;
    KORVAMem_IRawAllocator &MsgListAllocator() override;
    unsigned int GetMessageLimit() override;
    unsigned int SetMessageLimit(unsigned int limit) override;
    KORVAMem_IRawAllocator &Allocator() override;
    unsigned int ProcessID() override;
    unsigned int GetLockLoopCount() override;
    void SetTaskStateToYieldOnSpinlock(const RTESync_Spinlock *lock, bool yield) override;
    char *FillProtocolTimeStamp(char (&timeStamp)[20]) override;
    char *FillProtocolGMTTimeStamp(char (&timeStamp)[20]) override;
    void GetLocalDateTime(RTE_ISystem::DateTime &now) override;
    unsigned long MemProtect(void *address, unsigned long length, int type) override;
    void GiveUpTimeSlice() override;
    void TaskYield(int taskId, bool allowLoadBalancing) override;
    unsigned long AtomicRead(unsigned long &value) override;
    void AtomicWrite(long &value, const long newValue) override;
    int AtomicModify(int &value, const int delta) override;
    unsigned int AtomicModify(unsigned int &value, const int delta) override;
    long AtomicModify(long &value, const long delta) override;
    unsigned long AtomicModify(unsigned long &value, const long delta) override;
    bool AtomicCompareAndExchange(int &value, const int expected, const int newValue,
                                  int &oldValue) override;
    bool AtomicCompareAndExchange(unsigned int &value, const unsigned int expected,
                                  const unsigned int newValue, unsigned int &oldValue) override;
    bool AtomicCompareAndExchange(long &value, const long expected, const long newValue,
                                  long &oldValue) override;
    bool AtomicCompareAndExchange(unsigned long &value, const unsigned long expected,
                                  const unsigned long newValue, unsigned long &oldValue) override;
    bool AtomicCompareAndExchange(void **value, void *const expected, void *const newValue,
                                  void **oldValue) override;
    bool AtomicCompareAndExchange(const void **value, const void *const expected,
                                  const void *const newValue, const void **oldValue) override;
    void ReadMemoryBarrier() override;
    void WriteMemoryBarrier() override;
    void MemoryBarrier() override;
    void ForcedCrash(const KORVAErr_MessageList &messages) override;
};

#endif /* RTE_COMMONINTERFACEINSTANCE_HPP */
