// What the server's threads tell the system about themselves: a name (top -H, perf, gdb) and,
// for background work, a lower priority, so that a network thread that wakes while the store's
// writes run on its core gets the core at once rather than after their time slice.
#pragma once

namespace LettrixServer {

// At most 15 characters are kept.
void NameThisThread(const char* name);
// The calling thread runs at a lower priority (nice 5, the batch policy): it still gets what the
// network threads leave of the cores, and a fair share of them when they want all, but its
// wake-ups never preempt them.
void MakeThisThreadBackground();
// The calling thread runs on that core only; where the system refuses, it keeps its cores.
void PinThisThreadTo(int core);
// The calling thread asks for short time slices: woken while a longer-sliced thread (the store's
// writes) runs on its core, it takes the core at once instead of at the end of that slice, and
// two network threads on one core take turns in fractions of a millisecond. A system that does
// not know per-thread slices keeps its own.
void AskForShortTimeSlices();

}  // namespace LettrixServer
