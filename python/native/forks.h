// What a child process after os.fork() must know: which objects were made
// in the parent, and which thread now runs Python's signal handlers.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorlex::python {

// Bumped in a child process after os.fork(). The threads that read ahead
// for word iterators and part readers are not in the child: an object made
// before the fork refuses to be used there, and is left undestroyed, since
// its destructor would wait for them for ever.
extern std::atomic<uint64_t> forks;
// Python's main thread, the one that runs signal handlers: in a child, the
// thread that forked.
extern std::atomic<unsigned long> mainThread;

inline constexpr const char* kMadeBeforeFork =
    "this object was made before os.fork(); the thread that reads for it is in the parent "
    "process only";

// Counts os.fork()'s children and notes Python's main thread; once, as the
// module is loaded, with the GIL held.
void FollowForks();

}  // namespace vorlex::python
