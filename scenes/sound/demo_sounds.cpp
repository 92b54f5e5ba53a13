// Made the demo scene's tracks, which scenes/demo keeps as ordinary files:
//
//   track1.flac  night air: a soft drone of fifths with wind through it, made
//                to loop without a seam (it plays in a loop)
//   track2.flac  a plucked phrase on a koto-like string in the miyako-bushi
//                scale (it plays once, as the lanterns rise)
//   track3.flac  a temple bell struck once, for the end
//
// Run it again only to change them:
//   cmake --build build --target washi_demo_sounds
//   build/scenes/washi_demo_sounds scenes/demo

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

// 16-bit mono FLAC: lossless, so the game's wave tracks hold exactly these
// samples, at a third of a wave file's size.
bool WriteFlac(const std::string& path, const std::vector<double>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<short> quantised;
  quantised.reserve(samples.size());
  for (double sample : samples) {
    const double clamped = std::clamp(sample, -1.0, 1.0);
    quantised.push_back(static_cast<short>(std::lround(clamped * 32000)));
  }
  const auto frames = static_cast<sf_count_t>(quantised.size());
  const bool written = sf_writef_short(file, quantised.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

void Normalise(std::vector<double>& samples, double peak) {
  double largest = 1e-9;
  for (double sample : samples) largest = std::max(largest, std::abs(sample));
  for (double& sample : samples) sample *= peak / largest;
}

// Eight seconds of drone and wind. Every partial completes a whole number of
// cycles in the loop, and the wind is cross-faded with its own start, so the
// end runs into the beginning without a click.
std::vector<double> NightAir() {
  const int length = kRate * 8;
  std::vector<double> out(static_cast<size_t>(length));
  const double seconds = 8.0;
  // D3, A3, D4, E4 rounded to whole cycles per loop.
  const double partials[][2] = {{146.0, 0.30}, {220.0, 0.22}, {293.5, 0.12}, {329.5, 0.06}};
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> wind(static_cast<size_t>(length + kRate));
  double low = 0;
  double band = 0;
  for (double& sample : wind) {
    // Two one-pole filters: a soft, breathy band of noise.
    low += 0.02 * (noise(random) - low);
    band += 0.2 * (low - band);
    sample = band;
  }
  for (int i = 0; i < length; ++i) {
    const double t = i / static_cast<double>(kRate);
    double value = 0;
    for (const auto& [frequency, level] : partials) {
      const double swell = 0.75 + 0.25 * std::sin(kTau * t / seconds * 2 + frequency);
      value += level * swell * std::sin(kTau * std::round(frequency * seconds) / seconds * t);
    }
    // The wind rises and falls twice a loop.
    const double gust = 0.55 + 0.45 * std::sin(kTau * t / seconds * 2 - 1.0);
    double air = wind[static_cast<size_t>(i)];
    if (i < kRate) {
      const double blend = i / static_cast<double>(kRate);
      air = air * blend + wind[static_cast<size_t>(length + i)] * (1 - blend);
    }
    out[static_cast<size_t>(i)] = value + 2.2 * gust * air;
  }
  Normalise(out, 0.45);
  return out;
}

// A plucked string (Karplus-Strong): a burst of noise circulating in a short
// delay line that loses a little brightness each time round.
void Pluck(std::vector<double>& out, double start, double frequency, double level, std::mt19937& random) {
  const auto delay = static_cast<size_t>(kRate / frequency);
  std::uniform_real_distribution<double> burst(-1.0, 1.0);
  std::vector<double> line(delay);
  for (double& sample : line) sample = burst(random);
  size_t at = 0;
  const auto first = static_cast<size_t>(start * kRate);
  for (size_t i = first; i < out.size() && i < first + static_cast<size_t>(kRate * 2.5); ++i) {
    const size_t next = (at + 1) % delay;
    const double value = line[at];
    line[at] = 0.996 * 0.5 * (value + line[next]);
    at = next;
    out[i] += level * value;
  }
}

std::vector<double> KotoPhrase() {
  std::vector<double> out(static_cast<size_t>(kRate * 5));
  std::mt19937 random(5);
  // Miyako-bushi on D: D, Eb, G, A, Bb.
  const double D4 = 293.66;
  const auto note = [&](int semitones) { return D4 * std::pow(2.0, semitones / 12.0); };
  const std::pair<double, int> phrase[] = {{0.0, 7}, {0.35, 5}, {0.7, 1},  {1.05, 0}, {1.6, 7},
                                           {1.8, 8}, {2.0, 12}, {2.6, 10}, {2.9, 7},  {3.3, 5}};
  for (const auto& [time, semitones] : phrase) Pluck(out, time, note(semitones), 0.6, random);
  Normalise(out, 0.7);
  return out;
}

// A bell: inharmonic partials, each dying away at its own rate.
std::vector<double> TempleBell() {
  std::vector<double> out(static_cast<size_t>(kRate * 6));
  const double base = 110.0;
  const double partials[][3] = {{0.5, 0.6, 0.35}, {1.0, 1.0, 0.6},  {1.19, 0.45, 0.9}, {1.56, 0.35, 1.3},
                                {2.0, 0.3, 1.6},  {2.74, 0.2, 2.4}, {3.76, 0.1, 3.5}};
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double strike = std::min(1.0, t * 200);
    double value = 0;
    for (const auto& [ratio, level, decay] : partials) {
      value += level * std::exp(-decay * t) *
               std::sin(kTau * base * ratio * t * (1 + 0.002 * std::sin(kTau * 0.7 * t)));
    }
    out[i] = strike * value;
  }
  Normalise(out, 0.7);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const bool written = WriteFlac(folder + "/track1.flac", NightAir()) &&
                       WriteFlac(folder + "/track2.flac", KotoPhrase()) &&
                       WriteFlac(folder + "/track3.flac", TempleBell());
  if (!written) {
    std::fprintf(stderr, "%s: cannot write the tracks into %s\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
