// cli/: sumtrail-parse, the command-line front end: its options, reading receipt files and photos,
// printing CSV.
#pragma once

// The command line of sumtrail-parse: its options and exit codes.

#include <string>
#include <vector>

// One exit code per kind of failure, so that a script can tell them apart.
enum ExitCode : int {
    exit_ok = 0,
    exit_output = 1,
    exit_usage = 2,
    exit_module = 3,
    exit_parse = 4,
    exit_receipt = 5,
    exit_no_goods = 6,
    exit_mismatch = 7,
    exit_unchecked = 8,
};

// A failure with its exit code.
struct Failure {
    int code;
    std::string message;
};

struct Arguments {
    bool help = false;
    bool header = false;
    bool total = false;
    bool image = false;
    bool photo = false;
    bool check = false;
    bool exact = false;
    bool exact_names = false;
    // Print each photo's text, as recognised and repaired, instead of goods.
    bool text = false;
    unsigned jobs = 0;
    std::string module;
    std::vector<std::string> receipts;
};

extern const char* const help_text;
// What MODULE says to read receipts without a store module.
extern const char* const automatic_module;

// Throws Failure with exit_usage for a command line that is no use.
Arguments parse_arguments(int argc, char** argv);
