#pragma once

// The licence texts a download carries, taken from the tree when washi is
// built (LICENSE, packaging/windows-player-notices.txt), so that an
// installed washi needs no file beside it to export.

namespace washi::exporting {

// washi's own licence.
extern const char* const WashiLicenceText;
// What the statically linked washi.exe carries besides washi's code.
extern const char* const WindowsPlayerNoticesText;

}  // namespace washi::exporting
