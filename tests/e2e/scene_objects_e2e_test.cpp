// Everything a scene of the program's table draws from a file of the generated tree is seen at some
// time it is drawn. The names are read from the program itself (the list an unknown OXU_SCENE prints),
// so a new scene joins this table: an entry with no rows below fails, unless it is listed as reviewed
// with what it draws and why no row fits (a tool that draws no picture, a frame drawn from no file
// of its own).
//
// A row names an object, the files it is drawn from, a time of the scene's clock and a path (the
// desktop, or the simulated headset's left eye) at which it shows. The scene is played whole and
// once more in a scratch tree that lacks those files (and their quantized copies): the scene then
// draws without the object (each loader says so in one line and the scene plays on), and the two
// pictures must differ there in a region of the object's size, not a stray pixel. An object whose
// file puts it behind the camera, past the far plane or out of the frame leaves the two pictures
// alike. Both pictures of a row come from the same fixed step, so everything else in them is the same.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

enum class View { kDesktop, kHeadset };

const char* NameOf(View view) { return view == View::kDesktop ? "the desktop" : "the headset"; }

// A pixel has changed when one of its channels differs by more than this.
constexpr int kChanged = 32;

// One object of a scene at a time and on a path where it shows.
struct Row {
  const char* object;
  std::vector<std::string> files;  // under the runtime root; the object is drawn from them
  std::string time;                // of the scene's clock (OXU_CAPTURE's frame for it)
  View view;
  // Where it shows: at least `regions` separate regions of changed pixels, each at least `least` of
  // the picture (two figures from one mesh are two regions).
  int regions = 1;
  double least = 0.0003;
};

struct Entry {
  std::string step;  // the fixed step the scene is played on
  std::vector<Row> rows;
  // For an entry without rows: what it draws, and why no row fits.
  const char* reviewed = nullptr;
};

const std::map<std::string, Entry>& Entries() {
  constexpr View kDesktop = View::kDesktop, kHeadset = View::kHeadset;
  static const std::map<std::string, Entry> entries = {
      // The show's first cloud (before 20 s) and its first credit; its later clouds, the video and the
      // contour curves take the show's whole length to reach, minutes a run.
      {"Part_Other",
       {"2",
        {{"the first mesh's particles", {"other/obj1.objb"}, "10", kDesktop},
         {"the first credit", {"other/credit1.jpg"}, "16", kDesktop}}}},
      // The sky picture behind the island shows only as faint stars.
      {"Part_ParticleShadow",
       {"1.5",
        {{"the walking figure's particles", {"c/walkers2"}, "6", kDesktop},
         {"the walking figure's particles", {"c/walkers2"}, "3", kHeadset},
         {"the statue's particles", {"newresources/agalma3.objb"}, "6", kDesktop},
         {"the island", {"newresources/island.objb"}, "6", kDesktop}}}},
      {"Part_ParticleShadowBoat",
       {"4",
        {{"the boat's particles", {"newresources/sceneboat.objb"}, "6", kDesktop},
         {"the sunken car's particles", {"newresources/gto.objb"}, "22", kDesktop},
         {"the moon", {"newresources/moon.jpg"}, "30", kDesktop},
         {"the statues by the way", {"newresources/agalma3simple.objb"}, "37.5", kDesktop},
         {"the heads' particles", {"newresources/headsgarbled.objb"}, "42", kDesktop},
         {"the eyes' particles", {"newresources/eyes.objb"}, "50", kDesktop},
         {"the island", {"newresources/island.objb"}, "50", kDesktop}}}},
      // The standing figures from 23 s, both of them, on both paths.
      {"Part_ParticleShadowForest",
       {"2",
        {{"the particle figure", {"newresources/standing.objb"}, "4", kDesktop},
         {"the herd", {"newresources/buffalo.objb"}, "16", kDesktop},
         {"the two standing figures", {"newresources/standing3.objb"}, "24", kDesktop, 2, 0.0005},
         {"the two standing figures", {"newresources/standing3.objb"}, "24", kHeadset, 2, 0.0003}}}},
      {"Part_ParticleShadowRainbow",
       {"2",
        {{"the crowd's particles", {"newresources/people.objb"}, "2", kDesktop},
         {"the crowd's particles", {"newresources/people.objb"}, "2", kHeadset},
         {"the buffalo", {"newresources/buffalo.objb"}, "2", kDesktop},
         {"the cheetahs", {"newresources/cheetah2.objb"}, "13", kDesktop},
         {"the moon", {"newresources/moon.jpg"}, "13", kDesktop},
         {"the city", {"newresources/city3.jpg"}, "13", kDesktop}}}},
      {"Part_ParticleShadowSkull",
       {"2",
        {{"the statue's particles", {"newresources/agalma3cut.objb"}, "6", kDesktop},
         {"the head's particles", {"newresources/cupidhead.objb"}, "6", kDesktop},
         {"the head's particles", {"newresources/cupidhead.objb"}, "2", kHeadset}}}},
      {"Part_DEMOLidarTree",
       {"6",
        {{"the scanned clearing", {"newresources/lidar4.objb"}, "8", kDesktop},
         {"the walkers", {"c/walkers2"}, "8", kDesktop},
         {"the floral post picture", {"newresources/floralPost.png"}, "26", kDesktop},
         {"the town's points", {"newresources/2.ascbb"}, "80", kDesktop},
         {"the statues", {"newresources/agalma2.objb"}, "80", kDesktop},
         {"the logo plane", {"newresources/oxuplane.objb"}, "80", kDesktop},
         {"the birds", {"newresources/bird.objb"}, "80", kDesktop}}}},
      {"Part_LidarAO",
       {"4",
        {{"the town's points", {"newresources/2.ascbb"}, "5", kDesktop},
         {"the statue's particles", {"newresources/agalma2.objb"}, "40", kDesktop}}}},
      {"Part_LidarAOStart", {"2", {{"the town quarter's points", {"newresources/smalltown2.ascbb"}, "4", kDesktop}}}},
      {"Part_KinectEffect",
       {"2",
        {{"the logo plane", {"newresources/oxuplane.objb"}, "2", kDesktop},
         {"the recorded figure's rain", {"newresources/3"}, "6", kDesktop},
         {"the words", {"newresources/foryourlove.objb"}, "16", kDesktop}}}},
      {"Part_PedestalSmoke", {"1", {{"the smoke", {"resources/smoke.jpg"}, "1", kHeadset}}}},
      // The plinth and the ring over it lie outside the desktop's view: the scene has no camera of its
      // own, and the desktop's eye matrices are the identity.
      {"Part_Pedestal", {"1", {{"the plinth", {"meshes/multi.obj"}, "4", kHeadset}}}},
      // The statue is drawn at a thousandth of the size Part_Sea draws the same file at: under a
      // pixel, on both paths. What shows is the screen-space sky drawn from the sample picture.
      {"Part_ScreenSpaceEffect", {"1", {{"the screen-space sky", {"c/temp/sample1.jpg"}, "1", kHeadset}}}},
      // With the pointer at rest the desktop camera stands at the origin looking straight up (its view
      // has no orientation): the desktop does not show the sea plane; the headset shows both.
      {"Part_Sea",
       {"1",
        {{"the sea plane", {"c/temp/seaplane.objb"}, "1", kHeadset},
         {"the statue", {"c/temp/agalma2.objb"}, "1", kHeadset}}}},
      {"Part_Start",
       {"1",
        {{"the heart", {"c/temp/foryourlove.objb"}, "1", kHeadset},
         {"the logo plane", {"c/temp/oxuplane.objb"}, "1", kHeadset}}}},
      // The statue source it prepares is never drawn.
      {"Part_ParticleShadowHug", {"1", {{"the winged figure's particles", {"c/temp/Flying1.objb"}, "4", kHeadset}}}},
      // The pedestal's ring, 2.2 above the walker, lies outside the desktop's view (no camera of its own).
      {"Part_AvatarWalk",
       {"1",
        {{"the walking figure", {"meshes/human4.obj"}, "4", kDesktop},
         {"the pedestal's ring", {"meshes/multi.obj"}, "4", kHeadset}}}},
      {"Part_GeometryShadowObjb", {"1", {{"the statue", {"c/temp/agalma3.objb"}, "1", kDesktop}}}},
      {"Part_GeometryShadowObjbRupture", {"1", {{"the strata", {"c/temp/strat2.objb"}, "1", kDesktop}}}},
      {"Part_AvatarExporter", {"1", {{"the posed figure", {"meshes/human4.obj"}, "1", kHeadset}}}},
      {"Part_AOBaker",
       {"0.5", {}, "draws the walker frames it bakes and rewrites (c/walkers2): a tree without them has nothing to "
                   "bake; the headset subjects table finds the baked walker"}},
      {"Part_Lidar",
       {"1",
        {{"the scanned court", {"c/temp/lidar4.objb"}, "1", kDesktop},
         {"the walking figures", {"meshes/human4.obj"}, "1", kDesktop}}}},
      {"Part_Lidar2",
       {"1",
        {{"the scanned road", {"c/temp/lidar_road.objb"}, "1", kHeadset},
         {"the walking figures", {"meshes/human4.obj"}, "1", kHeadset}}}},
      {"Part_KinectEffectBetween", {"1", {{"the recorded figure", {"c/kinect_recordings/1"}, "1", kHeadset}}}},
      {"Part_KinectRecorder", {"0.25", {}, "draws the simulated sensor's depth, no file of the tree"}},
      {"Part_KinectRecorder.PlayRecording",
       {"0.25", {}, "plays a take the user names on standard input (tests/e2e/kinect_recorder_e2e_test.cpp)"}},
      {"Part_KinectRecorder.PlayRecordingRoot",
       {"0.25", {}, "plays the frames the user copies into the recordings' root (tests/e2e/kinect_recorder_e2e_test.cpp)"}},
      {"Part_IRPost", {"0.25", {}, "shows the simulated sensor's infrared picture in its image windows"}},
      {"Part_KinectTemplateMatch", {"0.25", {}, "shows its tracking pictures in its image windows, no eye picture"}},
      {"Part_FpsGraph",
       {"1", {{"the graph's lines", {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps"}, "1", kHeadset}}}},
      {"Part_Lines", {"1", {{"the contour lines", {"c/plyexports"}, "1", kHeadset}}}},
      {"Part_Lines2", {"1", {}, "draws drifting points made by its own numbers; the moon picture it loads is not drawn"}},
      {"Part_Boxes",
       {"1",
        {{"the cubes", {"meshes/cube.obj"}, "1", kHeadset},
         {"the pier", {"meshes/pier.obj"}, "1", kHeadset},
         {"the moon", {"resources/moon2.jpg"}, "4", kHeadset}}}},
      // The moon stands at z 266 and the stars on a sphere of 250 about the origin: past the camera's
      // 250 far plane on both paths.
      {"Part_W47",
       {"1", {{"the boat", {"meshes/boat.obj"}, "1", kHeadset}, {"the pier", {"meshes/pier.obj"}, "1", kHeadset}}}},
      {"Part_W47Pier", {"1", {{"the pier", {"meshes/pier.obj"}, "1", kHeadset}}}},
  };
  return entries;
}

struct SceneRun {
  std::optional<int> status;
  std::string output;
  std::map<std::string, cv::Mat> pictures;  // by capture time
};

// The scene played alone in a scratch tree of its own that lacks `leftOut` (each file with its
// quantized copy), its pictures captured at `times` on `view`.
SceneRun Play(const std::string& scene, const std::string& step, const std::set<std::string>& times, View view,
         const std::vector<std::string>& leftOut, const fs::path& folder) {
  std::vector<std::string> lacking;
  for (const std::string& file : leftOut) {
    lacking.push_back(file);
    lacking.push_back(file + "comp");
  }
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c/kinect_recordings/9", "c/walkers"},
                                       {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps"}, lacking);
  fs::create_directories(folder);
  std::string list;
  for (const std::string& t : times) list += (list.empty() ? "" : ",") + t;
  std::vector<std::string> settings = {"OXU_AUTORUN=320x180", "OXU_POINTER=500,500", "OXU_FIXED_STEP=" + step,
                                       "OXU_SCENE=" + scene, "OXU_CAPTURE=" + folder.string() + ":" + list,
                                       "SDL_AUDIODRIVER=dummy"};
  if (view == View::kHeadset) settings.push_back("OXU_VR=sim");
  const std::string outputPath = (folder / "output.txt").string();
  const fs::path bin = tree.Bin();
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    for (std::string& setting : settings) putenv(setting.data());
  });
  SceneRun run;
  if (child <= 0) return run;
  run.status = oxu::test::WaitForChild(child, std::chrono::minutes(6));
  if (!run.status) oxu::test::KillChild(child);
  run.output = oxu::test::ReadTextFile(outputPath);
  for (const std::string& t : times) {
    const fs::path picture = folder / ("frame_" + t + ".png");
    run.pictures[t] = fs::exists(picture) ? cv::imread(picture.string(), cv::IMREAD_COLOR) : cv::Mat();
  }
  return run;
}

// The sizes of the regions (8-connected) of pixels that differ between the two pictures, largest first.
std::vector<int> ChangedRegions(const cv::Mat& whole, const cv::Mat& without) {
  cv::Mat difference;
  cv::absdiff(whole, without, difference);
  std::vector<cv::Mat> channels;
  cv::split(difference, channels);
  const cv::Mat changed = cv::max(cv::max(channels[0], channels[1]), channels[2]) > kChanged;
  cv::Mat labels, stats, centres;
  const int count = cv::connectedComponentsWithStats(changed, labels, stats, centres, 8);
  std::vector<int> sizes;
  for (int k = 1; k < count; ++k) sizes.push_back(stats.at<int>(k, cv::CC_STAT_AREA));
  std::sort(sizes.rbegin(), sizes.rend());
  return sizes;
}

std::string Tail(const std::string& output) {
  return output.size() > 1500 ? output.substr(output.size() - 1500) : output;
}

bool Ended(const SceneRun& run) { return run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0; }

// One row: both runs ended, and the picture without the object's files differs from the whole
// picture in regions of the object's size. A row's failure ends only its own checks.
void CheckRow(const Row& row, const SceneRun& whole, const SceneRun& without) {
  ASSERT_TRUE(Ended(whole)) << "the whole scene's run failed\n" << Tail(whole.output);
  ASSERT_TRUE(Ended(without)) << "the run without the object's files failed\n" << Tail(without.output);
  const cv::Mat& a = whole.pictures.at(row.time);
  const cv::Mat& b = without.pictures.at(row.time);
  ASSERT_FALSE(a.empty() || b.empty()) << "a picture was not written";
  ASSERT_EQ(a.size(), b.size());
  const std::vector<int> regions = ChangedRegions(a, b);
  const int least = static_cast<int>(row.least * a.cols * a.rows);
  const int large = static_cast<int>(std::count_if(regions.begin(), regions.end(), [&](int s) { return s >= least; }));
  std::ostringstream found;
  for (size_t k = 0; k < std::min<size_t>(regions.size(), 6); ++k) found << (k ? ", " : "") << regions[k];
  EXPECT_GE(large, row.regions) << "the picture without it differs in " << large << " regions of " << least
                                << " pixels or more, " << row.regions << " wanted; the largest changed regions: "
                                << (regions.empty() ? "none" : found.str());
}

TEST(SceneObjects, EveryObjectATableSceneDrawsFromItsFilesShowsAtSomeTimeItIsDrawn) {
  const std::vector<std::string> names = oxu::test::SceneTableNames(OXU_RUNTIME_BIN, OXU_PROGRAM);
  ASSERT_GT(names.size(), 20u) << "the program's scene list was not read";
  for (const std::string& name : names) {
    const auto entry = Entries().find(name);
    if (entry == Entries().end()) {
      ADD_FAILURE() << name << ": a scene of the table with no rows here and not listed as reviewed";
      continue;
    }
    EXPECT_TRUE(entry->second.rows.empty() != (entry->second.reviewed == nullptr))
        << name << ": an entry has rows or says why it has none, not both";
  }
  for (const auto& [name, entry] : Entries())
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << ": no longer in the scene table";

  // The runs: each scene whole on each path its rows name, at all their times, and once per row
  // without the row's files, at the row's time.
  struct Job {
    std::string scene;
    View view;
    const Row* row;  // null for the whole scene
    std::set<std::string> times;
  };
  // A scene on one path with its rows: its whole run and a run without each row's files, compared
  // with each other, so they are played in one process. Where the table is split into shares that run
  // side by side (OXU_E2E_SHARD), this process plays its share of them (each costed by its runs'
  // frames and start-ups).
  std::vector<std::vector<Job>> groups;
  std::vector<double> costs;
  for (const auto& [name, entry] : Entries()) {
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    for (View view : {View::kDesktop, View::kHeadset}) {
      std::set<std::string> times;
      for (const Row& row : entry.rows)
        if (row.view == view) times.insert(row.time);
      if (times.empty()) continue;
      std::vector<Job> group = {{name, view, nullptr, times}};
      double cost = 0;
      for (const std::string& t : times) cost = std::max(cost, 20 + std::stod(t) / std::stod(entry.step));
      for (const Row& row : entry.rows)
        if (row.view == view) {
          group.push_back({name, view, &row, {row.time}});
          cost += 20 + std::stod(row.time) / std::stod(entry.step);
        }
      groups.push_back(std::move(group));
      costs.push_back(cost);
    }
  }
  std::vector<Job> jobs;
  for (size_t g : oxu::test::ShardItems(costs)) jobs.insert(jobs.end(), groups[g].begin(), groups[g].end());
  // The runs that play furthest into their scene first, so that no long one is left to run alone at
  // the end; four at a time, each runner taking the next job as soon as its last one ends.
  const auto reach = [](const Job& job) { return std::stod(*std::max_element(job.times.begin(), job.times.end(),
      [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); })); };
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return reach(a) > reach(b); });
  oxu::test::TempDir pictures;
  std::vector<SceneRun> runs(jobs.size());
  oxu::test::RunSideBySide(jobs.size(), oxu::test::RunsAtOnce(4), [&](size_t i) {
    const Job& job = jobs[i];
    runs[i] = Play(job.scene, Entries().at(job.scene).step, job.times, job.view,
                   job.row ? job.row->files : std::vector<std::string>(), pictures.Path() / std::to_string(i));
  });

  std::map<std::pair<std::string, View>, const SceneRun*> wholeRuns;
  for (size_t i = 0; i < jobs.size(); ++i)
    if (!jobs[i].row) wholeRuns[{jobs[i].scene, jobs[i].view}] = &runs[i];
  for (size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    if (!job.row) continue;
    const Row& row = *job.row;
    SCOPED_TRACE(job.scene + ": " + row.object + " at " + row.time + " s on " + NameOf(job.view));
    CheckRow(row, *wholeRuns.at({job.scene, job.view}), runs[i]);
  }
}

}  // namespace
