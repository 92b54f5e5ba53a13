#pragma once

// A media device in memory. Files are given lengths by path; playback moves
// only when a test says so. Every command is logged, and notices queue up
// until the test pumps them, as the event loop would.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "player/media_player.h"

namespace washi {

class FakeMediaPlayer : public MediaPlayer {
 public:
  std::map<std::string, int64_t> files;  // path -> length
  std::vector<std::string> log;          // "close", "open <path>", "play"
  std::string openPath;                  // empty when closed
  int64_t position = 0;
  bool playing = false;
  bool noticeRequested = false;
  int pendingNotices = 0;
  bool muted = false;

  void Close() override {
    log.push_back("close");
    Command();
    EndPlay();
    openPath.clear();
    position = 0;
  }

  void Open(const std::string& path) override {
    log.push_back("open " + path);
    Command();
    EndPlay();
    openPath.clear();
    position = 0;
    if (files.count(path) == 0) throw MediaError("Cannot open the track file " + path + ": not found");
    openPath = path;
  }

  void Play() override {
    log.push_back("play");
    noticeRequested = false;  // the play's own notice answers the request
    if (openPath.empty()) {
      ++pendingNotices;
      return;
    }
    if (playing) {
      ++pendingNotices;  // the earlier play is superseded
      return;
    }
    if (position == Length()) position = 0;
    playing = true;
  }

  int64_t Position() const override { return openPath.empty() ? 0 : position; }
  int64_t Length() const override { return openPath.empty() ? 0 : files.at(openPath); }
  void RequestNotice() override { noticeRequested = true; }
  void SetMuted(bool mute) override { muted = mute; }

  // The sound moves on by `ms`; reaching the end stops it and queues its notice.
  void Advance(int64_t ms) {
    if (!playing) return;
    position += ms;
    if (position >= Length()) {
      position = Length();
      playing = false;
      ++pendingNotices;
    }
  }
  void PlayToEnd() { Advance(Length()); }

  // Delivers the queued notices, as one message step of the event loop does,
  // including any that the handlers queue meanwhile.
  int Pump() {
    int delivered = 0;
    while (pendingNotices > 0) {
      --pendingNotices;
      ++delivered;
      DeliverNotice();
    }
    return delivered;
  }

  int Plays() const {
    int plays = 0;
    for (const std::string& entry : log) plays += entry == "play" ? 1 : 0;
    return plays;
  }

 private:
  // Any command takes up a pending notice request and answers it.
  void Command() {
    if (noticeRequested) {
      noticeRequested = false;
      ++pendingNotices;
    }
  }
  // A play cut short by a command is answered as superseded.
  void EndPlay() {
    if (playing) {
      playing = false;
      ++pendingNotices;
    }
  }
};

}  // namespace washi
