/*
 * Reads and writes the settings file: a bounded text read through ReadKeptFile and parsed by
 * ReadSettingsText, and written whole through ReplaceFileAtomically in the file's own folder.
 * Reading turns each problem into a note and default settings; writing creates the folder first.
 */
#include "files/settings_file.h"

#include <cstdint>
#include <span>

#include "files/file_error.h"
#include "files/replace_file.h"
#include "files/save_folder.h"

namespace washi::files {

namespace {

// Far beyond what the longest file of MostSettingsLines lines holds.
constexpr size_t LargestSettingsFile = 64 * 1024;

std::string Folder(const std::string& path) {
#ifdef _WIN32
  const size_t separator = path.find_last_of("/\\");
#else
  const size_t separator = path.find_last_of('/');
#endif
  // The folder keeps its trailing separator so it joins back to the name; a bare name gives an
  // empty folder.
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

Settings ReadSettingsFile(const std::string& path, std::vector<std::string>& notes) {
  const std::string ignored = ": the settings are the defaults";
  std::vector<uint8_t> bytes;
  KeptFile found = KeptFile::Missing;
  try {
    found = ReadKeptFile(path, LargestSettingsFile, bytes);
  } catch (const FileError& error) {
    notes.push_back(std::string(error.what()) + ignored);
    return {};
  }
  switch (found) {
    case KeptFile::Missing:
      return {};
    case KeptFile::Link:
      notes.push_back("settings file " + path + " is a symbolic link, which is not followed" + ignored);
      return {};
    case KeptFile::NotRegular:
      notes.push_back("settings file " + path + " is not a regular file" + ignored);
      return {};
    case KeptFile::Read:
      break;
  }
  std::vector<std::string> lineNotes;
  const Settings settings =
      ReadSettingsText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), lineNotes);
  // The path goes in front of each line's note, so every note names the file.
  for (const std::string& note : lineNotes) notes.push_back("settings file " + path + ", " + note);
  return settings;
}

void WriteSettingsFile(const std::string& path, const Settings& settings) {
  const std::string folder = Folder(path);
  // With no folder part, no folders are made before the replace.
  if (!folder.empty()) MakePrivateFolders(folder);
  const std::string text = WriteSettingsText(settings);
  ReplaceFileAtomically(folder, path.substr(folder.size()),
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace washi::files
