#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a finished child process left behind.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments`, `input` on its standard input and the
// environment of this process changed by `environment` (NAME, value pairs),
// and waits for it; with `address_space` bytes as its limit (RLIMIT_AS) when
// that is not 0. Throws std::runtime_error when it cannot be started or does
// not end normally, as when a signal ends it.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = {},
                       const std::vector<std::pair<std::string, std::string>>& environment = {},
                       std::uint64_t address_space = 0);
