#pragma once

// Property checks for the fuzz targets: a failed check prints what was
// expected and aborts, which libFuzzer records as a crash (with the input
// saved) and the corpus replay reports as a failed test.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
