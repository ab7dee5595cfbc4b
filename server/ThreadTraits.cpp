// Thread names and priorities on Linux: both are per thread there.
#include "server/ThreadTraits.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace LettrixServer {

void NameThisThread(const char* name) {
    const std::string kept(name, strnlen(name, 15));
    pthread_setname_np(pthread_self(), kept.c_str());
}

void MakeThisThreadBackground() {
    // Below the network threads, but not the lowest priority: echoes and registrations wait for
    // this thread's writes, and at nice 19 a machine busy with other work (a build, other
    // servers) starved it for seconds, and every durable answer with it.
    constexpr int backgroundNice = 5;
    // Raising one's own nice value needs no privilege; where it fails, the thread simply keeps
    // its priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), backgroundNice);
    // The batch policy keeps the thread's share of the cores but never lets its wake-ups (each
    // tick, each queued job) preempt a running network thread: it runs when one blocks or at the
    // scheduler's next tick. Going to it needs no privilege either.
    const sched_param none{};
    sched_setscheduler(0, SCHED_BATCH, &none);
}

void PinThisThreadTo(int core) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    pthread_setaffinity_np(pthread_self(), sizeof cores, &cores);
}

void AskForShortTimeSlices() {
    // The first fields of the kernel's scheduling attributes, as sched_setattr(2) describes them;
    // for the ordinary policy, sched_runtime is the thread's time slice.
    struct SchedulingAttributes {
        uint32_t size = sizeof(SchedulingAttributes);
        uint32_t policy = 0;
        uint64_t flags = 0;
        int32_t nice = 0;
        uint32_t priority = 0;
        uint64_t runtimeNs = 0;
        uint64_t deadlineNs = 0;
        uint64_t periodNs = 0;
    };
    constexpr uint64_t shortSliceNs = 300'000;
    SchedulingAttributes attributes;
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return;
    if (attributes.policy != SCHED_OTHER) return;  // a policy set from outside stays
    attributes.size = sizeof attributes;
    attributes.runtimeNs = shortSliceNs;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

}  // namespace LettrixServer
