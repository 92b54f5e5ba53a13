// When the preview rebuilds: once the folder is quiet, at the latest a fixed
// time after the first save, once for a whole burst.

#include "tools/preview/rebuild_schedule.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/preview/folder_watcher.h"

namespace washi::preview {
namespace {

struct ScheduleCase {
  const char* name;
  std::vector<uint32_t> saves;  // when saves were noticed
  uint32_t notYet;              // the last moment the rebuild is not due
};

class RebuildScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(RebuildScheduleTest, FallsDueOnceAtTheRightMoment) {
  const ScheduleCase& c = GetParam();
  RebuildSchedule schedule;
  for (uint32_t save : c.saves) {
    ASSERT_FALSE(schedule.Due(save));
    schedule.Changed(save);
  }
  EXPECT_FALSE(schedule.Due(c.notYet));
  EXPECT_TRUE(schedule.Due(c.notYet + 1));
  EXPECT_FALSE(schedule.Due(c.notYet + 2)) << "one rebuild for the burst";
  EXPECT_FALSE(schedule.Pending());
}

INSTANTIATE_TEST_SUITE_P(Saves, RebuildScheduleTest,
                         ::testing::Values(ScheduleCase{"OneSave", {1000}, 1149},
                                           ScheduleCase{"TwoQuickSaves", {1000, 1100}, 1249},
                                           // Saves every 100 ms would hold a quiet-time rule off for ever.
                                           ScheduleCase{"EndlessSaves", {1000, 1100, 1200, 1300}, 1399},
                                           ScheduleCase{
                                               "AcrossTheClockWrap", {0xFFFFFFF0u}, 0xFFFFFFF0u + 149}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RebuildScheduleTest, NothingSavedNothingDue) {
  RebuildSchedule schedule;
  EXPECT_FALSE(schedule.Due(0));
  EXPECT_FALSE(schedule.Due(100000));
}

struct NameCase {
  const char* name;
  bool scene;
};

class SceneFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SceneFileNameTest, SortsSceneFilesFromEditorFiles) {
  EXPECT_EQ(IsSceneFileName(GetParam().name), GetParam().scene) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, SceneFileNameTest,
                         ::testing::Values(NameCase{"block0.txt", true}, NameCase{"moon.PNG", true},
                                           NameCase{"dusk.svg", true}, NameCase{"photo.jpeg", true},
                                           NameCase{"track3.opus", true}, NameCase{"track1.flac", true},
                                           NameCase{".block0.txt.swp", false}, NameCase{"block0.txt~", false},
                                           NameCase{"4913", false}, NameCase{"notes.md", false},
                                           NameCase{"", false}));

}  // namespace
}  // namespace washi::preview
