// The deterministic generator of every asset the show reads, under a runtime root:
//   other/video2/video%05d.jpg   the video frames the show's frame rule names
//   other/obj1.objb .. obj7.objb, other/buda3.objb   the particle-source meshes
//   other/credit1.jpg, credit2.jpg, 1.jpg, marble.jpg, other/try1.sav, other/Velmora.mp3
//   newresources/theloader.jpg, newresources/velocity.dat, newresources/voronoimap.bin,
//   newresources/try1.sav (the camera wobble again, where the other production scenes look for it)
//   resources/VoronoiMap.bin (a copy of the show's map under the map tool's name), resources/voronoimap.bin
//   and resources/velocity.dat (links to it and to the show's field, the prototype scenes' spellings)
//   and the other production scenes' groups (content/SceneContent.h)
//   c/temp/template*.bmp|png, c/QuillPNG/stream%03d_00001RGB.png   the tracking experiments' pictures
//   c/zvx/test2.jpg   the walker baker's preview source (520 x 520 marble; the baker reads it, nothing draws it)
//   c/kinect_recordings/1/D_%05d.tiff, Dv%05d.tiff   a depth recording of the simulated sensor
//   c/plyexports/ segment meshes and router collections, c/temp/1.fps .. 3.fps (RouterAssets.h)
//   meshes/pier.obj, cube.obj, wood1.jpg, wood2.jpg, resources/moon2.jpg (PierAssets.h)
// The program runs in <root>/bin, so the show's "..//other//x" is <root>/other/x.
//
// Everything comes from fixed seeds and fixed hash noise, so two runs with the same options write the
// same bytes. A stamp file records the content version and the options; a run whose stamp matches and
// whose files all exist does nothing, a run whose stamp differs regenerates everything, and otherwise
// only the assets with missing files are made again. The stamp is written last, after every file.
// Run on any thread; it starts its own worker threads.
#pragma once
#include <string>
#include <vector>

namespace content {

// Bump when any generator's output changes, so existing runtime trees are regenerated.
constexpr int kContentVersion = 13;

// The walker baker's preview source under `root`.
std::string BakerPreviewPath(const std::string& root);

struct ContentOptions {
    std::string root;
    int videoFrames = -1;  // frames 0 .. videoFrames - 1; -1 for every frame the show can name
    int videoWidth = 640;
    int videoHeight = 360;
    float meshDetail = 1.0f;  // tessellation factor of the procedural meshes
    int meshGrid = 1524;      // the particle grid side the meshes must fill at their multipliers
    double meshFill = 1.02;   // the least samples per texel the show's meshes and the crowd yield (over one, so none is left empty)
    int velocityWidth = 128, velocityHeight = 256, velocityDepth = 128;
    int voronoiSize = 1024;
    int voronoiSeeds = 350;
    int cameraRecords = 1024;
    int marbleSize = 1024;
    int contourWidth = 1600, contourHeight = 900;
    int prototypeImageSize = 256;  // side of the prototype scenes' images
    double audioSeconds = 232.0;
    // The other production scenes: the share of each particle grid their meshes fill, the walk cycle's
    // frames, the depth recording's frames and size, the side of their images (the sky cube's faces).
    double sceneFill = 1.0;
    int walkerFrames = 56;
    int depthFrames = 465;
    int depthWidth = 512, depthHeight = 424;
    int sceneImageSize = 512;
    int recordingFrames = 720;  // frames 0 .. recordingFrames - 1 of the simulated depth recording
    double routerDetail = 1.0;  // rings, router points and frame-rate log lengths of the lines group
    int threads = 0;     // 0: one per processor the process may run on
    bool force = false;  // regenerate even when up to date
    bool verbose = true;

    // The full show content under `root`.
    static ContentOptions Show(const std::string& root);
    // Tiny sizes of everything, for tests.
    static ContentOptions Tiny(const std::string& root);

    // The options as one line, recorded in the stamp.
    std::string Fingerprint() const;
};

// The fields the prototype scenes read from <root>/resources/, made from the show's in
// <root>/newresources/: the Voronoi map copied under the name the map tool writes, "VoronoiMap.bin"
// (the tool may replace it; the show's map stays), the scenes' spelling "voronoimap.bin" a link to that
// one file, and "velocity.dat" a link to the show's field. False after a line naming what failed.
bool WriteResourcesFields(const std::string& root);

class ContentGenerator {
public:
    explicit ContentGenerator(ContentOptions options);

    // Every file the generator writes, the stamp excluded.
    std::vector<std::string> OutputFiles() const;
    std::string StampPath() const;

    // True when the stamp matches these options and every output exists.
    bool IsUpToDate() const;

    // Generates what is needed. False, after error lines naming the files, when anything failed; the
    // stamp is then left as it was, so the next run tries again.
    bool Run();

private:
    struct Asset {
        std::string name;
        std::vector<std::string> files;
    };
    std::vector<Asset> Assets() const;
    bool StampMatches() const;

    ContentOptions options_;
};

}  // namespace content
