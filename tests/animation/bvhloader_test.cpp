/*
 * Checks what bvhloader makes of motion text: the joint tree, the matrices held by the joints, the
 * summary it prints and the complaints it writes. The tests hand a small HIERARCHY and MOTION text
 * to LoadMotion and inspect the tree below root, except for two that give the constructor a path
 * in a temporary directory. Index 0 of a joint's frames is the rest pose, so motion frame n sits
 * at index n and frameCount is one more than the number of motion frames. A refusal is checked
 * twice, as a fileMalformed exception and as text captured from stderr.
 */
#include "animation/bvhloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "animation/rigid.h"
#include "tests/animation/MotionFixtures.h"
#include "tests/support/TempDir.h"

using oxu::test::LoadMotion;
using oxu::test::TwoFrameMotion;

namespace {

// Compares element by element, so a failure names the index that differs. The default tolerance
// leaves room for the rounding of sines and products.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

}  // namespace

// The fixture has nine values a frame, six for hip and three for chest. Two frames therefore give
// a valueCount of 18, and together with the rest pose a frameCount of 3.
TEST(BvhLoaderTest, TwoFrameFixtureHoldsRestAndMotionFrames) {
  std::string out;
  auto motion = LoadMotion(TwoFrameMotion(), &out);
  // The ASSERT forms end the test at once, because the references below would otherwise be taken
  // through a null root or a missing child.
  ASSERT_NE(motion->root, nullptr);
  const bvhjoint& root = *motion->root;
  ASSERT_EQ(root.children.size(), 1u);
  const bvhjoint& chest = *root.children[0];
  ASSERT_EQ(chest.children.size(), 1u);
  const bvhjoint& site = *chest.children[0];

  EXPECT_EQ(root.name, "hip");
  EXPECT_EQ(chest.name, "chest");
  EXPECT_EQ(site.name, "");
  EXPECT_EQ(root.frames.size(), 3u);
  EXPECT_EQ(chest.frames.size(), 3u);
  // An End Site has no channels, so it keeps its rest frame alone while both joints gain a matrix
  // for each motion frame.
  EXPECT_EQ(site.frames.size(), 1u);
  // The flat list runs parent before child and leaves out the End Site.
  EXPECT_EQ(motion->joints, (std::vector<bvhjoint*>{motion->root, root.children[0]}));
  EXPECT_EQ(motion->frameCount, 3);
  EXPECT_EQ(motion->valueCount, 18);
  EXPECT_FLOAT_EQ(motion->frameTime, 0.04f);
  EXPECT_EQ(root.channels, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(chest.channels, (std::vector<int>{3, 4, 5}));

  // The rest frame is the offset, the motion frames carry the position channels.
  EXPECT_EQ(chest.frames[0][13], 5.0f);
  // Elements 12, 13 and 14 hold the translation, so index 13 is the y of an offset and
  // root.frames[2][14] is the z of the second motion frame.
  EXPECT_EQ(site.frames[0][13], 3.0f);
  EXPECT_EQ(root.frames[1][12], 1.0f);
  EXPECT_EQ(root.frames[2][14], 6.0f);
  // The whole output is compared, so an extra line fails too. The body part figure is 18 / (3 x 3)
  // - 1 = 1, from valueCount and frameCount.
  EXPECT_EQ(out, "File \"motion.bvh\" found.\n0\nframesNum = 3\nframetime = 0.04\n1 bodyparts\n");
}

// The 18 values make two frames of nine whatever the header claims: too many, none, a negative
// count or a word.
TEST(BvhLoaderTest, FrameCountComesFromTheDataNotTheHeader) {
  for (const char* header : {"100", "0", "-5", "many"}) {
    auto motion = LoadMotion(TwoFrameMotion(header));
    EXPECT_EQ(motion->frameCount, 3) << "Frames: " << header;
  }
}

// Rotations about different axes do not commute, so the matrices can agree only if the loader
// applies the axes in an order of its own and uses the declaration just to assign the values.
TEST(BvhLoaderTest, RotationMatricesDoNotDependOnTheDeclaredChannelOrder) {
  const std::vector<std::string> orders = {"Zrotation Xrotation Yrotation", "Xrotation Yrotation Zrotation",
                                           "Yrotation Zrotation Xrotation"};
  std::vector<Matrix4> frames;
  for (const std::string& order : orders) {
    // Each axis gets the same value whichever position it is declared at.
    std::istringstream names(order);
    // The values follow the names of this order: "Zrotation Xrotation Yrotation" gives "70 30 -50
    // " and "Xrotation Yrotation Zrotation" gives "30 -50 70 ". The three angles differ, so a
    // value given to the wrong axis would show.
    std::string values, channel;
    while (names >> channel) values += channel[0] == 'X' ? "30 " : channel[0] == 'Y' ? "-50 " : "70 ";
    const std::string text = "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 " + order +
                             " End Site { OFFSET 0 1 0 } } MOTION Frames: 1 Frame Time: 0.1 " + values;
    frames.push_back(LoadMotion(text)->root->frames[1]);
  }
  // The first order serves as the reference for the other two.
  ExpectMatrixNear(frames[1], frames[0]);
  ExpectMatrixNear(frames[2], frames[0]);
}

// A joint with a single channel at 90 degrees isolates one axis. A left-handed turn would put the
// moved axis on the negative side and fail by 2 in one component.
TEST(BvhLoaderTest, EachRotationChannelTurnsRightHandedByItsValue) {
  struct Case {
    const char* channel;
    int turnedColumn;  // the axis that goes onto another
    Vector3 expected;  // where it lands
  };
  const Case cases[] = {
      {"Zrotation", 0, {0, 1, 0}},  // x onto +y
      {"Xrotation", 1, {0, 0, 1}},  // y onto +z
      {"Yrotation", 2, {1, 0, 0}},  // z onto +x
  };
  for (const Case& c : cases) {
    const std::string text = std::string("HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 1 ") + c.channel +
                             " End Site { OFFSET 0 1 0 } } MOTION Frames: 1 Frame Time: 0.1 90";
    // The matrix is copied out, so m does not depend on how long the loaded motion lives.
    const Matrix4 m = LoadMotion(text)->root->frames[1];
    const int col = c.turnedColumn;
    // Column col is the image of that axis and starts at element 4 * col. For Xrotation, col is 1
    // and elements 4, 5 and 6 must read 0, 0, 1.
    EXPECT_NEAR(m[4 * col + 0], c.expected.x, 1e-6f) << c.channel;
    EXPECT_NEAR(m[4 * col + 1], c.expected.y, 1e-6f) << c.channel;
    EXPECT_NEAR(m[4 * col + 2], c.expected.z, 1e-6f) << c.channel;
  }
}

// The values pair up with the declared names: Yrotation 90, Xposition 1, Zrotation 90, Yposition
// 2, Xrotation 90, Zposition 3. Interleaving positions with rotations must change neither the
// order of the turns nor the position.
TEST(BvhLoaderTest, ThreeAnglesTurnByZThenXThenYAfterThePosition) {
  // Declared in another order; each rotation channel 90 degrees. Worked by hand with column vectors,
  // M = T(1, 2, 3) Rz(90) Rx(90) Ry(90): x goes by Ry onto -z, by Rx onto +y, by Rz onto -x; y stays
  // under Ry, goes onto +z by Rx and stays under Rz; z goes onto +x by Ry, stays under Rx and goes onto
  // +y by Rz.
  const std::string text =
      "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 6 Yrotation Xposition Zrotation Yposition Xrotation Zposition "
      "End Site { OFFSET 0 1 0 } } MOTION Frames: 1 Frame Time: 0.1 90 1 90 2 90 3";
  const Matrix4 m = LoadMotion(text)->root->frames[1];
  // Written in storage order, so each row here is a column of the matrix. The last row is the
  // position, which stays 1, 2, 3 because no rotation acts on it.
  const float expected[16] = {-1, 0, 0, 0,  // column 0: where x goes
                              0,  0, 1, 0,  // column 1: y
                              0,  1, 0, 0,  // column 2: z
                              1,  2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << "element " << i;
}

// The root and its child share the name LeftKnee, so the differing results come from their place
// in the tree and not from the name. The nine zeros are one frame for three joints of three
// channels.
TEST(BvhLoaderTest, NamedJointsGetTheirPartMeshesWithoutTheMirror) {
  const std::string text =
      "HIERARCHY ROOT LeftKnee { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation "
      "JOINT LeftKnee { OFFSET 0 1 0 CHANNELS 3 Zrotation Xrotation Yrotation "
      "JOINT Chest { OFFSET 0 1 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } } } } "
      "MOTION Frames: 1 Frame Time: 0.1 0 0 0 0 0 0 0 0 0";
  auto motion = LoadMotion(text);
  const bvhjoint* knee = motion->root->children[0];
  EXPECT_EQ(motion->root->part, nullptr) << "the ROOT name is never looked up";
  ASSERT_NE(knee->part, nullptr);
  // A movable starts with -1 in this element, so 1 shows that the part's mirror has been taken
  // out.
  EXPECT_EQ(knee->part->localMatrix[10], 1.0f);
  // The part counts as loaded even with no groups in it, so callers can't take the flag as proof
  // that there is geometry to draw.
  EXPECT_TRUE(knee->part->loaded);
  EXPECT_TRUE(knee->part->groups.empty());
  EXPECT_EQ(knee->part->loader->directory, "Other/obj/");
  EXPECT_EQ(knee->children[0]->part, nullptr) << "Chest has no part mesh";
  // STREQ compares the characters; the plain comparison with nullptr below covers a name that has
  // no mesh.
  EXPECT_STREQ(bvhloader::PartMeshFile("LeftKnee"), "Other/obj/leftforeleg.obj");
  EXPECT_STREQ(bvhloader::PartMeshFile("Head"), "Other/obj/head.obj");
  EXPECT_EQ(bvhloader::PartMeshFile("head"), nullptr) << "names compare case-sensitively";
}

// An unknown channel name takes no place in the list, so CHANNELS 2 still yields Xposition and
// Yposition. A word where a number belongs does take its place and reads as 0: "two" becomes
// offset y, and 3 remains offset z.
TEST(BvhLoaderTest, UnknownChannelNamesAndNonNumbersAreReadOver) {
  const std::string text =
      "HIERARCHY ROOT hip { OFFSET 1 two 3 CHANNELS 2 Wobble Xposition Yposition "
      "End Site { OFFSET 0 1 0 } } MOTION Frames: 1 Frame Time: 0.1 x 7";
  auto motion = LoadMotion(text);
  EXPECT_EQ(motion->root->offset[1], 0.0f);
  EXPECT_EQ(motion->root->offset[2], 3.0f);
  EXPECT_EQ(motion->root->channels, (std::vector<int>{0, 1}));
  // The "x" fills the Xposition slot as 0, which leaves 7 for Yposition. The result is 0 and not
  // the offset's 1, so a position channel replaces the offset rather than adding to it.
  EXPECT_EQ(motion->root->frames[1][12], 0.0f);
  EXPECT_EQ(motion->root->frames[1][13], 7.0f);
}

TEST(BvhLoaderTest, MissingFileThrowsFileNotFoundAfterItsLine) {
  oxu::test::TempDir dir;
  const std::string path = dir.File("absent.bvh");
  // Capturing starts before the constructor runs, since the line is printed on the way to the
  // exception.
  testing::internal::CaptureStdout();
  bool thrown = false;
  // The fileMalformed handler stands first, so the test would also fail if fileNotFound were made
  // a kind of fileMalformed.
  try {
    bvhloader motion(path);
  } catch (const fileMalformed&) {
    ADD_FAILURE() << "a missing file is not a malformed one";
  } catch (const fileNotFound&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File \"" + path + "\" not found (No such file or directory).\n");
}

// Goes through the path constructor, which LoadMotion's callers above don't name, and expects the
// frame count that the same text gives in memory.
TEST(BvhLoaderTest, FileOnDiskLoadsAsTheSameText) {
  oxu::test::TempDir dir;
  const std::string path = dir.Write("walk.bvh", TwoFrameMotion());
  // The loader's summary is captured just to keep it out of the test log.
  testing::internal::CaptureStdout();
  bvhloader motion(path);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(motion.frameCount, 3);
}

// Each text has one fault and must end in fileMalformed plus a single line on stderr. The fault is
// matched as a fragment, so the wording around it may change without touching the table.
TEST(BvhLoaderTest, BrokenFilesAreRejectedWithALineNamingTheFault) {
  struct Case {
    const char* what;
    std::string text;
    const char* fault;
  };
  // Three zeros fill one frame of hip's three channels, so the motion part gives no reason of its
  // own for a refusal.
  const std::string tail = " MOTION Frames: 1 Frame Time: 0.1 0 0 0";
  const Case cases[] = {
      {"offset before ROOT", "HIERARCHY OFFSET 0 0 0 ROOT hip { CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } }" + tail,
       "\"OFFSET\" before ROOT"},
      {"joint before ROOT", "JOINT a { OFFSET 0 0 0 }" + tail, "\"JOINT\" before ROOT"},
      {"site before ROOT", "End Site { OFFSET 0 0 0 }", "\"Site\" before ROOT"},
      {"frame time before ROOT", "MOTION Frames: 1 Frame Time: 0.1 1 2 3", "\"Frame Time:\" before ROOT"},
      {"no frame time", "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } } MOTION Frames: 1",
       "no \"Frame Time:\" header"},
      {"empty file", "", "no \"Frame Time:\" header"},
      {"root without children", "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation }" + tail,
       "has no joints and no End Site"},
      {"root without channels", "HIERARCHY ROOT hip { OFFSET 0 0 0 End Site { OFFSET 0 1 0 } }" + tail, "joint \"hip\" has no channels"},
      {"joint without channels",
       "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation JOINT knee { OFFSET 0 1 0 "
       "End Site { OFFSET 0 1 0 } } }" + tail,
       "joint \"knee\" has no channels"},
      {"frame time again in the motion",
       "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } }" + tail +
           " Frame Time: 0.1 4 5 6",
       "a second \"Frame Time:\" after the motion began"},
      {"joint added in the motion",
       "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } }" + tail +
           " JOINT late { OFFSET 0 1 0 End Site { OFFSET 0 1 0 } }",
       "was added after the motion began"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    bool rejected = false;
    try {
      LoadMotion(c.text);
    } catch (const fileMalformed&) {
      rejected = true;
    }
    // The capture is closed after the try block, so it ends whether or not the text was rejected.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rejected) << c.what;
    EXPECT_NE(err.find("Motion: motion.bvh: "), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find(c.fault), std::string::npos) << c.what << ": " << err;
    // Exactly one line end means that no second message follows the first, for instance from a
    // caller that reports the same fault again.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
  }
}

// A file holds one skeleton. A second ROOT, before the motion (where it would take the values of
// the first and shift every frame) or in it, refuses the file in one line naming where it stands.
TEST(BvhLoaderTest, ASecondRootIsRefusedWithOneLineNamingItsLine) {
  const std::string first =
      "HIERARCHY\nROOT hip\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      "  JOINT chest\n  {\n    OFFSET 0 5 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    End Site\n    {\n      OFFSET 0 3 0\n    }\n  }\n}\n";
  const std::string second = "ROOT pelvis\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                             "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\n";
  // Two frames of both skeletons' 15 values, which one skeleton of 6 would read as 5 frames.
  const std::string motion = "MOTION\nFrames: 2\nFrame Time: 0.04\n"
                             "1 2 3 0 0 0 10 20 30 4 5 6 0 0 0\n7 8 9 0 0 0 40 50 60 1 2 3 0 0 0\n";
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  // The last case ends right after the keyword: the refusal must not wait for a joint name or a
  // brace.
  const Case cases[] = {
      {"a second skeleton before the motion", first + second + motion, 16},
      {"a second skeleton after the motion", first + motion + second, 21},
      {"a second ROOT at the end of the file", first + motion + "ROOT", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    EXPECT_THROW(LoadMotion(c.text), fileMalformed);
    // The comparison is exact. Read by the first skeleton alone, the 30 values are three frames of
    // nine with three left over, yet no line about a cut frame may appear beside the refusal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Motion: motion.bvh: line " + std::to_string(c.line) + ": a second ROOT (the file's skeleton is ROOT \"hip\")\n");
  }
}

TEST(BvhLoaderTest, AValueNoFloatHoldsRefusesTheMotionNamingItsLine) {
  // The two-frame fixture: the chest's OFFSET on line 8, the End Site's on line 12, the frames on
  // lines 19 and 20.
  const std::string good = TwoFrameMotion();
  struct Case {
    std::string replaced;  // the fixture's text the damaged value replaces
    std::string with;      // its damaged form, where "#" stands for the value
    int line;
    const char* report;  // the report after the line, where "#" stands for the value
  };
  const Case places[] = {
      {"OFFSET 0 5 0", "OFFSET 0 # 0", 8, "OFFSET value \"#\""},
      {"OFFSET 0 3 0", "OFFSET # 3 0", 12, "OFFSET value \"#\""},
      {"1 2 3 0 0 0", "1 2 3 # 0 0", 19, "motion value \"#\""},
      {"40 50 60", "40 50 #", 20, "motion value \"#\""},
  };
  // Unlike a plain word, which reads as 0, these parse as numbers that a matrix can't use. 1e300
  // fits a double but not a float, whose largest value is about 3.4e38.
  const std::pair<const char*, const char*> values[] = {
      {"nan", "is not a number"}, {"inf", "is infinite"}, {"-inf", "is infinite"}, {"1e300", "is beyond the float range"}};
  // Takes the text by value, so the table entry keeps its "#" for the next value. The text must
  // contain one: replace throws out_of_range when find returns npos.
  auto fill = [](std::string text, const std::string& value) {
    text.replace(text.find('#'), 1, value);
    return text;
  };
  for (const Case& place : places) {
    // Four places by four values give sixteen files, with one damaged value in each.
    for (const auto& [value, reason] : values) {
      SCOPED_TRACE(fill(place.with, value));
      std::string text = good;
      // The first match is replaced. With "nan" in the first place, "OFFSET 0 5 0" becomes "OFFSET
      // 0 nan 0" and the rest of the fixture keeps its lines.
      text.replace(text.find(place.replaced), place.replaced.size(), fill(place.with, value));
      testing::internal::CaptureStderr();
      EXPECT_THROW(LoadMotion(text), fileMalformed);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "Motion: motion.bvh: line " + std::to_string(place.line) + ": " +
                                                            fill(place.report, value) + " " + reason + "\n");
    }
  }
}

TEST(BvhLoaderTest, DeepNestingIsRejectedInsteadOfExhaustingTheStack) {
  std::string text = "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation ";
  // The loop runs kMaxDepth + 1 times, one joint more than the limit even without counting the
  // root. The braces are never closed and no motion follows, so the refusal has to come while
  // descending.
  for (int i = 0; i <= bvhloader::kMaxDepth; ++i) text += "JOINT j { OFFSET 0 1 0 CHANNELS 3 Zrotation Xrotation Yrotation ";
  testing::internal::CaptureStderr();
  EXPECT_THROW(LoadMotion(text), fileMalformed);
  // The wording is checked because the missing \"Frame Time:\" header would also lead to
  // fileMalformed.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nested more than"), std::string::npos);
}

// The 25 values are two frames of nine and seven over. The root's six are complete in the third
// frame, but keeping them would leave it with more frames than the chest.
TEST(BvhLoaderTest, CutLastFrameIsDroppedFromEveryJoint) {
  // Two whole frames of nine values, then a third that stops after the root's six and one more.
  std::string text = TwoFrameMotion() + "7 8 9 0 0 0 1\n";
  testing::internal::CaptureStderr();
  auto motion = LoadMotion(text);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Motion: motion.bvh: the last frame is cut short"), std::string::npos) << err;
  EXPECT_EQ(motion->frameCount, 3);
  // Three matrices in both joints keep one frame index valid across the tree.
  for (const bvhjoint* joint : motion->joints) EXPECT_EQ(joint->frames.size(), 3u) << joint->name;
  EXPECT_EQ(motion->root->frames[2][12], 4.0f) << "the whole frames are kept";
}

TEST(BvhLoaderTest, ACutFrameLeavesTheBodyPartCount) {
  // One whole frame of nine values and seven of a second: the summary counts 9 / (3 x 2) - 1 = 0.
  const std::string text = oxu::test::ChainMotion({"chest"}, 1, [](int, int c) { return c; }) + "7 8 9 0 0 0 1\n";
  std::string out;
  testing::internal::CaptureStderr();
  auto motion = LoadMotion(text, &out);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(motion->frameCount, 2);
  // The seven values of the cut frame are taken out of the count as well. Left in, 16 / (3 x 2) -
  // 1 would print 1 body part instead of 0.
  EXPECT_EQ(motion->valueCount, 9);
  EXPECT_NE(out.find("framesNum = 2\nframetime = 0.1\n0 bodyparts\n"), std::string::npos) << out;
}

// A motion of no frame loads with the rest pose alone and one line saying so; one whose only frame is
// cut short is named for the cut alone.
TEST(BvhLoaderTest, MotionWithoutFramesKeepsTheRestPoseAndSaysSo) {
  // The text ends directly after the frame time, so the additions below start with a space or a
  // line end to keep them from running into "0.1".
  const std::string hierarchy =
      "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } } "
      "MOTION Frames: 0 Frame Time: 0.1";
  const struct {
    const char* name;
    std::string text;
    const char* line;
  } cases[] = {
      {"no frame", hierarchy, "Motion: motion.bvh: holds no motion frames; the figure keeps its rest pose\n"},
      {"no frame, a line end after the header", hierarchy + "\n",
       "Motion: motion.bvh: holds no motion frames; the figure keeps its rest pose\n"},
      {"the only frame cut short", hierarchy + " 10 20", "Motion: motion.bvh: the last frame is cut short; it is dropped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    auto motion = LoadMotion(c.text);
    // Equality with one line shows that a cut first frame isn't also reported as a motion without
    // frames.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(motion->frameCount, 1);
    EXPECT_EQ(motion->root->frames.size(), 1u);
  }
  // The counterpart: three values fill the three channels, and nothing is written to stderr.
  testing::internal::CaptureStderr();
  LoadMotion(hierarchy + " 10 20 30");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a motion of one frame";
}
