#include "shell/backend/sdl_media_player.h"

#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace washi {

namespace {

constexpr int DeviceRate = 44100;
constexpr Uint16 DeviceFormat = AUDIO_S16SYS;
constexpr int DeviceChannels = 2;
constexpr int DeviceChunkFrames = 1024;

// Set before the finished callback is installed and cleared after it is
// removed; both take the mixer's lock, so the audio thread sees a settled value.
SdlMediaPlayer* activePlayer = nullptr;
Uint32 noticeEventType = 0;

// Notices of commands carry no play; plays are numbered from 1.
constexpr uint32_t NoPlay = 0;

// One frame of silence, played in place of a file that holds no whole frame:
// the mixer refuses to play an empty sound, and such a track should simply
// end, at the mixer's pace like any other.
uint8_t silentFrame[64] = {};

struct DeviceSpec {
  int rate = 0;
  int frameBytes = 0;
};

DeviceSpec QueryDevice() {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) return {};
  return {rate, SDL_AUDIO_BITSIZE(format) / 8 * channels};
}

int64_t ChunkLengthMs(const Mix_Chunk& chunk, const DeviceSpec& spec) {
  if (spec.rate <= 0 || spec.frameBytes <= 0) return 0;
  const int64_t frames = chunk.alen / spec.frameBytes;
  // Rounded up, so that a file with any sound at all has a length its
  // position can stay below while it plays.
  return (frames * 1000 + spec.rate - 1) / spec.rate;
}

}  // namespace

void ChannelFinished(int channel);

// Runs on the mixer's audio thread when a sound ends, or on the calling thread
// inside Mix_HaltChannel. It may only post an event.
void ChannelFinished(int /*channel*/) {
  SdlMediaPlayer* player = activePlayer;
  if (player == nullptr) return;
  player->QueueNotice(player->playId_.load());
}

SdlMediaPlayer::SdlMediaPlayer() {
  if (activePlayer != nullptr) throw MediaError("Only one media player can be open at a time");
  if (noticeEventType == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) {
      throw MediaError(std::string("Cannot set up track notices: ") + SDL_GetError());
    }
    noticeEventType = type;
  }
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    throw MediaError(std::string("Cannot set up track notices: ") + SDL_GetError());
  }
  try {
    OpenDevice();
  } catch (...) {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    throw;
  }
  Mix_AllocateChannels(1);
  activePlayer = this;
  Mix_ChannelFinished(&ChannelFinished);
}

void SdlMediaPlayer::OpenDevice() {
  std::string reason;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    if (Mix_OpenAudio(DeviceRate, DeviceFormat, DeviceChannels, DeviceChunkFrames) == 0) return;
    reason = Mix_GetError();
    // SDL does not fall back by itself when the device fails to open; the
    // dummy driver consumes sound at real speed, so track ends still come.
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") != 0 ||
        Mix_OpenAudio(DeviceRate, DeviceFormat, DeviceChannels, DeviceChunkFrames) != 0) {
      const std::string error = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw MediaError("Cannot start sound: " + reason + "; silent playback failed too: " + error);
    }
  } else {
    reason = SDL_GetError();
    // No driver at all: ask for the dummy one over whatever the environment
    // names, then let the environment decide again for later devices.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
      throw MediaError("Cannot start sound: " + reason + "; silent playback failed too: " + SDL_GetError());
    }
    if (Mix_OpenAudio(DeviceRate, DeviceFormat, DeviceChannels, DeviceChunkFrames) != 0) {
      const std::string error = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw MediaError("Cannot start sound: " + reason + "; silent playback failed too: " + error);
    }
  }
  silent_ = true;
  std::cerr << "washi: no sound device (" << reason << "); tracks play silently\n";
}

SdlMediaPlayer::~SdlMediaPlayer() {
  ReleaseFile();
  Mix_ChannelFinished(nullptr);
  Mix_CloseAudio();
  activePlayer = nullptr;
  // Notices still queued belong to this player; a later one must not get them.
  SDL_FlushEvent(noticeEventType);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool SdlMediaPlayer::UseNoticeRequest() {
  const bool requested = noticeRequested_;
  noticeRequested_ = false;
  return requested;
}

void SdlMediaPlayer::RequestNotice() {
  noticeRequested_ = true;
}

void SdlMediaPlayer::SetMuted(bool muted) {
  // The mixer keeps a channel's volume from one sound to the next, so what
  // plays later is silenced too.
  Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

void SdlMediaPlayer::QueueNotice(uint32_t playId) {
  SDL_Event event{};
  event.type = noticeEventType;
  event.user.data1 = this;
  event.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(playId));
  SDL_PushEvent(&event);
}

void SdlMediaPlayer::ReleaseFile() {
  // A halted sound's notice carries its play's number, which no later play
  // reuses, so it can only ever count as superseded.
  if (state_ == PlayState::Playing) Mix_HaltChannel(-1);
  if (chunk_ != nullptr) {
    Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
  }
  state_ = PlayState::Closed;
  lengthMs_ = 0;
  path_.clear();
}

void SdlMediaPlayer::Close() {
  const bool notice = UseNoticeRequest();
  ReleaseFile();
  if (notice) QueueNotice(NoPlay);
}

void SdlMediaPlayer::Open(const std::string& path) {
  const bool notice = UseNoticeRequest();
  ReleaseFile();
  std::string reason;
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
  } else {
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) {
      std::fclose(file);
      reason = SDL_GetError();
    } else {
      chunk_ = Mix_LoadWAV_RW(stream, 1);
      if (chunk_ == nullptr) reason = Mix_GetError();
    }
  }
  if (chunk_ == nullptr) {
    if (notice) QueueNotice(NoPlay);
    throw MediaError("Cannot open the track file " + path + ": " + reason);
  }
  const DeviceSpec spec = QueryDevice();
  if (spec.frameBytes > 0 && spec.frameBytes <= static_cast<int>(sizeof silentFrame) &&
      chunk_->alen < static_cast<Uint32>(spec.frameBytes)) {
    Mix_FreeChunk(chunk_);
    chunk_ = Mix_QuickLoad_RAW(silentFrame, static_cast<Uint32>(spec.frameBytes));
    if (chunk_ == nullptr) {
      if (notice) QueueNotice(NoPlay);
      throw MediaError("Cannot open the track file " + path + ": " + Mix_GetError());
    }
  }
  path_ = path;
  lengthMs_ = ChunkLengthMs(*chunk_, spec);
  state_ = PlayState::Stopped;
  if (notice) QueueNotice(NoPlay);
}

void SdlMediaPlayer::Play() {
  UseNoticeRequest();  // a play always answers with its own notice
  if (state_ == PlayState::Closed) {
    QueueNotice(NoPlay);
    return;
  }
  if (state_ == PlayState::Playing) {
    // Already sounding: it goes on, and the sound's end answers this play
    // instead of the one it supersedes.
    QueueNotice(NoPlay);
    return;
  }
  // The audio thread reads the number when this sound ends, so it is set first.
  uint32_t next = playId_.load() + 1;
  if (next == NoPlay) ++next;
  playId_.store(next);
  if (Mix_PlayChannel(-1, chunk_, 0) < 0) {
    state_ = PlayState::Stopped;
    QueueNotice(NoPlay);
    throw MediaError("Cannot play the track file " + path_ + ": " + Mix_GetError());
  }
  startTicks_ = SDL_GetTicks64();
  state_ = PlayState::Playing;
}

int64_t SdlMediaPlayer::Position() const {
  switch (state_) {
    case PlayState::Closed:
    case PlayState::Stopped:
      return 0;
    case PlayState::AtEnd:
      return lengthMs_;
    case PlayState::Playing:
      break;
  }
  // Only the end notice moves the position onto the length, so a notice that
  // comes earlier can never be taken for the end.
  const int64_t elapsed = static_cast<int64_t>(SDL_GetTicks64() - startTicks_);
  return std::max<int64_t>(0, std::min(elapsed, lengthMs_ - 1));
}

int64_t SdlMediaPlayer::Length() const {
  return state_ == PlayState::Closed ? 0 : lengthMs_;
}

void SdlMediaPlayer::TakeEvent(const SDL_Event& event) {
  const auto playId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event.user.data2));
  if (playId != NoPlay && state_ == PlayState::Playing && playId == playId_.load()) {
    state_ = PlayState::AtEnd;
  }
  DeliverNotice();
}

bool HandleMediaEvent(const SDL_Event& event) {
  if (noticeEventType == 0 || event.type != noticeEventType) return false;
  if (activePlayer != nullptr && event.user.data1 == activePlayer) activePlayer->TakeEvent(event);
  return true;
}

}  // namespace washi
