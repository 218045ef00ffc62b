/* RTECKC_ClientCommunicationSegment.hpp -- the client's queries on the
 * communication segment it shares with the database kernel. */
#ifndef RTECKC_CLIENTCOMMUNICATIONSEGMENT_HPP
#define RTECKC_CLIENTCOMMUNICATIONSEGMENT_HPP

#include "RTECKC_CommunicationSegment.hpp"

/* RTECKC_ClientCommunicationSegment adds the client's queries to an attached
 * communication segment. A packet's receive word is the state word its side
 * reads (offset 4 of the state record for side 1, offset 8 for side 0), its
 * partner word the other one. State words are read afresh at every call. One
 * object is used by one thread at a time. */
class RTECKC_ClientCommunicationSegment : public RTECKC_CommunicationSegment {
public:
    /* ReplyAvailable returns true when the receive word of at least one
     * packet holds 2 (a packet waits for the client); false without packets. */
    bool ReplyAvailable() const;

    /* GetActualTaskSchedulerSemaphoreIdx returns the index of the task
     * scheduler semaphore serving the client at the moment of the call. */
    unsigned int GetActualTaskSchedulerSemaphoreIdx() const;

    /* RemotePacketAvailable takes the next received packet: when the packet
     * the segment chooses has 2 in its receive word, it sets `packet` to the
     * packet's first byte, writes 3 into the partner word and then 1 into the
     * receive word (the kernel sees them in that order), clears the choice
     * and returns true. Otherwise it returns false, leaving `packet` and the
     * choice as they are. */
    bool RemotePacketAvailable(unsigned char *&packet);

    /* GetCommSegHeaderSize returns the header size in bytes of a segment of
     * `numberOfPackets` packets: 48 + 16 x numberOfPackets, in 32-bit
     * unsigned arithmetic. */
    static unsigned int GetCommSegHeaderSize(unsigned int numberOfPackets);
};

#endif /* RTECKC_CLIENTCOMMUNICATIONSEGMENT_HPP */
