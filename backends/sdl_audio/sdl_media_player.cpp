#include "backends/sdl_audio/sdl_media_player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "backends/sdl_audio/sdl_audio_backend.h"
#include "backends/sdl_audio/sdl_audio_library.h"

namespace washi {

namespace {

constexpr int DeviceRate = 44100;
constexpr SDL_AudioFormat DeviceFormat = AUDIO_S16SYS;
constexpr Uint8 DeviceChannels = 2;
constexpr Uint16 DeviceChunkFrames = 1024;

// SDL's audio is one per process: so is the player over it.
std::atomic<bool> playerExists{false};

const SdlAudioLibrary& Sdl() {
  return LoadSdlAudio();
}

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

int FrameBytes(const SDL_AudioSpec& spec) {
  return SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
}

int64_t SoundLengthMs(size_t bytes, const SDL_AudioSpec& spec) {
  const int frameBytes = FrameBytes(spec);
  if (spec.freq <= 0 || frameBytes <= 0) return 0;
  const auto frames = static_cast<int64_t>(bytes / static_cast<size_t>(frameBytes));
  // Rounded up, so that a file with any sound at all has a length its
  // position can stay below while it plays.
  return (frames * 1000 + spec.freq - 1) / spec.freq;
}

// The wave file's samples in the device format; empty with `reason` set when
// SDL cannot read or convert it.
std::vector<uint8_t> LoadSound(SDL_RWops* stream, const SDL_AudioSpec& device, std::string& reason) {
  SDL_AudioSpec fileSpec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (Sdl().SDL_LoadWAV_RW(stream, 1, &fileSpec, &samples, &length) == nullptr) {
    reason = Sdl().SDL_GetError();
    return {};
  }
  SDL_AudioCVT conversion{};
  if (Sdl().SDL_BuildAudioCVT(&conversion, fileSpec.format, fileSpec.channels, fileSpec.freq, device.format,
                              device.channels, device.freq) < 0) {
    reason = Sdl().SDL_GetError();
    Sdl().SDL_FreeWAV(samples);
    return {};
  }
  std::vector<uint8_t> sound(static_cast<size_t>(length) *
                             static_cast<size_t>(std::max(conversion.len_mult, 1)));
  if (length != 0) std::memcpy(sound.data(), samples, length);
  Sdl().SDL_FreeWAV(samples);
  conversion.buf = sound.data();
  conversion.len = static_cast<int>(length);
  if (conversion.needed != 0 && length != 0) {
    if (Sdl().SDL_ConvertAudio(&conversion) != 0) {
      reason = Sdl().SDL_GetError();
      return {};
    }
    sound.resize(static_cast<size_t>(conversion.len_cvt));
  } else {
    sound.resize(length);
  }
  // Whole frames only.
  sound.resize(sound.size() - sound.size() % static_cast<size_t>(FrameBytes(device)));
  return sound;
}

// SDL's audio connects to the session bus as it starts; where there is
// none, the bus library starts a bus daemon of its own (dbus-launch) for us,
// which holds up the first track and leaves a process behind. The player
// needs no bus: with none running, it is told there is none.
void DeclineSessionBusLaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    struct stat status {};
    if (::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) return;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace

// Runs on SDL's audio thread with the device locked: copies the sounding
// track and, at its end, posts the notice; silence everywhere else.
void SdlMediaPlayer::FillBuffer(void* opaque, Uint8* stream, int length) {
  auto* player = static_cast<SdlMediaPlayer*>(opaque);
  auto wanted = static_cast<size_t>(length);
  size_t copied = 0;
  if (player->sounding_) {
    const size_t played = std::min(wanted, player->sound_.size() - player->cursor_);
    // A muted track goes on in silence, so that it ends when it would have.
    if (!player->muted_.load()) copied = played;
    if (copied != 0) std::memcpy(stream, player->sound_.data() + player->cursor_, copied);
    player->cursor_ += played;
    if (player->cursor_ >= player->sound_.size()) {
      player->sounding_ = false;
      player->QueueNotice(player->state_.CurrentPlay());
    }
  }
  if (copied < wanted) std::memset(stream + copied, player->spec_.silence, wanted - copied);
}

SdlMediaPlayer::SdlMediaPlayer(std::function<void()> wake) : wake_(std::move(wake)) {
  if (playerExists.exchange(true)) throw MediaError("Only one media player can be open at a time");
  try {
    Start();
  } catch (...) {
    playerExists = false;
    throw;
  }
}

void SdlMediaPlayer::Start() {
  LoadSdlAudio();
  // Room for more notices than a turn queues, so that queueing one on the
  // audio thread does not allocate.
  notices_.reserve(256);
  OpenDevice();
  Sdl().SDL_PauseAudioDevice(device_, 0);
}

void SdlMediaPlayer::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = DeviceRate;
  wanted.format = DeviceFormat;
  wanted.channels = DeviceChannels;
  wanted.samples = DeviceChunkFrames;
  wanted.callback = &SdlMediaPlayer::FillBuffer;
  wanted.userdata = this;
  // SDL converts to whatever the hardware takes: the format asked for is the
  // one every track is converted to.
  const auto open = [&] {
    device_ = Sdl().SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
    return device_ != 0;
  };
  std::string reason;
  DeclineSessionBusLaunch();
  if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    if (open()) return;
    reason = Sdl().SDL_GetError();
    // SDL does not fall back by itself when the device fails to open; the
    // dummy driver consumes sound at real speed, so track ends still come.
    Sdl().SDL_AudioQuit();
    if (Sdl().SDL_AudioInit("dummy") != 0 || !open()) {
      const std::string error = Sdl().SDL_GetError();
      Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw MediaError("Cannot start sound: " + reason + "; silent playback failed too: " + error);
    }
  } else {
    reason = Sdl().SDL_GetError();
    // No driver at all: ask for the dummy one over whatever the environment
    // names, then let the environment decide again for later devices.
    Sdl().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool started = Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    Sdl().SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
      throw MediaError("Cannot start sound: " + reason +
                       "; silent playback failed too: " + Sdl().SDL_GetError());
    }
    if (!open()) {
      const std::string error = Sdl().SDL_GetError();
      Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw MediaError("Cannot start sound: " + reason + "; silent playback failed too: " + error);
    }
  }
  silent_ = true;
  std::cerr << "washi: no sound device (" << reason << "); tracks play silently\n";
}

SdlMediaPlayer::~SdlMediaPlayer() {
  ReleaseFile();
  Sdl().SDL_CloseAudioDevice(device_);
  // Notices still queued belong to this player and go with it; the audio
  // thread has stopped with the device.
  Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  playerExists = false;
}

void SdlMediaPlayer::RequestNotice() {
  state_.RequestNotice();
}

void SdlMediaPlayer::SetMuted(bool muted) {
  // Read by the audio thread at its next buffer; it holds for every track
  // played later too.
  muted_.store(muted);
}

void SdlMediaPlayer::QueueNotice(uint32_t playId) {
  {
    const std::lock_guard<std::mutex> lock(noticesLock_);
    notices_.push_back(playId);
  }
  if (wake_) wake_();
}

void SdlMediaPlayer::ReleaseFile() {
  Sdl().SDL_LockAudioDevice(device_);
  // A sound cut off is answered as superseded: its notice carries its play's
  // number, which no later play reuses.
  if (sounding_) QueueNotice(state_.CurrentPlay());
  sounding_ = false;
  cursor_ = 0;
  Sdl().SDL_UnlockAudioDevice(device_);
  sound_.clear();
  state_.Close();
  path_.clear();
}

void SdlMediaPlayer::Close() {
  const bool notice = state_.TakeNoticeRequest();
  ReleaseFile();
  if (notice) QueueNotice(NoPlay);
}

void SdlMediaPlayer::Open(const std::string& path) {
  const bool notice = state_.TakeNoticeRequest();
  ReleaseFile();
  std::string reason;
  std::vector<uint8_t> sound;
  // Opened here rather than by SDL so that the reason names the system error.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  struct stat status {};
  const bool known = file != nullptr && fstat(fileno(file), &status) == 0;
  if (file == nullptr) {
    reason = std::strerror(errno);
  } else if (known && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    reason = "it is a folder, not a file";
  } else if (known && S_ISREG(status.st_mode) && status.st_size == 0) {
    std::fclose(file);
    reason = "the file is empty";
  } else if (SDL_RWops* stream = Sdl().SDL_RWFromFP(file, SDL_TRUE)) {
    sound = LoadSound(stream, spec_, reason);
  } else {
    std::fclose(file);
    reason = Sdl().SDL_GetError();
  }
  if (!reason.empty()) {
    if (notice) QueueNotice(NoPlay);
    throw MediaError("Cannot open the track file " + path + ": " + reason);
  }
  // A file that holds no whole frame plays one frame of silence: such a
  // track should simply end, at the device's pace like any other.
  if (sound.empty()) sound.assign(static_cast<size_t>(FrameBytes(spec_)), spec_.silence);
  sound_ = std::move(sound);
  path_ = path;
  state_.Open(SoundLengthMs(sound_.size(), spec_));
  if (notice) QueueNotice(NoPlay);
}

void SdlMediaPlayer::Play() {
  // The audio thread reads the play's number when this sound ends, so it is
  // set under the device lock.
  Sdl().SDL_LockAudioDevice(device_);
  const uint32_t play = state_.Play();
  if (play != NoPlay) {
    cursor_ = 0;
    sounding_ = true;
  }
  Sdl().SDL_UnlockAudioDevice(device_);
  if (play == NoPlay) {
    QueueNotice(NoPlay);
    return;
  }
  startTicks_ = NowMs();
}

int64_t SdlMediaPlayer::Position() const {
  return state_.Position(state_.Playing() ? static_cast<int64_t>(NowMs() - startTicks_) : 0);
}

int64_t SdlMediaPlayer::Length() const {
  return state_.Length();
}

void SdlMediaPlayer::DeliverQueuedNotices() {
  // Only what was queued when the delivery began: a notice handler that
  // plays again queues a notice of its own, delivered on the next pump.
  size_t queued = 0;
  {
    const std::lock_guard<std::mutex> lock(noticesLock_);
    queued = notices_.size();
  }
  for (size_t i = 0; i < queued; ++i) {
    uint32_t playId = NoPlay;
    {
      const std::lock_guard<std::mutex> lock(noticesLock_);
      if (notices_.empty()) return;
      playId = notices_.front();
      notices_.erase(notices_.begin());
    }
    state_.Deliver(playId);
    DeliverNotice();
  }
}

std::unique_ptr<MediaPlayer> OpenSdlMediaPlayer(std::function<void()> wake) {
  return std::make_unique<SdlMediaPlayer>(std::move(wake));
}

}  // namespace washi
