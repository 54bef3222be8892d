#pragma once
// The system's graphics and sound drivers keep allocations they never free
// (and unload before exit), which the leak checker of sanitizer builds would
// report as ours. Driver start-up runs inside a DriverAllocations scope so
// that only the game's own leaks are reported.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
namespace vk {
using DriverAllocations = __lsan::ScopedDisabler;
}
#else
namespace vk {
// Does nothing; the empty constructor and destructor keep a scope variable
// of it from counting as unused.
struct DriverAllocations {
    DriverAllocations() {}
    ~DriverAllocations() {}
};
}
#endif
