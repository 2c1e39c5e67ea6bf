/*
 * Estimates how many bytes the process can still take, and separately probes whether a given
 * amount of address space can be had. The estimate asks three sources afresh on each call and
 * keeps the smallest answer, where a source that sets no limit or cannot be read gives no value.
 * require_memory does not consult the estimate: it asks the kernel for a mapping of the full size.
 */
#include "utils/memory.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// No value means unknown, not zero, so it yields to the other side: no value and 5 give 5.
std::optional<std::uint64_t> least(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

std::optional<std::uint64_t> system_available() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // Takes three words at a time: "MemAvailable: 1000 kB" gives 1024000 bytes.
    while (in >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> number_in(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t value = 0;
    if (in >> value)
        return value;
    return std::nullopt;
}

// The unified control group hierarchy: the least room that the group of this
// process and each group above it leave.
std::optional<std::uint64_t> control_group_available() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(in, line)) {
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    }
    if (group.empty())
        return std::nullopt;
    std::optional<std::uint64_t> room;
    for (;;) {
        const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
        // "max" reads as no number: no limit at this level.
        const std::optional<std::uint64_t> limit = number_in(folder + "/memory.max");
        const std::optional<std::uint64_t> used = number_in(folder + "/memory.current");
        // Usage can stand above the limit, where the unsigned subtraction would wrap to a huge
        // number; the room is then 0.
        if (limit && used)
            room = least(room, *limit > *used ? *limit - *used : 0);
        if (group == "/" || group.empty())
            break;
        // Climbs one level: "/a/b" becomes "/a", then "/", which is the last one looked at.
        const std::size_t slash = group.rfind('/');
        group = slash == 0 ? std::string("/") : group.substr(0, slash);
    }
    return room;
}

std::optional<std::uint64_t> address_space_available() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::ifstream in("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(in >> pages))
        return std::nullopt;
    // The first number in statm is the whole virtual size in pages, which is what RLIMIT_AS
    // counts.
    const std::uint64_t used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

} // namespace

NotEnoughMemory::NotEnoughMemory()
    : std::runtime_error("not enough memory") {}

std::optional<std::uint64_t> available_memory() {
    return least(least(system_available(), control_group_available()), address_space_available());
}

void require_memory(std::uint64_t bytes) {
    // mmap refuses a length of 0, which would look like a lack of memory.
    if (bytes == 0)
        return;
    // Where size_t has 32 bits, the cast below would cut the number down and probe for too little.
    if (bytes > std::numeric_limits<std::size_t>::max())
        throw NotEnoughMemory();
    // A mapping that is never touched costs no memory, only address space,
    // and is given back at once.
    void* reserved = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        throw NotEnoughMemory();
    ::munmap(reserved, static_cast<std::size_t>(bytes));
}
