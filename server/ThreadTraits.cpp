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
    // The lowest priority: a network thread that wakes takes the core from this thread at once,
    // and this thread still has every cycle the network threads leave (the store's work then
    // simply gathers into larger transactions).
    constexpr int backgroundNice = 19;
    // Raising one's own nice value needs no privilege; where it fails, the thread simply keeps
    // its priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), backgroundNice);
}

}  // namespace LettrixServer
