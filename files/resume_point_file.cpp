/*
 * Carries resume points between disk and memory: reads go through ReadKeptFile and
 * DecodeResumePoint, each refusal becoming a sentence naming the file; writes split the path for
 * ReplaceFileAtomically.
 */
#include "files/resume_point_file.h"

#include <vector>

#include "files/replace_file.h"
#include "format/resume_file.h"

namespace washi::files {

std::string ResumePointProblem(const std::string& path, const std::string& reason) {
  return "the file " + path + " " + reason;
}

bool ReadResumePointFile(const std::string& path, ResumePoint& point, std::string& problem) {
  // Cleared first, so a missing file leaves it empty whatever it held.
  problem.clear();
  std::vector<uint8_t> bytes;
  // One byte past the largest file tells a longer file from the largest.
  switch (ReadKeptFile(path, ResumeFileLargestSize + 1, bytes)) {
    case KeptFile::Missing:
      return false;
    case KeptFile::Link:
      problem = ResumePointProblem(path, "is a symbolic link, which is not followed");
      return false;
    case KeptFile::NotRegular:
      problem = ResumePointProblem(path, "is not a regular file");
      return false;
    case KeptFile::Read:
      break;
  }
  if (bytes.size() > ResumeFileLargestSize) {
    problem = ResumePointProblem(path, "is too long for a resume point");
    return false;
  }
  // An empty reason means the point was decoded; any other is passed on after the file's name.
  const std::string reason = DecodeResumePoint(bytes, point);
  if (!reason.empty()) {
    problem = ResumePointProblem(path, reason);
    return false;
  }
  return true;
}

void WriteResumePointFile(const std::string& path, const ResumePoint& point) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.find_last_of('/');
#endif
  // A path without a separator gives an empty folder: "resume-point.wrp" stays the name, while
  // "save/resume-point.wrp" gives folder "save/" and that name.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  ReplaceFileAtomically(folder, name, EncodeResumePoint(point));
}

}  // namespace washi::files
