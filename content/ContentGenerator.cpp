/*
 * Makes the asset tree under a root directory and skips what an earlier run already finished.
 * Assets() is the table everything rests on: it pairs each asset's name with its files,
 * OutputFiles() flattens it, and Run() picks from it the assets with a missing file, or all of
 * them when the stamp differs or force is set. Run() removes the stamp before it writes anything,
 * makes the picked assets with a mix of parallel jobs and ordered steps, and writes a new stamp
 * only if nothing failed. Names from the table are the keys that Run() tests before each
 * generator, so both places must spell them alike.
 */
#include "content/ContentGenerator.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

#include <opencv2/core.hpp>

#include "content/CameraWobble.h"
#include "content/FigureAssets.h"
#include "content/PrototypeAssets.h"
#include "content/ImageAssets.h"
#include "content/Mp3Writer.h"
#include "content/TrackingPictures.h"
#include "content/SimulatedRecording.h"
#include "assets/DepthRecording.h"
#include "platform/ParallelFor.h"
#include "content/ProceduralMeshes.h"
#include "content/SceneContent.h"
#include "content/PierAssets.h"
#include "content/SeaAssets.h"
#include "content/StatueAssets.h"
#include "content/HugAssets.h"
#include "content/RouterAssets.h"
#include "content/ShowTimeline.h"
#include "content/Soundtrack.h"
#include "content/VelocityField.h"
#include "content/VideoFrames.h"
#include "tools/VoronoiMap.h"

namespace content {

namespace fs = std::filesystem;

// One error code runs through the whole sequence, and each step is taken only while it is clear,
// so the message at the end tells of the first failure. The show's voronoimap.bin must already be
// on disk, because it is copied here, while velocity.dat is only linked to.
bool WriteResourcesFields(const std::string& root) {
    const fs::path resources = fs::path(root) / "resources";
    std::error_code error;
    fs::create_directories(resources, error);
    if (!error) fs::copy_file(fs::path(root) / "newresources" / "voronoimap.bin", resources / "VoronoiMap.bin",
                              fs::copy_options::overwrite_existing, error);
    // Link targets are relative to the folder that holds the link, so they still resolve when the
    // whole root is moved: "../newresources/velocity.dat" is looked up from resources. The copy
    // and its link differ only in letter case and need a file system that tells them apart.
    for (const auto& [name, target] : {std::pair<const char*, const char*>{"voronoimap.bin", "VoronoiMap.bin"},
                                       std::pair<const char*, const char*>{"velocity.dat", "../newresources/velocity.dat"}}) {
        if (error) break;
        // Creating a link fails if the name is taken, so a link from an earlier run goes first.
        // Removal takes the link itself and not its target, and a name that does not exist is no
        // error.
        fs::remove(resources / name, error);
        if (!error) fs::create_symlink(target, resources / name, error);
    }
    if (error) {
        std::fprintf(stderr, "oxu_content: cannot make the fields in \"%s\": %s\n", resources.string().c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

ContentOptions ContentOptions::Show(const std::string& root) {
    ContentOptions options;
    options.root = root;
    return options;
}

// Leaves meshFill and force at their defaults. A mesh grid of 32 means 32 x 32 = 1024 texels to
// fill for each show mesh.
ContentOptions ContentOptions::Tiny(const std::string& root) {
    ContentOptions options;
    options.root = root;
    options.videoFrames = 3;
    options.videoWidth = 64;
    options.videoHeight = 36;
    options.meshDetail = 0.05f;
    options.meshGrid = 32;
    options.velocityWidth = 4;
    options.velocityHeight = 8;
    options.velocityDepth = 4;
    options.voronoiSize = 24;
    options.voronoiSeeds = 5;
    options.cameraRecords = 90;
    options.marbleSize = 32;
    options.contourWidth = 64;
    options.contourHeight = 36;
    options.prototypeImageSize = 16;
    options.audioSeconds = 1.5;
    options.sceneFill = 0.01;
    options.walkerFrames = 3;
    options.depthFrames = 3;
    options.depthWidth = 64;
    options.depthHeight = 53;
    options.sceneImageSize = 16;
    options.recordingFrames = 2;
    options.routerDetail = 0.05;
    options.threads = 2;
    options.verbose = false;
    return options;
}

// Root, threads, force and verbose are left out, so changing them does not make existing content
// stale. Any new option that alters output bytes has to be added here, or trees made with another
// value would pass as current.
std::string ContentOptions::Fingerprint() const {
    std::ostringstream out;
    out << "video " << videoFrames << " " << videoWidth << "x" << videoHeight << "; meshes " << meshDetail << " "
        << meshGrid << " " << meshFill << "; velocity " << velocityWidth << "x" << velocityHeight << "x" << velocityDepth
        << "; voronoi " << voronoiSize << " " << voronoiSeeds << "; camera " << cameraRecords << "; images "
        << marbleSize << " " << contourWidth << "x" << contourHeight << "; audio " << audioSeconds << "; scenes " << sceneFill
        << " " << walkerFrames << " " << depthFrames << " " << depthWidth << "x" << depthHeight << " " << sceneImageSize;
    out << "; prototype images " << prototypeImageSize;
    out << "; recording " << recordingFrames;
    out << "; routers " << routerDetail;
    return out.str();
}

namespace {

// The processors this process may run on (a taskset limits them), at least one.
int AvailableProcessors() {
    // The affinity mask counts only processors this thread may be scheduled on. The fallback may
    // report 0 when the count is unknown, hence the floor of one.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

std::string BakerPreviewPath(const std::string& root) { return root + "/c/zvx/test2.jpg"; }

// Automatic values are settled here, once, so that Assets(), Fingerprint() and Run() all see the
// same final numbers. Frames count from 0, so the number of frames is the last frame plus one.
// Zero video frames stays zero and gives a video asset without files.
ContentGenerator::ContentGenerator(ContentOptions options) : options_(std::move(options)) {
    if (options_.threads <= 0) options_.threads = AvailableProcessors();
    if (options_.videoFrames < 0) options_.videoFrames = LastVideoFrame() + 1;
}

std::string ContentGenerator::StampPath() const { return options_.root + "/other/content.stamp"; }

// An asset is the smallest unit that gets remade: one missing file brings back all files of its
// entry. Names must be unique, because Run() looks assets up by name alone.
std::vector<ContentGenerator::Asset> ContentGenerator::Assets() const {
    const std::string other = options_.root + "/other/", fresh = options_.root + "/newresources/";
    std::vector<Asset> assets;
    assets.push_back({"soundtrack", {other + "Velmora.mp3"}});
    Asset video{"video", {}};
    for (int f = 0; f < options_.videoFrames; ++f) video.files.push_back(VideoFramePath(other + "video2", f));
    assets.push_back(std::move(video));
    // Each mesh is an asset of its own, named by its file, so losing one mesh does not rebuild the
    // others.
    for (const ShowMesh& mesh : ShowMeshes()) assets.push_back({mesh.fileName, {other + mesh.fileName}});
    assets.push_back({"credits", {other + "credit1.jpg", other + "credit2.jpg"}});
    assets.push_back({"contour picture", {other + "1.jpg"}});
    assets.push_back({"marble", {other + "marble.jpg"}});
    assets.push_back({"loader image", {fresh + "theloader.jpg"}});
    assets.push_back({"camera wobble", {other + "try1.sav", fresh + "try1.sav"}});
    assets.push_back({"velocity field", {fresh + "velocity.dat"}});
    assets.push_back({"voronoi map", {fresh + "voronoimap.bin"}});
    const std::string resources = options_.root + "/resources/";
    assets.push_back({"resources fields", {resources + "VoronoiMap.bin", resources + "voronoimap.bin", resources + "velocity.dat"}});
    assets.push_back({"figures", FigureAssetFiles(options_.root)});
    // Group names are passed back to MakeSceneAssetGroup() in Run(), which is how a table entry
    // finds its generator.
    for (SceneAssetGroup& group : SceneAssetGroups(options_)) assets.push_back({group.name, std::move(group.files)});
    assets.push_back({"prototype scenes", PrototypeAssetFiles(options_.root)});
    const std::string temp = options_.root + "/c/temp/";
    assets.push_back({"tracking templates", {temp + "template.bmp", temp + "template2.bmp", temp + "template2.png"}});
    assets.push_back({"baker preview", {BakerPreviewPath(options_.root)}});
    Asset tracking{"tracking pictures", {}};
    for (int n = 1; n <= kTrackingSequenceLength; ++n) tracking.files.push_back(TrackingPicturePath(options_.root, n));
    assets.push_back(std::move(tracking));
    Asset recording{"depth recording", {}};
    // Two files for each frame, a depth one and a velocity one: 720 frames list 1440 files.
    for (int k = 0; k < options_.recordingFrames; ++k) {
        recording.files.push_back(oxu::DepthFramePath(SimulatedRecordingFolder(options_.root), k));
        recording.files.push_back(oxu::VelocityFramePath(SimulatedRecordingFolder(options_.root), k));
    }
    assets.push_back(std::move(recording));
    assets.push_back({"routers", RouterAssetFiles(options_.root)});
    assets.push_back({"pier", PierAssetFiles(options_.root)});
    assets.push_back({"sea", SeaAssetFiles(options_.root)});
    assets.push_back({"statues", StatueAssetFiles(options_.root)});
    assets.push_back({"flying figure", HugAssetFiles(options_.root)});
    return assets;
}

std::vector<std::string> ContentGenerator::OutputFiles() const {
    std::vector<std::string> files;
    for (const Asset& asset : Assets()) files.insert(files.end(), asset.files.begin(), asset.files.end());
    return files;
}

// Compares the whole text, so it must be built exactly as Run() writes it: a line with the content
// version, then the fingerprint line. A stamp that cannot be opened leaves the stream failed and
// counts as no match.
bool ContentGenerator::StampMatches() const {
    std::ifstream in(StampPath());
    std::stringstream text;
    text << in.rdbuf();
    return in && text.str() == "oxu_content " + std::to_string(kContentVersion) + "\n" + options_.Fingerprint() + "\n";
}

// Only existence is tested, not size or contents, so a file edited by hand still counts as
// present. Links are followed, so a link whose target is gone counts as missing.
bool ContentGenerator::IsUpToDate() const {
    if (!StampMatches()) return false;
    for (const std::string& file : OutputFiles())
        if (!fs::exists(file)) return false;
    return true;
}

// The stamp is compared before it is removed further down; the order matters, since afterwards
// everything would look stale. A failed generator does not stop the rest, it only clears the
// shared flag that decides the result.
bool ContentGenerator::Run() {
    const auto started = std::chrono::steady_clock::now();
    const bool regenerateAll = options_.force || !StampMatches();
    std::vector<Asset> needed;
    for (Asset& asset : Assets()) {
        bool missing = false;
        for (const std::string& file : asset.files) missing = missing || !fs::exists(file);
        if (regenerateAll || missing) needed.push_back(std::move(asset));
    }
    if (needed.empty()) {
        if (options_.verbose) std::printf("oxu_content: content in %s is up to date\n", options_.root.c_str());
        return true;
    }
    std::error_code error;
    // From here until the end the tree has no stamp. A run that is interrupted or fails therefore
    // makes the next one regenerate everything, and half-written files are not taken for finished
    // ones merely because they exist.
    fs::remove(StampPath(), error);
    // Parents are created along the way, so "/other/video2" also provides "/other" for the stamp,
    // the meshes and the stills. Folders that already exist are no error.
    for (const char* folder : {"/other/video2", "/newresources", "/c/temp", "/c/QuillPNG", "/c/kinect_recordings/1", "/c/zvx"}) {
        fs::create_directories(options_.root + folder, error);
        if (error) {
            std::fprintf(stderr, "oxu_content: cannot create \"%s%s\": %s\n", options_.root.c_str(), folder, error.message().c_str());
            return false;
        }
    }
    // A name that is not in the table simply yields false, so a misspelt key would skip its
    // generator without any message.
    auto wanted = [&](const std::string& name) {
        for (const Asset& asset : needed)
            if (asset.name == name) return true;
        return false;
    };
    // OpenCV's own worker pool would compete with ours; every image is made on one of our threads.
    cv::setNumThreads(1);
    const int threads = options_.threads;
    const std::string other = options_.root + "/other/", fresh = options_.root + "/newresources/";
    // Atomic because the workers and the encoder thread report through it at the same time. It
    // only ever goes from true to false, so the order of the reports does not matter.
    std::atomic<bool> ok{true};
    auto check = [&](bool result) {
        if (!result) ok = false;
    };

    // The soundtrack first: its synthesis uses every thread, its encoding is serial and runs on its own
    // thread while everything else is made.
    std::thread encoder;
    if (wanted("soundtrack")) {
        std::vector<float> music = SynthesiseSoundtrack(options_.audioSeconds, threads);
        // The samples are moved into the closure, which then owns them. The path prefix and the
        // check function are captured by reference, so the thread has to be joined before this
        // function returns.
        encoder = std::thread([&, music = std::move(music)] { check(WriteMp3(other + "Velmora.mp3", music, kSampleRate)); });
    }

    const std::vector<ShowMesh>& meshes = ShowMeshes();
    // Widened before multiplying, because a side of 46341 or more would overflow a 32-bit int. The
    // default side gives 1524 x 1524 = 2322576 texels.
    const int64_t texels = static_cast<int64_t>(options_.meshGrid) * options_.meshGrid;
    oxu::ParallelFor(static_cast<int>(meshes.size()), threads, [&](int i) {
        const ShowMesh& show = meshes[i];
        if (!wanted(show.fileName)) return;
        ObjbMesh mesh = show.build(options_.meshDetail);
        mesh.FrameAndFill(kShowMeshHalfSide, show.multiplier, texels, options_.meshFill);
        const std::string path = other + show.fileName;
        check(WriteObjb(path, mesh));
    });

    // Jobs in this list may run at the same time and in any order, so none may depend on a file
    // that another one writes. Steps with such a need come after the list has been run.
    std::vector<std::function<bool()>> stills;
    if (wanted("credits")) {
        stills.push_back([&] { return WriteJpeg(other + "credit1.jpg", DrawCreditPage(1)); });
        stills.push_back([&] { return WriteJpeg(other + "credit2.jpg", DrawCreditPage(2)); });
    }
    if (wanted("contour picture"))
        stills.push_back([&] { return WriteJpeg(other + "1.jpg", DrawContourPicture(options_.contourWidth, options_.contourHeight)); });
    if (wanted("marble")) stills.push_back([&] { return WriteJpeg(other + "marble.jpg", DrawMarble(options_.marbleSize)); });
    if (wanted("loader image")) stills.push_back([&] { return WriteJpeg(fresh + "theloader.jpg", DrawLoaderImage(1280, 720)); });
    if (wanted("camera wobble")) {
        stills.push_back([&] { return WriteCameraWobble(other + "try1.sav", options_.cameraRecords); });
        stills.push_back([&] { return WriteCameraWobble(fresh + "try1.sav", options_.cameraRecords); });
    }
    if (wanted("figures")) stills.push_back([&] { return WriteFigureAssets(options_.root); });
    if (wanted("prototype scenes"))
        stills.push_back([&] { return WritePrototypeAssets(options_.root, options_.prototypeImageSize); });
    if (wanted("tracking templates")) {
        const std::string temp = options_.root + "/c/temp/";
        // The folder string belongs to this block and is gone when the jobs run, so each job takes
        // a copy. Names from the function's own scope can be captured by reference.
        stills.push_back([&, temp] { return WriteImageFile(temp + "template.bmp", DrawInfraredTemplate()); });
        stills.push_back([&, temp] { return WriteImageFile(temp + "template2.bmp", DrawTrackingMarker()); });
        stills.push_back([&, temp] { return WriteImageFile(temp + "template2.png", DrawTrackingMarker()); });
    }
    // The walker baker's preview source, at the side of its bakes.
    if (wanted("baker preview")) stills.push_back([&] { return WriteJpeg(BakerPreviewPath(options_.root), DrawMarble(520)); });
    if (wanted("tracking pictures"))
        for (int n = 1; n <= kTrackingSequenceLength; ++n)
            stills.push_back([&, n] { return WriteImageFile(TrackingPicturePath(options_.root, n), DrawTrackingPicture(n)); });
    if (wanted("routers")) stills.push_back([&] { return WriteRouterAssets(options_.root, options_.routerDetail); });
    if (wanted("pier")) stills.push_back([&] { return WritePierAssets(options_.root, options_.prototypeImageSize); });
    if (wanted("sea")) stills.push_back([&] { return WriteSeaAssets(options_.root, options_.prototypeImageSize); });
    if (wanted("statues")) stills.push_back([&] { return WriteStatueAssets(options_.root, options_.prototypeImageSize); });
    if (wanted("flying figure")) stills.push_back([&] { return WriteHugAssets(options_.root); });
    oxu::ParallelFor(static_cast<int>(stills.size()), threads, [&](int i) { check(stills[i]()); });

    // This generator receives the thread count itself, so it runs on its own here rather than
    // inside one of the workers.
    if (wanted("velocity field"))
        check(WriteVelocityField(fresh + "velocity.dat", options_.velocityWidth, options_.velocityHeight, options_.velocityDepth, threads));
    if (wanted("voronoi map")) {
        VoronoiMapOptions voronoi;
        voronoi.width = voronoi.height = options_.voronoiSize;
        voronoi.seedCount = options_.voronoiSeeds;
        voronoi.threads = threads;
        voronoi.verbose = false;
        voronoi.outputPath = fresh + "voronoimap.bin";
        // The map draws its seeds from the calling thread's generator as it stands: a thread of its
        // own starts where a thread that never seeded starts, so the map is the same in every run
        // and this thread's sequence is left alone.
        std::thread([&] { check(BuildVoronoiMap(voronoi)); }).join();
    }
    // Must follow the Voronoi step, whose output it copies. If that map was not made in this run
    // it is on disk already, since a missing map would have made its own asset wanted.
    if (wanted("resources fields")) check(WriteResourcesFields(options_.root));
    if (wanted("depth recording")) check(WriteSimulatedRecording(options_.root, options_.recordingFrames, threads));
    if (wanted("video")) {
        oxu::ParallelFor(options_.videoFrames, threads, [&](int f) {
            check(WriteJpeg(VideoFramePath(other + "video2", f), RenderVideoFrame(f, options_.videoWidth, options_.videoHeight), 90));
        });
    }
    // The groups are listed afresh from the same options, so their names equal those in the table.
    for (const SceneAssetGroup& group : SceneAssetGroups(options_))
        if (wanted(group.name)) check(MakeSceneAssetGroup(options_, group.name));
    // Joined before the flag is read, so that an encoding failure counts, and on the failure path
    // as well, because destroying a thread that is still joinable ends the program.
    if (encoder.joinable()) encoder.join();

    if (!ok) {
        std::fprintf(stderr, "oxu_content: content in %s is incomplete; the next run makes it again\n", options_.root.c_str());
        return false;
    }
    // Closed before it is tested, because buffered text may fail to reach the disk only at that
    // point.
    std::ofstream stamp(StampPath(), std::ios::trunc);
    stamp << "oxu_content " << kContentVersion << "\n" << options_.Fingerprint() << "\n";
    stamp.close();
    if (!stamp) {
        std::fprintf(stderr, "oxu_content: cannot write \"%s\"\n", StampPath().c_str());
        return false;
    }
    if (options_.verbose) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("oxu_content: made %zu assets in %s in %.1f s on %d threads\n", needed.size(), options_.root.c_str(), seconds, threads);
    }
    return true;
}

}  // namespace content
