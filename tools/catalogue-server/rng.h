#pragma once

// A small deterministic random source (splitmix64): the same seed gives the
// same sequence on every machine and library, which keeps the demo catalogue
// and its pictures identical from run to run. Not thread-safe; one per use.

#include <QtGlobal>

namespace zarvelo::server {

class Rng {
public:
    explicit Rng(quint64 seed) : state_(seed) {}

    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // A real number in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // A real number in [lo, hi).
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    quint64 state_;
};

} // namespace zarvelo::server
