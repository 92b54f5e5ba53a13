#include "tools/preview/folder_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "files/file_access.h"
#include "files/file_error.h"

namespace washi::preview {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 12> kSceneExtensions = {
    ".txt", ".png", ".jpg", ".jpeg", ".webp", ".svg", ".svgz", ".wav", ".flac", ".ogg", ".oga", ".mp3"};
constexpr std::string_view kOpusExtension = ".opus";

// What saving a file looks like, whichever way an editor does it: written in
// place, or written beside it and renamed over it.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

bool IsSceneFileName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.back() == '~') return false;
  const std::string lower = Lower(name);
  const auto endsWith = [&](std::string_view extension) { return lower.ends_with(extension); };
  return std::any_of(kSceneExtensions.begin(), kSceneExtensions.end(), endsWith) || endsWith(kOpusExtension);
}

FolderWatcher::FolderWatcher(const std::string& folder) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw FileError(FileAction::Read, folder, "cannot be watched: " + files::LastErrorText());
  Watch(folder);
  std::error_code code;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->is_directory(code)) Watch(it->path().string());
  }
}

FolderWatcher::~FolderWatcher() {
  if (fd_ >= 0) close(fd_);
}

void FolderWatcher::Watch(const std::string& folder) {
  const int descriptor = inotify_add_watch(fd_, folder.c_str(), kFileEvents | IN_ONLYDIR);
  if (descriptor < 0) {
    // The scene folder itself must be watched; a folder below it that
    // vanished again in the meantime does not matter.
    if (folders_.empty()) {
      throw FileError(FileAction::Read, folder, "cannot be watched: " + files::LastErrorText());
    }
    return;
  }
  folders_.push_back({descriptor, folder});
}

bool FolderWatcher::TakeChanges() {
  bool changed = false;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;  // EAGAIN: nothing more now
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string_view name = event->len > 0 ? std::string_view(event->name) : std::string_view();
      if ((event->mask & IN_ISDIR) != 0) {
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
          const auto parent = std::find_if(folders_.begin(), folders_.end(),
                                           [&](const Watched& w) { return w.descriptor == event->wd; });
          if (parent != folders_.end()) Watch((fs::path(parent->path) / name).string());
          changed = true;  // a folder of pictures moved in
        }
        continue;
      }
      // A file created empty is written next; its IN_CLOSE_WRITE counts.
      if ((event->mask & IN_CREATE) != 0) continue;
      if (IsSceneFileName(name)) changed = true;
    }
  }
  return changed;
}

}  // namespace washi::preview
