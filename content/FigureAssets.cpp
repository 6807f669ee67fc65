/*
 * Generates a walking or running figure as text: skeleton motions in BVH form, the body and its
 * pedestal as OBJ meshes, and their materials. The bone table drives the motions: WriteJoint()
 * prints it as a hierarchy, PoseAt() computes the joint angles at one phase of the stride, and
 * MotionText() prints one line of them for each frame. For the body, PartShape() models each part
 * in centimetres around its joint, PlaceForDraw() undoes the transform that the draw will apply,
 * and ObjText() prints the result. WriteFigureAssets() pairs the finished texts with file names by
 * position, so the two lists must keep the same order.
 */
#include "content/FigureAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "animation/BodyLayout.h"
#include "content/MeshBuilder.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One joint of the skeleton, in pre-order; offsets in centimetres from the parent joint.
struct Bone {
    // PoseAt() finds bones by this text. A name that matches no bone there changes nothing, and
    // the bone keeps zero angles.
    const char* name;
    // Index into the table, or -1 for the root. The table must stay in depth-first order with
    // children after their parent, because motion lines follow table order while the hierarchy is
    // printed by recursion.
    int parent;
    V3 offset;
    // Marks a bone without children, whose own length is given by the end offset because no child
    // joint shows it.
    bool endSite;
    V3 end;  // the End Site's offset
};

// The skeleton at rest, from the hip; the feet reach 95 cm below it.
const Bone kBones[] = {
    {"hip", -1, {0, 0, 0}, false, {}},
    {"abdomen", 0, {0, 6, 0}, false, {}},
    {"chest", 1, {0, 18, 0}, false, {}},
    {"neck", 2, {0, 22, 0}, false, {}},
    {"head", 3, {0, 8, 0}, true, {0, 20, 0}},
    {"lCollar", 2, {3, 19, 0}, false, {}},
    {"lShldr", 5, {14, 0, 0}, false, {}},
    {"lForeArm", 6, {0, -28, 0}, false, {}},
    {"lHand", 7, {0, -25, 0}, true, {0, -18, 0}},
    {"rCollar", 2, {-3, 19, 0}, false, {}},
    {"rShldr", 9, {-14, 0, 0}, false, {}},
    {"rForeArm", 10, {0, -28, 0}, false, {}},
    {"rHand", 11, {0, -25, 0}, true, {0, -18, 0}},
    {"lThigh", 0, {9, -4, 0}, false, {}},
    {"lShin", 13, {0, -42, 0}, false, {}},
    {"lFoot", 14, {0, -42, 0}, true, {0, -7, 14}},
    {"rThigh", 0, {-9, -4, 0}, false, {}},
    {"rShin", 16, {0, -42, 0}, false, {}},
    {"rFoot", 17, {0, -42, 0}, true, {0, -7, 14}},
};
// Also sizes the angle array of a pose. With 19 bones the hierarchy declares 6 + 18 x 3 = 60
// channels, and each motion line carries 3 + 19 x 3 = 60 numbers to match.
constexpr int kBoneCount = static_cast<int>(std::size(kBones));

// Four decimals. Values that would round to zero are replaced by a plain 0.0, so -0.00003 prints
// as "0.0000" and not "-0.0000".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(value) < 5e-5 ? 0.0 : value);
    return text;
}

// Prints one bone and, through recursion, everything below it, two more spaces deep at each level.
// The root alone has position channels.
void WriteJoint(std::string& out, int bone, int depth) {
    const std::string indent(static_cast<size_t>(2 * depth), ' ');
    const Bone& b = kBones[bone];
    out += indent + (bone == 0 ? "ROOT " : "JOINT ") + b.name + "\n" + indent + "{\n";
    out += indent + "  OFFSET " + Number(b.offset.x) + " " + Number(b.offset.y) + " " + Number(b.offset.z) + "\n";
    // Rotations are declared in the order Z, X, Y. MotionText() prints the three stored components
    // in that same order, so changing one side means changing the other.
    out += indent + (bone == 0 ? "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                               : "  CHANNELS 3 Zrotation Xrotation Yrotation\n");
    // Children are taken in table order, which makes the printed order equal to the table's as
    // long as the table is depth-first.
    for (int child = 0; child < kBoneCount; ++child)
        if (kBones[child].parent == bone) WriteJoint(out, child, depth + 1);
    if (b.endSite) {
        out += indent + "  End Site\n" + indent + "  {\n" + indent + "    OFFSET " + Number(b.end.x) + " " +
               Number(b.end.y) + " " + Number(b.end.z) + "\n" + indent + "  }\n";
    }
    out += indent + "}\n";
}

// Rotation angles (z, x, y) in degrees of every bone, and the hip position, at stride phase p.
struct Pose {
    // In centimetres, the figure walking on the spot: x sways, y bobs and z stays 0.
    V3 hipPosition;
    V3 angles[kBoneCount];  // x: Zrotation, y: Xrotation, z: Yrotation
};

// Every term depends on p through sines and cosines of p or 2p, so the pose repeats after one full
// turn and strides join up. The twist factors cancel up the spine, 1 - 0.4 - 0.6 = 0, which keeps
// the chest facing ahead while the hips turn. The lean factors add up to 1.2 at the chest and fall
// to 0.2 at the head, so a lean of 12 gives 14.4 and 2.4 degrees.
Pose PoseAt(const Gait& g, double p) {
    Pose pose{};
    const double s = std::sin(p), c2 = std::cos(2 * p);
    // Takes the angles as z, x, y, the order of the channels. The names are compared as text,
    // since two equal literals need not share an address.
    auto set = [&](const char* name, double z, double x, double y) {
        for (int i = 0; i < kBoneCount; ++i)
            if (std::string_view(kBones[i].name) == name) pose.angles[i] = {float(z), float(x), float(y)};
    };
    // The height uses the doubled phase because each of the two steps in a stride bobs once. With
    // a height of 102.8 and a bob of 4, the hip is at 98.8 for p = 0 and at 106.8 for a quarter
    // turn.
    pose.hipPosition = {float(g.sway * s), float(g.hipHeight - g.bob * c2), 0.0f};
    set("hip", g.tilt * s, g.lean * 0.3, g.twist * s);
    set("abdomen", -g.tilt * 0.5 * s, g.lean * 0.4, -g.twist * 0.4 * s);
    set("chest", -g.tilt * 0.3 * s, g.lean * 0.5, -g.twist * 0.6 * s);
    set("neck", 0, -g.lean * 0.5, g.twist * 0.3 * s);
    set("head", 0, -g.lean * 0.5, g.twist * 0.2 * s);
    set("lCollar", 1.5 * c2, 0, 0);
    set("rCollar", -1.5 * c2, 0, 0);
    // The left leg swings forward (negative x) while the left arm swings back, and the other way.
    for (int side = 0; side < 2; ++side) {
        // The right side runs half a stride behind the left, which flips its sine and cosine. At p
        // of a quarter turn the left sine is 1, so the left thigh is fully forward and the left
        // arm fully back, and the right side is the reverse.
        const double q = p + side * kPi, sq = std::sin(q), cq = std::cos(q);
        // Mirrors sideways angles: a positive Z rotation carries a hanging left arm outwards, and
        // the right arm needs the negative one.
        const double out = side == 0 ? 1 : -1;
        // The elbow bends between elbowBase and elbowBase + elbow, for the run 60 to 80 degrees.
        // In the knee term the cosine is cut off at zero before the power, because a negative base
        // with exponent 1.5 is not a number; the knee then rests at 4 degrees.
        const bool left = side == 0;
        set(left ? "lShldr" : "rShldr", out * g.armOut, g.arm * sq, 0);
        set(left ? "lForeArm" : "rForeArm", 0, -(g.elbowBase + g.elbow * (1 - sq) / 2), 0);
        set(left ? "lHand" : "rHand", 0, -4, 0);
        set(left ? "lThigh" : "rThigh", -out * 2, -g.thigh * sq - g.lean * 0.3, 0);
        set(left ? "lShin" : "rShin", 0, 4 + g.knee * std::pow(std::max(0.0, std::cos(q - 0.3)), 1.5), 0);
        set(left ? "lFoot" : "rFoot", 0, -g.ankle * cq * 0.5 + g.ankle * 0.3 * std::max(0.0, -sq), 0);
    }
    return pose;
}

// ---- meshes ----

struct ObjVertex {
    V3 position, normal;
};

// Indices count from 0 within the object. ObjText() shifts them to the numbering of the whole
// file.
struct ObjObject {
    std::string name, material;
    std::vector<ObjVertex> vertices;
    std::vector<int> triangles;  // three per triangle, into vertices
};

// An ellipsoid around the segment a-b (its long axis the segment, lengthened by `overlap` at each
// end) with radii r1 and r2 across it, in joint-local centimetres.
void AddSegment(ObjObject& part, V3 a, V3 b, float r1, float r2, float overlap = 1.5f) {
    const V3 axis = Normalised(b - a);
    const V3 middle = Lerp(a, b, 0.5f);
    // A negative overlap shortens the shape instead: the head spans 20 cm with -0.5, so its half
    // length is 9.5.
    const float half = Length(b - a) * 0.5f + overlap;
    // The first cross axis is x for vertical segments and y for horizontal ones.
    const V3 reference = std::fabs(axis.y) > 0.7f ? V3{1, 0, 0} : V3{0, 1, 0};
    // Taking away the part of the reference that lies along the axis leaves a direction at right
    // angles to it. For upright parts r1 is thus the half width along x and r2 the half depth
    // along z, so the chest is 15 by 10. For the feet, which point along z, r1 goes up and r2
    // sideways.
    const V3 across1 = Normalised(reference - axis * Dot(reference, axis));
    const V3 across2 = Cross(axis, across1);
    const int rings = 10, sides = 14;
    // Offset of this segment's vertices, so that a part may hold more than one segment.
    const int first = static_cast<int>(part.vertices.size());
    // Eleven rows of 14 vertices, 154 in all. In the first and last row the sine is practically 0,
    // so their vertices gather at the tips, each with its own index.
    for (int i = 0; i <= rings; ++i) {
        const float t = float(kPi) * float(i) / rings;
        for (int j = 0; j < sides; ++j) {
            const float u = 2 * float(kPi) * float(j) / sides;
            const float ca = std::cos(t), sa = std::sin(t), cu = std::cos(u), su = std::sin(u);
            const V3 p = middle + axis * (half * ca) + across1 * (r1 * sa * cu) + across2 * (r2 * sa * su);
            // The normal of an ellipsoid divides by the radii where the position multiplies by
            // them. Using the position's direction instead would shade the long, thin limbs
            // wrongly.
            const V3 n = Normalised(axis * (ca / half) + across1 * (sa * cu / r1) + across2 * (sa * su / r2), axis * ca);
            part.vertices.push_back({p, n});
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            // The last column joins back to the first through the remainder, so the seam needs no
            // doubled vertices.
            const int k00 = first + i * sides + j, k01 = first + i * sides + (j + 1) % sides;
            const int k10 = k00 + sides, k11 = k01 + sides;
            // The winding chosen here need not face outwards, since PlaceForDraw() checks each
            // triangle against its normal.
            for (int k : {k00, k10, k11, k00, k11, k01}) part.triangles.push_back(k);
        }
    }
}

// The part of each first-layout group, in its joint's frame.
ObjObject PartShape(int group) {
    // The material set here is a kind, such as skin or trousers, which FigureMaterialText() turns
    // into a colour. The group numbers are those of the draw tables and do not follow the bone
    // table. A number outside 0 to 18 gives a part with no name and no vertices.
    ObjObject part;
    part.material = "skin";
    switch (group) {
        case 18: AddSegment(part, {0, 0, 1}, {0, 20, 1}, 8.5f, 9.5f, -0.5f); part.name = "head"; part.material = "hair"; break;
        case 17: AddSegment(part, {0, -1, 0}, {0, 9, 0}, 4.5f, 4.5f); part.name = "neck"; break;
        case 16: AddSegment(part, {0, -1, 0}, {0, 22, 0}, 15, 10); part.name = "chest"; part.material = "shirt"; break;
        case 6: AddSegment(part, {0, -9, 0}, {0, 19, 0}, 14, 9.5f); part.name = "abdomen"; part.material = "shirt"; break;
        case 7: AddSegment(part, {0, -6, 0}, {0, 2, 0}, 13, 9); part.name = "pelvis"; part.material = "trousers"; break;
        case 15: AddSegment(part, {0, 0, 0}, {14, 0, 0}, 4.5f, 4.5f); part.name = "lCollar"; part.material = "shirt"; break;
        case 14: AddSegment(part, {0, 0, 0}, {-14, 0, 0}, 4.5f, 4.5f); part.name = "rCollar"; part.material = "shirt"; break;
        // Limb segments run from their joint to the next one, so the lengths repeat the bone
        // offsets: 28 for the upper arm, 25 for the forearm, 42 for thigh and shin. Change both
        // together, or the parts come away from the joints. The default overlap of 1.5 at each end
        // lets neighbours run into each other where they meet.
        case 12: AddSegment(part, {0, 0, 0}, {0, -28, 0}, 4.8f, 4.8f); part.name = "lShldr"; part.material = "shirt"; break;
        case 13: AddSegment(part, {0, 0, 0}, {0, -28, 0}, 4.8f, 4.8f); part.name = "rShldr"; part.material = "shirt"; break;
        case 11: AddSegment(part, {0, 0, 0}, {0, -25, 0}, 4, 4); part.name = "lForeArm"; break;
        case 10: AddSegment(part, {0, 0, 0}, {0, -25, 0}, 4, 4); part.name = "rForeArm"; break;
        case 9: AddSegment(part, {0, 0, 0}, {0, -18, 0}, 2.2f, 4.2f); part.name = "lHand"; break;
        case 8: AddSegment(part, {0, 0, 0}, {0, -18, 0}, 2.2f, 4.2f); part.name = "rHand"; break;
        case 5: AddSegment(part, {0, 0, 0}, {0, -42, 0}, 7, 7.5f); part.name = "lThigh"; part.material = "trousers"; break;
        case 4: AddSegment(part, {0, 0, 0}, {0, -42, 0}, 7, 7.5f); part.name = "rThigh"; part.material = "trousers"; break;
        case 2: AddSegment(part, {0, 0, 0}, {0, -42, 0}, 5, 5.5f); part.name = "lShin"; part.material = "trousers"; break;
        case 3: AddSegment(part, {0, 0, 0}, {0, -42, 0}, 5, 5.5f); part.name = "rShin"; part.material = "trousers"; break;
        case 1: AddSegment(part, {0, -4, -4}, {0, -5, 16}, 4.5f, 3, 0.5f); part.name = "lFoot"; part.material = "shoes"; break;
        case 0: AddSegment(part, {0, -4, -4}, {0, -5, 16}, 4.5f, 3, 0.5f); part.name = "rFoot"; part.material = "shoes"; break;
    }
    return part;
}

// Moves a part from its joint's frame into figure-mesh coordinates: the figure draws mesh point v
// at 44.16 x flipY(T + s v) in the joint's frame, so v = (flipY(p / 44.16) - T) / s.
void PlaceForDraw(ObjObject& part, const oxu::animation::BodyPartRow* row) {
    V3 shift{0, 0, 0};
    float scale = 1;
    if (row) {
        for (int k = 0; k < row->stepCount; ++k) {
            const oxu::animation::BodyStep& step = row->steps[k];
            // A shift is multiplied by the scales before it, as in a chain of transforms. Moving
            // by (1, 0, 0), scaling by 2 and then moving by (0, 3, 0) gives a total shift of (1,
            // 6, 0) and a scale of 2.
            if (step.kind == 'T') shift = shift + V3{step.x, step.y, step.z} * scale;
            // Only the x factor is read, so a scaling step has to be uniform, and it must not be 0
            // because the total is divided by below.
            if (step.kind == 'S') scale *= step.x;
        }
    }
    for (ObjVertex& v : part.vertices) {
        const V3 p = v.position * (1 / oxu::animation::kFirstLayoutScale);
        // For example, with a shift of (0, 0.5, 0) and a scale of 0.5, a point 44.16 below the
        // joint becomes 1 after division and flip, then (1 - 0.5) / 0.5 = 1. Drawing it gives 0.5
        // + 0.5 x 1 = 1, flipped and scaled back to -44.16.
        v.position = (V3{p.x, -p.y, p.z} - shift) * (1 / scale);
        // Shifts and uniform positive scales leave directions alone, so the normal needs only the
        // flip and keeps its length.
        v.normal = {v.normal.x, -v.normal.y, v.normal.z};
    }
    // The y flip turns the winding over; put it back so that it turns around the outward normal.
    for (size_t t = 0; t + 2 < part.triangles.size(); t += 3) {
        const V3 a = part.vertices[part.triangles[t]].position, b = part.vertices[part.triangles[t + 1]].position,
                 c = part.vertices[part.triangles[t + 2]].position;
        const V3 n = part.vertices[part.triangles[t]].normal;
        // The cross product points to the side from which the corners run anticlockwise. If that
        // is against the outward normal, swapping two corners turns the triangle round. Triangles
        // collapsed at the tips have practically no area, so their result does not matter.
        if (Dot(Cross(b - a, c - a), n) < 0) std::swap(part.triangles[t + 1], part.triangles[t + 2]);
    }
}

// The header is placed as it comes and has to end with a line break, or the library line would
// become part of its comment.
std::string ObjText(const std::vector<ObjObject>& objects, const std::string& header, const std::string& library) {
    std::string out = header + "mtllib " + library + "\n";
    // OBJ indices start at 1 and run on through the whole file, not afresh for each object. After
    // a first object of 154 vertices, the next one starts at 155.
    int base = 1;
    for (const ObjObject& object : objects) {
        out += "o " + object.name + "\nusemtl " + object.material + "\n";
        for (const ObjVertex& v : object.vertices)
            out += "v " + Number(v.position.x) + " " + Number(v.position.y) + " " + Number(v.position.z) + "\n";
        for (const ObjVertex& v : object.vertices)
            out += "vn " + Number(v.normal.x) + " " + Number(v.normal.y) + " " + Number(v.normal.z) + "\n";
        for (size_t t = 0; t + 2 < object.triangles.size(); t += 3) {
            out += "f";
            for (int k = 0; k < 3; ++k) {
                const std::string index = std::to_string(base + object.triangles[t + k]);
                // Position and normal share one index because both are written for each vertex in
                // the same order. The empty place between the slashes is the texture coordinate,
                // which these meshes lack.
                out += " " + index + "//" + index;
            }
            out += "\n";
        }
        base += static_cast<int>(object.vertices.size());
    }
    return out;
}

// The ambient colour is a fifth of the diffuse one, so a red of 0.86 gives an ambient red of
// 0.1720.
std::string MaterialText(const std::vector<std::pair<std::string, V3>>& materials) {
    std::string out = "# materials of the figure content\n";
    for (const auto& [name, colour] : materials) {
        out += "newmtl " + name + "\nNs 20\nKa " + Number(colour.x * 0.2) + " " + Number(colour.y * 0.2) + " " +
               Number(colour.z * 0.2) + "\nKd " + Number(colour.x) + " " + Number(colour.y) + " " + Number(colour.z) +
               "\nKs 0.1 0.1 0.1\nd 1\nillum 2\n\n";
    }
    return out;
}

// Binary mode keeps line breaks as single characters. The stream is tested after closing, since a
// full disk may show only when the buffer is flushed.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "oxu_content: cannot write \"%s\"\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// The plain walk is the set of defaults declared with the type. The other gaits start from it and
// list only what differs, so a changed default reaches them too.
Gait Gait::Walk() { return Gait{}; }

Gait Gait::FemaleWalk() {
    Gait g;
    g.thigh = 22;
    g.knee = 52;
    g.arm = 16;
    g.elbow = 12;
    g.armOut = 4;
    g.sway = 2.4;
    g.tilt = 5;
    g.twist = 8;
    g.bob = 1.2;
    return g;
}

Gait Gait::Run() {
    Gait g;
    // This is ten times the number of frames in a stride, which allows fractions of a frame: 140
    // means 14 frames, and at 0.05 s a frame a stride lasts 0.7 s.
    g.period10 = 140;
    g.strides = 5;
    g.frameTime = 0.05;
    g.thigh = 42;
    g.knee = 105;
    g.ankle = 20;
    g.arm = 38;
    g.elbow = 20;
    g.elbowBase = 60;
    g.armOut = 10;
    g.bob = 4;
    g.sway = 1;
    g.twist = 10;
    g.tilt = 2;
    g.lean = 12;
    // The lowest sole of the stride (the stance leg, bent and leaning, reaches 102.7 below the hip)
    // touches the ground at y 0.
    g.hipHeight = 102.8;
    return g;
}

std::string MotionText(const Gait& gait) {
    std::string out = "HIERARCHY\n";
    WriteJoint(out, 0, 0);
    const int frames = gait.MotionFrames();
    out += "MOTION\nFrames: " + std::to_string(frames) + "\n";
    char frameTime[32];
    std::snprintf(frameTime, sizeof frameTime, "%.7f", gait.frameTime);
    out += std::string("Frame Time: ") + frameTime + "\n";
    for (int f = 0; f < frames; ++f) {
        // Multiplying by 10.0 keeps the division in floating point, so with a period of 140, frame
        // 7 is exactly half a turn. The period must not be 0.
        const double phase = 2 * kPi * f * 10.0 / gait.period10;
        const Pose pose = PoseAt(gait, phase);
        std::string line = Number(pose.hipPosition.x) + " " + Number(pose.hipPosition.y) + " " + Number(pose.hipPosition.z);
        // Bones follow in table order, and the root's angles come right after its position, as its
        // six channels demand.
        for (int b = 0; b < kBoneCount; ++b)
            line += " " + Number(pose.angles[b].x) + " " + Number(pose.angles[b].y) + " " + Number(pose.angles[b].z);
        out += line + "\n";
    }
    return out;
}

// Both layouts hold the same 19 parts and differ in the transform table that is undone and in the
// order of the objects.
std::string FigureMeshText(FigureLayout layout) {
    const bool shaded = layout == FigureLayout::Shaded;
    std::vector<ObjObject> objects;
    for (int group = 0; group < 19; ++group) {
        ObjObject part = PartShape(group);
        // One material per object, so that a part's object number and its material number agree.
        part.material = part.name;
        // A group without a row stays null, and its part is then only flipped and scaled down. If
        // several rows name the group, the last one is used.
        const oxu::animation::BodyPartRow* row = nullptr;
        for (const auto& candidate : shaded ? oxu::animation::kFirstLayoutShaded : oxu::animation::kFirstLayoutFixed)
            if (candidate.group == group) row = &candidate;
        PlaceForDraw(part, row);
        objects.push_back(std::move(part));
    }
    // Object 0 is then the head, group 18, and object 18 the right foot, group 0. The reversal
    // follows placing, so each part keeps the transform of its own group.
    if (shaded) std::reverse(objects.begin(), objects.end());
    const std::string header = shaded ? "# figure parts for the shaded draw, object j posed as group 18 - j\n"
                                      : "# figure parts for the fixed-function draw, object k is group k\n";
    return ObjText(objects, header, "human.mtl");
}

// Gives every part a material under its own name, as the meshes refer to it, with the colour of
// its kind: "lThigh" gets the colour of trousers. A kind that is not in this list would leave its
// part without a material.
std::string FigureMaterialText() {
    const std::pair<const char*, V3> kinds[] = {{"skin", {0.86f, 0.68f, 0.56f}}, {"hair", {0.25f, 0.17f, 0.1f}},
                                                {"shirt", {0.2f, 0.35f, 0.6f}},  {"trousers", {0.22f, 0.22f, 0.25f}},
                                                {"shoes", {0.12f, 0.1f, 0.08f}}};
    std::vector<std::pair<std::string, V3>> materials;
    for (int group = 0; group < 19; ++group) {
        const ObjObject part = PartShape(group);  // its material is the kind of cloth or skin
        for (const auto& [kind, colour] : kinds)
            if (part.material == kind) materials.push_back({part.name, colour});
    }
    return MaterialText(materials);
}

std::string PedestalMeshText() {
    // The plinth, drawn at a tenth of its size: a cylinder from y = -40 to its top at y = -19 (the
    // feet at 0.02 x -95), each side and cap with its own vertices so that its edges stay sharp.
    ObjObject plinth{"plinth", "stone", {}, {}};
    const int around = 48;
    const float radius = 16, bottom = -40, top = -19;
    for (int i = 0; i < around; ++i) {
        const float a = 2 * float(kPi) * float(i) / around;
        const V3 out{std::cos(a), 0, std::sin(a)};
        // Wall vertices go in pairs, even indices at the bottom and odd ones at the top, which the
        // triangles below rely on.
        plinth.vertices.push_back({V3{radius * out.x, bottom, radius * out.z}, out});
        plinth.vertices.push_back({V3{radius * out.x, top, radius * out.z}, out});
    }
    for (int i = 0; i < around; ++i) {
        // At the last step, i = 47, the remainder leads back to vertices 0 and 1 and closes the
        // wall. The pedestal does not pass through PlaceForDraw(), so its corners have to be
        // listed in outward order right here.
        const int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * ((i + 1) % around), t1 = b1 + 1;
        for (int k : {b0, t0, t1, b0, t1, b1}) plinth.triangles.push_back(k);
    }
    for (const float y : {top, bottom}) {
        // The exact comparison holds because y is a copy of one of the two constants.
        const V3 normal{0, y == top ? 1.0f : -1.0f, 0};
        // Each cap is a centre followed by its 48 rim vertices. The wall takes 96, so the top
        // centre is 96, the bottom one 145, and the plinth has 194 vertices.
        const int centre = static_cast<int>(plinth.vertices.size());
        plinth.vertices.push_back({V3{0, y, 0}, normal});
        for (int i = 0; i < around; ++i) {
            const float a = 2 * float(kPi) * float(i) / around;
            plinth.vertices.push_back({V3{radius * std::cos(a), y, radius * std::sin(a)}, normal});
        }
        for (int i = 0; i < around; ++i) {
            const int p0 = centre + 1 + i, p1 = centre + 1 + (i + 1) % around;
            // With the angle growing from x towards z, going from p1 to p0 faces up and from p0 to
            // p1 faces down.
            const int up[3] = {centre, p1, p0}, down[3] = {centre, p0, p1};
            for (int k : y == top ? up : down) plinth.triangles.push_back(k);
        }
    }
    // The ring, drawn 2.2 above the figure's origin as it is.
    ObjObject ring{"ring", "brass", {}, {}};
    const int steps = 48, sides = 10;
    const float major = 1.1f, minor = 0.06f;
    for (int i = 0; i < steps; ++i) {
        const float a = 2 * float(kPi) * float(i) / steps;
        for (int j = 0; j < sides; ++j) {
            const float b = 2 * float(kPi) * float(j) / sides;
            const V3 centre{major * std::cos(a), 0, major * std::sin(a)};
            // Has length 1 by construction, so it serves both as the normal and, times the minor
            // radius, as the step from the tube's centre line. The ring thus reaches from 1.04 to
            // 1.16 from the axis.
            const V3 n{std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
            ring.vertices.push_back({centre + n * minor, n});
        }
    }
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < sides; ++j) {
            // Both directions wrap round, along the tube and around it, so 480 vertices close the
            // ring without a seam.
            const int k00 = i * sides + j, k01 = i * sides + (j + 1) % sides;
            const int k10 = ((i + 1) % steps) * sides + j, k11 = ((i + 1) % steps) * sides + (j + 1) % sides;
            for (int k : {k00, k01, k11, k00, k11, k10}) ring.triangles.push_back(k);
        }
    }
    // The order of the two objects is part of the format stated in the header, and the material
    // names must match those in PedestalMaterialText().
    return ObjText({plinth, ring}, "# pedestal: object 0 the plinth, object 1 the ring\n", "multi.mtl");
}

std::string PedestalMaterialText() { return MaterialText({{"stone", {0.7f, 0.68f, 0.64f}}, {"brass", {0.8f, 0.62f, 0.3f}}}); }

// The order here is the order in which WriteFigureAssets() lists its texts. A new file needs its
// entry at the same place in both.
std::vector<std::string> FigureAssetFiles(const std::string& root) {
    const std::string meshes = root + "/meshes/";
    std::vector<std::string> files;
    for (const char* name : {"avatar_walk.bvh", "avatar_female_walk.bvh", "avatar_run.bvh", "human4.obj", "human5.obj",
                             "human.mtl", "multi.obj", "multi.mtl"})
        files.push_back(meshes + name);
    return files;
}

bool WriteFigureAssets(const std::string& root) {
    std::error_code error;
    // The error is not looked at, because a folder that could not be made shows up when the first
    // file fails to open, with a message naming that file.
    std::filesystem::create_directories(root + "/meshes", error);
    const std::vector<std::string> files = FigureAssetFiles(root);
    const std::string texts[] = {MotionText(Gait::Walk()),
                                 MotionText(Gait::FemaleWalk()),
                                 MotionText(Gait::Run()),
                                 FigureMeshText(FigureLayout::FixedFunction),
                                 FigureMeshText(FigureLayout::Shaded),
                                 FigureMaterialText(),
                                 PedestalMeshText(),
                                 PedestalMaterialText()};
    bool ok = true;
    // The write stands before the "and", so the remaining files are still tried after one has
    // failed.
    for (size_t i = 0; i < files.size(); ++i) ok = WriteText(files[i], texts[i]) && ok;
    return ok;
}

}  // namespace content
