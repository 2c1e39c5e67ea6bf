/*
 * Both checks return when they hold and otherwise abort instead of throwing, so the catch blocks
 * around some calls cannot swallow a broken property.
 */
#include "require.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void require(bool condition, const char* property) {
    if (condition)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

void require_message(const std::exception& error, const char* message) {
    if (std::strcmp(error.what(), message) == 0)
        return;
    std::fprintf(stderr, "property broken: expected the message \"%s\", got \"%s\"\n", message,
                 error.what());
    std::abort();
}
