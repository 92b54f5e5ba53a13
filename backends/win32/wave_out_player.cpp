/*
 * Plays one wave file at a time through waveOut, with a message-only window as the place where
 * every end of a play arrives. Open reads the file, gives its length to the shared MediaPlayState
 * and opens a device in the file's format. Play then writes the one prepared buffer, or starts a
 * one-shot timer when there is no device. The device's MM_WOM_DONE, the timer and posted
 * NoticeMessage posts all reach WindowProcedure, which passes them to TakeNotice. sounding_ marks
 * a play whose end has not yet been taken, and ReleaseFile queues that end itself when the play is
 * cut off.
 */
#include "backends/win32/wave_out_player.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/wide_text_win32.h"

namespace washi {

namespace {

constexpr wchar_t WindowClass[] = L"washi.tracks";
// Carries a play's number in wParam and is posted only to the player's own window.
constexpr UINT NoticeMessage = WM_APP + 1;
constexpr UINT_PTR SilentEndTimer = 1;

// Falls back to the bare result code when the system has no text for it.
std::string WaveOutErrorText(MMRESULT result) {
  wchar_t text[MAXERRORLENGTH] = {};
  if (waveOutGetErrorTextW(result, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
    return "error " + std::to_string(result);
  return files::Narrow(text);
}

// The whole file, or false with the reason, in the words the Linux player
// uses.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  if (files::IsDirectory(path)) {
    reason = "it is a folder, not a file";
    return false;
  }
  try {
    bytes = files::ReadWholeFile(path);
  } catch (const FileError& error) {
    reason = error.Reason();
    return false;
  }
  if (bytes.empty()) {
    reason = "the file is empty";
    return false;
  }
  return true;
}

}  // namespace

WaveOutPlayer::WaveOutPlayer() {
  // Registered once per process by the first player; if registration fails, every later
  // constructor throws as well.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WaveOutPlayer::WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = WindowClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (registered)
    window_ = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
  if (window_ == nullptr)
    throw MediaError("Cannot set up track notices: " + files::SystemErrorText(GetLastError()));
  // Only reported here; Open checks again for each file, and a file opened with no device plays
  // silently.
  if (waveOutGetNumDevs() == 0) ReportSilence("there is no sound device");
}

WaveOutPlayer::~WaveOutPlayer() {
  ReleaseFile();
  // Notices still queued go with the window.
  DestroyWindow(window_);
}

void WaveOutPlayer::ReportSilence(const std::string& reason) {
  if (silenceReported_) return;
  silenceReported_ = true;
  std::fprintf(stderr, "washi: %s; tracks play silently\n", reason.c_str());
}

LRESULT CALLBACK WaveOutPlayer::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first message that carries the creation parameters; messages before it find no player and
  // go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* player = reinterpret_cast<WaveOutPlayer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (player == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case NoticeMessage:
      player->TakeNotice(static_cast<uint32_t>(wParam));
      return 0;
    case MM_WOM_DONE:
      // The end of the sound on the device; a sound cut off has had its
      // notice queued already, and its device is gone.
      if (reinterpret_cast<HWAVEOUT>(wParam) == player->device_ && player->sounding_) {
        player->sounding_ = false;
        player->TakeNotice(player->state_.CurrentPlay());
      }
      return 0;
    case WM_TIMER:
      if (wParam != SilentEndTimer) break;
      // SetTimer repeats, so the timer is killed at its first firing to make it a one-shot.
      KillTimer(window, SilentEndTimer);
      // Ends only a silent play: a play on the device ends with MM_WOM_DONE instead.
      if (player->sounding_ && player->device_ == nullptr) {
        player->sounding_ = false;
        player->TakeNotice(player->state_.CurrentPlay());
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WaveOutPlayer::RequestNotice() {
  state_.RequestNotice();
}

void WaveOutPlayer::ApplyVolume() {
  // Called again once a device opens in Open, so a mute set while no device was open still takes
  // effect.
  if (device_ != nullptr) waveOutSetVolume(device_, muted_ ? 0 : 0xFFFFFFFF);
}

void WaveOutPlayer::SetMuted(bool muted) {
  muted_ = muted;
  ApplyVolume();
}

void WaveOutPlayer::QueueNotice(uint32_t playId) {
  // Posted rather than taken at once: the notice runs when the pump dispatches it, after the
  // current call has returned.
  PostMessageW(window_, NoticeMessage, playId, 0);
}

void WaveOutPlayer::TakeNotice(uint32_t playId) {
  state_.Deliver(playId);
  DeliverNotice();
}

void WaveOutPlayer::CloseDevice() {
  if (device_ == nullptr) return;
  // Reset hands back the pending buffer, so the header can be unprepared and the device closed in
  // this order.
  waveOutReset(device_);
  if (headerPrepared_) waveOutUnprepareHeader(device_, &header_, sizeof header_);
  waveOutClose(device_);
  // The device's report of the sound it gave back on reset is of no
  // interest now.
  MSG message;
  // A later device may get the same handle, so a stale report left queued could pass the handle
  // check in WindowProcedure.
  while (PeekMessageW(&message, window_, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
  }
  device_ = nullptr;
  headerPrepared_ = false;
  // Cleared so the next prepare starts from zeroed flags.
  header_ = WAVEHDR{};
}

void WaveOutPlayer::ReleaseFile() {
  // A sound cut off is answered as superseded: its notice carries its
  // play's number, which no later play reuses.
  if (sounding_) QueueNotice(state_.CurrentPlay());
  sounding_ = false;
  KillTimer(window_, SilentEndTimer);
  CloseDevice();
  // Only after CloseDevice: the prepared header points into these samples.
  sound_ = WaveSound{};
  state_.Close();
}

void WaveOutPlayer::Close() {
  // A requested notice is answered with NoPlay, queued after the notice of any play that
  // ReleaseFile cuts off.
  const bool notice = state_.TakeNoticeRequest();
  ReleaseFile();
  if (notice) QueueNotice(NoPlay);
}

void WaveOutPlayer::Open(const std::string& path) {
  const bool notice = state_.TakeNoticeRequest();
  ReleaseFile();
  std::vector<uint8_t> bytes;
  std::string reason;
  WaveSound sound;
  if (!ReadWholeFile(path, bytes, reason) || !ReadWaveSound(bytes, sound, reason)) {
    // The requested notice still goes out before the throw.
    if (notice) QueueNotice(NoPlay);
    throw MediaError("Cannot open the track file " + path + ": " + reason);
  }
  // A file that holds no whole frame plays one frame of silence: such a
  // track should simply end, on time like any other.
  if (sound.Samples.empty()) sound.Samples.assign(sound.BlockAlign, sound.BitsPerSample == 8 ? 0x80 : 0);
  sound_ = std::move(sound);
  state_.Open(sound_.LengthMs());

  if (waveOutGetNumDevs() != 0) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = sound_.Channels;
    format.nSamplesPerSec = sound_.SamplesPerSecond;
    format.wBitsPerSample = sound_.BitsPerSample;
    format.nBlockAlign = sound_.BlockAlign;
    // For example, 44100 per second with a 4-byte frame gives 176400 bytes a second.
    format.nAvgBytesPerSec = sound_.SamplesPerSecond * sound_.BlockAlign;
    const MMRESULT opened =
        waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window_), 0, CALLBACK_WINDOW);
    if (opened != MMSYSERR_NOERROR) {
      device_ = nullptr;
      ReportSilence("the sound device does not play " + path + " (" + WaveOutErrorText(opened) + ")");
    } else {
      // One buffer holds the whole sound; it must stay where it is while prepared, which
      // ReleaseFile ensures by closing the device before resetting sound_.
      header_.lpData = reinterpret_cast<LPSTR>(sound_.Samples.data());
      header_.dwBufferLength = static_cast<DWORD>(sound_.Samples.size());
      headerPrepared_ = waveOutPrepareHeader(device_, &header_, sizeof header_) == MMSYSERR_NOERROR;
      if (!headerPrepared_) {
        waveOutClose(device_);
        device_ = nullptr;
        ReportSilence("the sound device cannot take " + path);
      }
      ApplyVolume();
    }
  }
  if (notice) QueueNotice(NoPlay);
}

void WaveOutPlayer::Play() {
  // When the state gives NoPlay, nothing sounds and the play is answered at once.
  if (state_.Play() == NoPlay) {
    QueueNotice(NoPlay);
    return;
  }
  bool onDevice = false;
  if (device_ != nullptr) {
    const MMRESULT written = waveOutWrite(device_, &header_, sizeof header_);
    onDevice = written == MMSYSERR_NOERROR;
    if (!onDevice) {
      ReportSilence("the sound device stopped taking sound (" + WaveOutErrorText(written) + ")");
      // With the device gone, this play and later ones fall back to the silent timer.
      CloseDevice();
    }
  }
  if (!onDevice) {
    // Silent, at the pace of the sound it stands for.
    SetTimer(window_, SilentEndTimer,
             static_cast<UINT>(std::clamp<int64_t>(sound_.LengthMs(), 1, 0x7FFFFFFF)), nullptr);
  }
  sounding_ = true;
  startTicks_ = timeGetTime();
}

int64_t WaveOutPlayer::Position() const {
  // The tick count wraps after 49 days; the time since the play began does not.
  return state_.Position(state_.Playing() ? static_cast<DWORD>(timeGetTime() - startTicks_) : 0);
}

int64_t WaveOutPlayer::Length() const {
  return state_.Length();
}

}  // namespace washi
