#pragma once

// The resume point on disk: the file EncodeResumePoint makes
// (engine/resume_point.h), kept as every file of washi's own is (replaced
// whole, readable by its owner only, never through a link).

#include <string>

#include "engine/resume_point.h"

namespace washi::files {

// The name of the resume point in a game's save folder.
inline constexpr const char* ResumePointFileName = "resume-point.wrp";

// Reads the resume point at `path`. Returns true with `point` filled when the
// file holds one. Returns false when it does not: `problem` is then empty when
// nothing stands at `path`, else a sentence naming the file and saying what
// is wrong (a link, not a regular file, not a resume point, cut short,
// damaged, from a newer washi). Whether the point belongs to the game is the
// engine's to check (CheckResumePoint). Throws FileError when a file is there
// but cannot be read. Never reads more of a file than a resume point can take.
bool ReadResumePointFile(const std::string& path, ResumePoint& point, std::string& problem);

// Replaces the file at `path` with `point` (ReplaceFileAtomically): a write killed
// at any moment leaves the previous point or this one. Throws FileError.
void WriteResumePointFile(const std::string& path, const ResumePoint& point);

// "the file PATH " followed by `reason`, a sentence of DecodeResumePoint's
// or CheckResumePoint's.
std::string ResumePointProblem(const std::string& path, const std::string& reason);

}  // namespace washi::files
