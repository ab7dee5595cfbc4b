// Thread names and priorities on Linux: both are per thread there.
#include "server/ThreadTraits.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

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
}

}  // namespace LettrixServer
