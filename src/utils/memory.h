#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

// Thrown where a task sees that the memory it needs cannot be had, before it
// starts on it: the task fails, the process goes on.
class NotEnoughMemory : public std::runtime_error {
public:
    NotEnoughMemory();
};

// The memory this process may still take, in bytes: the least of what the
// system has available, what the process's control group allows beyond what
// it uses, and what is left of its address-space limit (RLIMIT_AS). No value
// when none of them can be read.
std::optional<std::uint64_t> available_memory();

// Throws NotEnoughMemory unless `bytes` of address space can be reserved now.
// Some libraries (the engine's image library among them) do not check their
// own allocations; this tells beforehand, where a limit on the address space
// or strict overcommit would make them fail.
void require_memory(std::uint64_t bytes);
