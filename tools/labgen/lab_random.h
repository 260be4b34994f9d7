#pragma once
// The generator's random source: SplitMix64, fully defined here, so a seed gives the same lab
// with every compiler and standard library (the standard distributions do not promise that).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlar {

class TLabRandom {
 public:
  explicit TLabRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // 0 <= result < bound (bound > 0).
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
  // low <= result <= high.
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low) + 1));
  }
  bool Chance(double probability) { return Unit() < probability; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }
  // An index by weight.
  std::size_t Weighted(const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    auto roll = static_cast<int>(Below(static_cast<std::uint64_t>(total)));
    for (std::size_t i = 0; i < weights.size(); ++i) {
      if (roll < weights[i]) return i;
      roll -= weights[i];
    }
    return weights.size() - 1;
  }
  // A separate stream for one purpose, so adding draws in one place leaves the others alone.
  TLabRandom Fork(std::uint64_t salt) {
    return TLabRandom(Next() ^ (salt * 0xD6E8FEB86659FD93ull));
  }

 private:
  std::uint64_t state_;
};

}  // namespace quenlar
