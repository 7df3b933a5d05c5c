// The TLS library behind libcurl is set up while the program loads, on the
// main thread. Set up by the first transfer, on a worker, its state belonged
// to that worker and was freed by a thread-exit handler that can run after
// the library's own clean-up at process exit: a leak at exit.

#include "net/http.h"

#include <gtest/gtest.h>

#include <openssl/crypto.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace zarvelo {
namespace {

void* Malloc(size_t size, const char*, int) {
    return std::malloc(size);
}
void* Realloc(void* p, size_t size, const char*, int) {
    return std::realloc(p, size);
}
void Free(void* p, const char*, int) {
    std::free(p);
}

TEST(TlsInitTest, TheTlsLibraryIsSetUpBeforeAnyTransfer) {
    // The allocation functions can be replaced only until the library's
    // first allocation: refused, because its set-up has already run.
    EXPECT_EQ(CRYPTO_set_mem_functions(&Malloc, &Realloc, &Free), 0);

    // A worker's transfer works as before (nothing listens on port 1).
    SetHttpNoDataTimeout(std::chrono::seconds(5));
    QString text = QStringLiteral("unset");
    std::thread worker([&] { text = HttpGetText(QStringLiteral("http://127.0.0.1:1/")); });
    worker.join();
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
} // namespace zarvelo
