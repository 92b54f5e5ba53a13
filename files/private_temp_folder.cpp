#include "files/private_temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/utf8_path.h"

namespace washi::files {

PrivateTempFolder::PrivateTempFolder(const std::string& purpose) {
  const std::string base = SystemTempDir() + purpose + "-";
#if defined(_WIN32)
  // The temporary directory is the user's own on Windows; a name nobody
  // has taken is enough.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = base + std::to_string(random() % 1000000000u);
    std::error_code error;
    if (std::filesystem::create_directory(Utf8Path(candidate), error)) {
      path_ = WithTrailingSeparator(candidate);
      return;
    }
    if (error && error != std::errc::file_exists)
      throw FileError(FileAction::CreateFolder, candidate, error.message());
  }
  throw FileError(FileAction::CreateFolder, base + "*", "no free name");
#else
  // mkdtemp makes a new folder, mode 0700, atomically: nobody else can have
  // made it first or look into it.
  std::string pattern = base + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw FileError(FileAction::CreateFolder, pattern, LastErrorText());
  path_ = WithTrailingSeparator(pattern);
#endif
}

PrivateTempFolder::~PrivateTempFolder() {
  std::error_code error;
  std::filesystem::remove_all(Utf8Path(path_), error);
}

}  // namespace washi::files
