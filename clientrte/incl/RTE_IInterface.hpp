/* RTE_IInterface.hpp -- the runtime's interface object, through which
 * library code reaches the runtime's services. */
#ifndef RTE_IINTERFACE_HPP
#define RTE_IINTERFACE_HPP

#include "KORVAErr_MessageList.hpp"
#include "KORVAMem_IRawAllocator.hpp"

/* A registered message list; opaque to callers. */
struct Msg_RegistrySlot;

/* A spinlock of the runtime's task scheduling; the client passes it only by
 * pointer. */
class RTESync_Spinlock;

/* RTE_ISystem carries the runtime's calendar record. */
class RTE_ISystem {
public:
    /* DateTime is a local date and time. */
    struct DateTime {
        unsigned short Year;         /* e.g. 2026 */
        unsigned short Month;        /* 1 to 12 */
        unsigned short DayOfWeek;    /* 0 (Sunday) to 6 */
        unsigned short Day;          /* 1 to 31 */
        unsigned short Hour;         /* 0 to 23 */
        unsigned short Minute;       /* 0 to 59 */
        unsigned short Second;       /* 0 to 60 */
        unsigned short Milliseconds; /* 0 to 999 */
    };
};

/* RTE_IInterface is the abstract interface of the process's one interface
 * object. Initialize gives it out; the object is never destroyed. */
class RTE_IInterface {
public:
    /* A procedure without arguments or result, as GetProcAddress finds it. */
    typedef void (*ProcAddress)();

    /* The process's interface object; null until Initialize runs. */
    static RTE_IInterface *it;

    /* Initialize returns the process's interface object, making the
     * client's one ready on the first call. It takes no lock: the first call
     * must be complete before a second thread calls. */
    static RTE_IInterface *Initialize();

    /* MsgListRegister records `messages` in the message registry (the list
     * must outlive its registration) and returns its slot, or null when the
     * registry is full. MsgListDeregister removes it and nulls `slot`. */
    virtual const Msg_RegistrySlot *MsgListRegister(const KORVAErr_MessageList &messages) = 0;
    virtual void MsgListDeregister(const Msg_RegistrySlot *&slot) = 0;

    /* The allocator for message lists, and the general raw allocator. */
    virtual KORVAMem_IRawAllocator &MsgListAllocator() = 0;

    /* The limit of messages kept per list; SetMessageLimit returns the
     * limit it replaces. */
    virtual unsigned int GetMessageLimit() = 0;
    virtual unsigned int SetMessageLimit(unsigned int limit) = 0;

    virtual KORVAMem_IRawAllocator &Allocator() = 0;

    virtual unsigned int ProcessID() = 0;

    /* The spin count of RTESys_Lock (0 when it is set to 0 or less). */
    virtual unsigned int GetLockLoopCount() = 0;

    /* Marks whether the calling task yields while it spins on `lock`; a
     * program without tasks has nothing to mark. */
    virtual void SetTaskStateToYieldOnSpinlock(const RTESync_Spinlock *lock, bool yield) = 0;

    /* Fill the area with the local (GMT) time as "YYYY-MM-DD HH:MM:SS" and a
     * null, and return it. */
    virtual char *FillProtocolTimeStamp(char (&timeStamp)[20]) = 0;
    virtual char *FillProtocolGMTTimeStamp(char (&timeStamp)[20]) = 0;

    virtual void GetLocalDateTime(RTE_ISystem::DateTime &now) = 0;

    /* Protection type 0 read and write, 1 no access, 2 read only; the result
     * is 0 or the system's error number. */
    virtual unsigned long MemProtect(void *address, unsigned long length, int type) = 0;

    virtual void GiveUpTimeSlice() = 0;
    virtual void TaskYield(int taskId, bool allowLoadBalancing) = 0;

    /* Atomic accesses with full ordering. AtomicModify adds and returns the
     * new value. */
    virtual unsigned long AtomicRead(unsigned long &value) = 0;
    virtual void AtomicWrite(long &value, const long newValue) = 0;
    virtual int AtomicModify(int &value, const int delta) = 0;
    virtual unsigned int AtomicModify(unsigned int &value, const int delta) = 0;
    virtual long AtomicModify(long &value, const long delta) = 0;
    virtual unsigned long AtomicModify(unsigned long &value, const long delta) = 0;

    /* AtomicCompareAndExchange stores `newValue` when `value` equals
     * `expected` and returns true; `oldValue` receives what `value` held. */
    virtual bool AtomicCompareAndExchange(int &value, const int expected, const int newValue,
                                          int &oldValue) = 0;
    virtual bool AtomicCompareAndExchange(unsigned int &value, const unsigned int expected,
                                          const unsigned int newValue, unsigned int &oldValue) = 0;
    virtual bool AtomicCompareAndExchange(long &value, const long expected, const long newValue,
                                          long &oldValue) = 0;
    virtual bool AtomicCompareAndExchange(unsigned long &value, const unsigned long expected,
                                          const unsigned long newValue,
                                          unsigned long &oldValue) = 0;
    virtual bool AtomicCompareAndExchange(void **value, void *const expected, void *const newValue,
                                          void **oldValue) = 0;
    virtual bool AtomicCompareAndExchange(const void **value, const void *const expected,
                                          const void *const newValue, const void **oldValue) = 0;

    virtual void ReadMemoryBarrier() = 0;
    virtual void WriteMemoryBarrier() = 0;
    virtual void MemoryBarrier() = 0;

    /* GetProcAddress looks up `symbolName` in the loaded module `handle`; on
     * failure it returns null and may describe why in `errText`. */
    virtual ProcAddress GetProcAddress(void *handle, const char *symbolName, char *errText,
                                       unsigned int errTextSize) = 0;

    /* DiagMessage prints diagnostic messages. */
    virtual void DiagMessage(const KORVAErr_MessageList &messages) = 0;

    /* ForcedCrash prints the messages and ends the process; it never
     * returns. */
    virtual void ForcedCrash(const KORVAErr_MessageList &messages) = 0;

    virtual ~RTE_IInterface() {}
};

#endif /* RTE_IINTERFACE_HPP */
