#pragma once

// ZV_TEST_SANITIZED is defined when the program is built with AddressSanitizer
// or ThreadSanitizer: it runs several times slower and keeps freed memory
// aside for a while, so bounds on time and memory allow for it. GCC and clang
// announce the sanitizers differently.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZV_TEST_SANITIZED 1
#endif
#endif
