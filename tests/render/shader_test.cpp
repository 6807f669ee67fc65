/*
 * Tests the object that owns one shader program, the reader that fetches its sources and the
 * setters that fill its uniforms. A load reads both files, compiles each stage and links; a reload
 * swaps the new program in only if it builds, and otherwise keeps the old one. Console text is
 * captured and compared, often exactly, since it is how a failed build is reported. The uniform
 * tests share a fixture that links a program and makes it current first, because the setters write
 * into the current program, and they read values back by fixed location rather than through the
 * object under test.
 */
#include "render/TShader.h"

#include <sys/stat.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/Console.h"
#include "render/ComputeProgram.h"
#include "render/TShaderBank.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::StdoutCapture;
using oxu::test::TempDir;

constexpr const char* kVertex =
    "#version 430 compatibility\n"
    "void main() { gl_Position = ftransform(); }\n";
constexpr const char* kFragment =
    "#version 430 compatibility\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(1.0); }\n";
// The undeclared name makes the compile fail, and it is also the word the error test looks for in
// the driver's log.
constexpr const char* kBrokenFragment =
    "#version 430 compatibility\n"
    "void main() { gl_FragColor = undefinedThing; }\n";
constexpr const char* kBanner = "******************************** ERROR **************************\n";
// The space before the newline is part of the expected text, which is compared exactly.
constexpr const char* kDashes = "------------------------------------ \n";

class ShaderTest : public oxu::test::GLTest {
 protected:
  TempDir dir;
};

TEST_F(ShaderTest, LoadPrintsHeadersAndLogsAndLinksWithoutBinding) {
  const std::string v = dir.Write("v_plain.cpp", kVertex);
  const std::string f = dir.Write("f_plain.cpp", kFragment);
  TShader shader;
  EXPECT_FALSE(shader.Loaded);
  StdoutCapture capture;
  shader.Load(v, f);
  // The comparison covers every character, down to the colon after "Vertex loading" that "Fragment
  // loading" does not have.
  const std::string out = capture.Stop();
  // A clean compile still prints its (empty) log line and the two empty lines after it.
  EXPECT_EQ(out, "Vertex loading:" + v + "\n" + kDashes + "\n\n\n" + "Fragment loading" + f + "\n" +
                     kDashes + "\n\n\n");
  EXPECT_TRUE(shader.Loaded);
  GLint linked = GL_FALSE;
  glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
  GLuint attached[2] = {};
  GLsizei count = 0;
  glGetAttachedShaders(shader.Program, 2, &count, attached);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(attached[0], shader.FragmentShader);
  EXPECT_EQ(attached[1], shader.VertexShader);
}

TEST_F(ShaderTest, CompileErrorPrintsRedBannerThenLogThenResetsColour) {
  const std::string f = dir.Write("f_broken.cpp", kBrokenFragment);
  TShader shader;
  // With the capture acting as a terminal the output carries colour escapes; the exact text in the
  // load test above has none.
  StdoutCapture capture(/*asTerminal=*/true);
  shader.CompileFragmentFile(f);
  const std::string out = capture.Stop();
  const std::string red = oxu::ConsoleColourEscape(12);
  const std::string grey = oxu::ConsoleColourEscape(7);
  // Searching for the red escape and the banner as one string proves that nothing is printed
  // between them.
  const size_t banner = out.find(red + kBanner);
  ASSERT_NE(banner, std::string::npos) << out;
  // Searching backwards from the banner finds the nearest grey escape. Position 0 means the output
  // opens with it and that no other grey comes before the banner.
  EXPECT_EQ(out.rfind(grey, banner), 0u) << "colour set to normal before the log is fetched";
  const size_t log = out.find("undefinedThing", banner);
  ASSERT_NE(log, std::string::npos);
  const size_t reset = out.find(grey, log);
  ASSERT_NE(reset, std::string::npos);
  // After the colour is reset only two newlines may follow, so no log text is left in the normal
  // colour behind it.
  EXPECT_EQ(out.substr(reset + grey.size()), "\n\n");
}

TEST_F(ShaderTest, CleanCompileOnATerminalPrintsNoBanner) {
  const std::string v = dir.Write("v_plain.cpp", kVertex);
  TShader shader;
  StdoutCapture capture(/*asTerminal=*/true);
  shader.CompileVertexFile(v);
  const std::string out = capture.Stop();
  EXPECT_EQ(out.find("ERROR"), std::string::npos);
  EXPECT_EQ(out.find(oxu::ConsoleColourEscape(12)), std::string::npos);
}

TEST_F(ShaderTest, SourceFromMemoryCompilesSilently) {
  TShader shader;
  StdoutCapture capture;
  shader.CompileVertexSource(kVertex);
  shader.CompileFragmentSource(kFragment);
  shader.Link();
  // Without a file there is no path header, and neither compiling nor linking prints anything when
  // it succeeds.
  EXPECT_EQ(capture.Stop(), "");
  GLint linked = GL_FALSE;
  glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
}

TEST_F(ShaderTest, LoadFragmentAndLinkSingleMakeTheProgramCurrent) {
  const std::string f = dir.Write("f_plain.cpp", kFragment);
  TShader fromFile;
  StdoutCapture capture;
  fromFile.LoadFragment(f);
  capture.Stop();
  // A fragment-only program becomes current as soon as it is linked, whereas Load and Link leave
  // the current program alone.
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(fromFile.Program));
  GLint shaders = 0;
  glGetProgramiv(fromFile.Program, GL_ATTACHED_SHADERS, &shaders);
  EXPECT_EQ(shaders, 1);

  TShader single;
  single.CompileFragmentSource(kFragment);
  // LinkSingle builds the program from the fragment shader alone, so no vertex shader has to be
  // compiled first.
  single.LinkSingle();
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(single.Program));
  single.Unbind();
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
}

TEST_F(ShaderTest, LoadingTwiceGivesANewProgramAndDeletesTheFirst) {
  const std::string v = dir.Write("v_plain.cpp", kVertex);
  const std::string f = dir.Write("f_plain.cpp", kFragment);
  TShader shader;
  StdoutCapture capture;
  shader.Load(v, f);
  // The names are copied now because the second load overwrites the object's fields.
  const GLuint first = shader.Program;
  const GLuint firstShaders[2] = {shader.VertexShader, shader.FragmentShader};
  shader.Load(v, f);
  capture.Stop();
  // The names are sure to differ only while the first program still exists when the second is
  // created; a freed name could be handed out again.
  EXPECT_NE(shader.Program, first);
  EXPECT_TRUE(glIsProgram(shader.Program));
  // The GL puts off deleting a program that is current. Load never makes its program current, so
  // here the deletion takes effect at once.
  EXPECT_FALSE(glIsProgram(first)) << "a reload leaves no program behind";
  for (GLuint old : firstShaders) EXPECT_FALSE(glIsShader(old));
  EXPECT_TRUE(glIsShader(shader.VertexShader));
  EXPECT_TRUE(glIsShader(shader.FragmentShader));
}

// This compiles, since a stage may lack main until it is linked, so the failure appears only at
// the link step.
constexpr const char* kFragmentWithoutMain =
    "#version 430 compatibility\n"
    "vec4 shade() { return vec4(1.0); }\n";

// A reload whose new sources do not build: the program loaded before stays in use, the new objects go,
// and one line names the file.
struct ReloadCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* label;
  const char* vertex;    // nullptr: the file is missing
  const char* fragment;
  // Only the first letter counts: 'v' means the vertex file, 'f' the fragment file, and any other
  // letter both.
  const char* failing;   // file named in the line
  const char* what;
};

class ShaderReloadTest : public oxu::test::GLTest, public ::testing::WithParamInterface<ReloadCase> {
 protected:
  TempDir dir;
};

TEST_P(ShaderReloadTest, FailedReloadKeepsTheWorkingProgram) {
  const ReloadCase& c = GetParam();
  TShader shader;
  StdoutCapture capture;
  // The good pair gives the object a program to fall back on. The new sources get other file
  // names, so the expected line can only refer to the reload.
  shader.Load(dir.Write("v_good.cpp", kVertex), dir.Write("f_good.cpp", kFragment));
  const GLuint program = shader.Program, vertex = shader.VertexShader, fragment = shader.FragmentShader;
  // Write creates the file and returns its path, while File returns just the path, so a null
  // source leaves the file missing.
  const std::string v = c.vertex ? dir.Write("v_new.cpp", c.vertex) : dir.File("v_new.cpp");
  const std::string f = c.fragment ? dir.Write("f_new.cpp", c.fragment) : dir.File("f_new.cpp");
  capture.Stop();
  // A second capture keeps the first load's headers out of the text that is searched.
  StdoutCapture reload;
  shader.Load(v, f);
  const std::string out = reload.Stop();

  EXPECT_EQ(shader.Program, program);
  EXPECT_EQ(shader.VertexShader, vertex);
  EXPECT_EQ(shader.FragmentShader, fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  // For "both" the first letter is 'b', so the expected line names the two files as "v_new path,
  // f_new path": a link failure belongs to neither file alone.
  const std::string file = c.failing[0] == 'v' ? v : (c.failing[0] == 'f' ? f : v + ", " + f);
  const std::string line = "Shader: " + file + ": " + c.what + "; the program loaded before stays in use\n";
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // The failed build's two shaders and program, named after the kept program, are deleted.
  for (GLuint name = program + 1; name <= program + 3; ++name) {
    // Shaders and programs share one set of names in GL, so each name is tried as both. If the
    // kept program is 3, names 4, 5 and 6 are checked.
    EXPECT_FALSE(glIsShader(name)) << name;
    EXPECT_FALSE(glIsProgram(name)) << name;
  }
  EXPECT_NO_GL_ERROR();
}

// The three cases fail at different steps: compiling, reading the file and linking.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShaderReloadTest,
    ::testing::Values(ReloadCase{"BrokenFragment", kVertex, kBrokenFragment, "f", "does not compile"},
                      ReloadCase{"MissingVertex", nullptr, kFragment, "v", "cannot be opened (No such file or directory)"},
                      ReloadCase{"NoMain", kVertex, kFragmentWithoutMain, "both", "does not link"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ShaderTest, BrokenFirstLoadIsUsedUntilAWorkingReloadReplacesIt) {
  const std::string v = dir.Write("v_plain.cpp", kVertex);
  TShader shader;
  StdoutCapture capture;
  shader.Load(v, dir.Write("f_broken.cpp", kBrokenFragment));
  // This program never linked, but the object keeps it because it had no earlier one. The next
  // load must replace it rather than treat it as a working program to fall back on.
  const GLuint broken = shader.Program;
  EXPECT_NE(broken, 0u) << "nothing to fall back on: the first build is kept as linked";
  shader.Load(v, dir.Write("f_plain.cpp", kFragment));
  capture.Stop();
  EXPECT_NE(shader.Program, broken);
  EXPECT_FALSE(glIsProgram(broken));
  GLint linked = GL_FALSE;
  glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
}

TEST_F(ShaderTest, FragmentReloadReplacesTheProgramAndStaysCurrent) {
  const std::string f = dir.Write("f_plain.cpp", kFragment);
  TShader shader;
  StdoutCapture capture;
  shader.LoadFragment(f);
  const GLuint first = shader.Program;
  // The first program is current during this reload, so the new one has to be made current in its
  // place as well as stored in the object.
  shader.LoadFragment(f);
  const GLuint second = shader.Program;
  shader.LoadFragment(dir.Write("f_broken.cpp", kBrokenFragment));
  capture.Stop();
  EXPECT_NE(second, first);
  EXPECT_EQ(shader.Program, second);
  // The failed third load must disturb neither the object's field nor the GL's current program.
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(second));
  // A current program that is deleted lives on until it is replaced. With nothing current, the two
  // checks below see whether each program was really deleted.
  shader.Unbind();
  EXPECT_FALSE(glIsProgram(first));
  EXPECT_TRUE(glIsProgram(second));
}

// The reader's view of a source path: which files exist. It says nothing of a file that gives no
// text: the builder that asked for it names it, once (MissingSourceIsNamedOnce...).
struct ReaderCase {
  const char* label;
  bool source;
  bool companion;
  // Matches source in each row below: a companion alone gives no text, and one beside the source
  // does not replace it.
  bool expectText;
};

class ShaderReaderTest : public ::testing::TestWithParam<ReaderCase> {
 protected:
  TempDir dir;
};

TEST_P(ShaderReaderTest, ProbesTheCompanionButReadsOnlyTheSource) {
  const ReaderCase& c = GetParam();
  if (c.source) dir.Write("v_x.cpp", "source text");
  // The companion's path is the source's path with ".cpp" replaced by ".sbn".
  if (c.companion) dir.Write("v_x.sbn", "companion text");
  StdoutCapture capture;
  const auto text = ReadShaderSource(dir.File("v_x.cpp"));
  EXPECT_EQ(capture.Stop(), "");
  // A fatal check, so the test ends here if text is missing or present against expectation.
  ASSERT_EQ(text.has_value(), c.expectText);
  if (text) {
    EXPECT_EQ(*text, "source text");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShaderReaderTest,
    ::testing::Values(ReaderCase{"Both", true, true, true}, ReaderCase{"SourceOnly", true, false, true},
                      ReaderCase{"CompanionOnly", false, true, false}, ReaderCase{"Neither", false, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ShaderReader, ReadsBytesVerbatimWithoutNewlineTranslation) {
  TempDir dir;
  // The explicit length keeps the zero byte in the middle from ending the string. The visible text
  // is 10 + 9 = 19 bytes, and the twentieth is the literal's own closing zero, so the file also
  // ends in a zero byte.
  const std::string bytes("line one\r\nline\0two\n", 20);
  const auto text = ReadShaderSource(dir.Write("f_bytes.cpp", bytes));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, bytes);
  // The text has to be usable as a C string too, with a terminator after its last byte.
  EXPECT_EQ(text->c_str()[text->size()], '\0');
}

TEST(ShaderReader, OnlyTheFirstCppIsReplacedInTheCompanion) {
  TempDir dir;
  // The companion of "a.cpp.d/v.cpp" is "a.sbn.d/v.cpp", not "a.sbn.d/v.sbn".
  std::filesystem::create_directory(dir.Path() / "a.sbn.d");
  // Only the companion exists. The reader may find it, but the source itself is missing, so the
  // result is still empty.
  dir.Write("a.sbn.d/v.cpp", "x");
  StdoutCapture capture;
  EXPECT_FALSE(ReadShaderSource(dir.File("a.cpp.d/v.cpp")));
  EXPECT_EQ(capture.Stop(), "");
}

TEST(ShaderReader, ReadOnlySourceIsRead) {
  TempDir dir;
  const std::string path = dir.Write("v_ro.cpp", "read only");
  // A reader that also asked for write access would fail on this mode for an ordinary user.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const auto text = ReadShaderSource(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "read only");
}

TEST(ShaderReader, DirectoryNamedLikeASourceIsNotRead) {
  TempDir dir;
  // On POSIX systems a directory can be opened for reading even though reading from it fails, so a
  // successful open is not enough to call it a source file.
  std::filesystem::create_directory(dir.Path() / "v_dir.cpp");
  StdoutCapture capture;
  EXPECT_FALSE(ReadShaderSource(dir.File("v_dir.cpp")));
  EXPECT_EQ(capture.Stop(), "");
}

TEST(ShaderReader, PlainReaderHasNoCompanionProbe) {
  TempDir dir;
  dir.Write("f_x.sbn", "companion");
  StdoutCapture capture;
  EXPECT_FALSE(ReadTextFile(dir.File("f_x.cpp")));
  EXPECT_EQ(capture.Stop(), "");
  // With value_or a failed read shows as a plain mismatch, rather than as an access to an empty
  // optional.
  EXPECT_EQ(ReadTextFile(dir.Write("f_y.cpp", "plain")).value_or(""), "plain");
}

// Moves on by one character after each match, so overlapping matches count as well: "aa" is found
// twice in "aaa", at 0 and at 1.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A source file that does not exist, with or without its companion: the shader still compiles
// (empty) and the program links as before, and the console names the file once, with what follows
// from it, for every builder of programs from files.
TEST_F(ShaderTest, MissingSourceIsNamedOnceAndStillCompilesAnEmptyShader) {
  const std::string vertex = dir.Write("v_here.cpp", kVertex), fragment = dir.Write("f_here.cpp", kFragment);
  const std::string v = dir.File("v_missing.cpp"), f = dir.File("f_missing.cpp"), c = dir.File("c_missing.cpp");
  const std::string folder = dir.File("f_folder.cpp");
  // A folder takes the source's name here, so the path exists but holds no text, and the message
  // has to give a different reason.
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // The part of the message shared by all missing files. It ends in "; " because each builder adds
  // its own consequence after it.
  const std::string none = ": cannot be opened (No such file or directory); ";
  struct Case {
    const char* label;
    // Runs twice, first without and then with the companion files, and has to print the same both
    // times.
    std::function<void()> build;
    std::vector<std::string> lines;  // each exactly once
    std::vector<std::string> unnamed;  // files the output names in no "Shader:" line
  };
  // Both objects outlive the cases, whose lambdas capture them by reference, and the shader is
  // examined again at the end.
  TShader shader;
  TShaderBank bank;
  // The first case assigns a new TShader before loading, so its second run is a first load again
  // and not a reload, which may report differently. The other shader cases get the same effect
  // from a local object.
  const Case cases[] = {
      {"both stages", [&] { shader = TShader(); shader.Load(v, f); },
       {"Shader: " + v + none + "the program is built without it and draws nothing\n",
        "Shader: " + f + none + "the program is built without it and draws nothing\n"}, {}},
      {"the vertex stage", [&] { TShader s; s.Load(v, fragment); },
       {"Shader: " + v + none + "the program is built without it and draws nothing\n"}, {fragment}},
      {"the fragment stage", [&] { TShader s; s.Load(vertex, f); },
       {"Shader: " + f + none + "the program is built without it and draws nothing\n"}, {vertex}},
      {"a folder in the source's place", [&] { TShader s; s.Load(vertex, folder); },
       {"Shader: " + folder + ": is a folder, not a source file; the program is built without it and draws nothing\n"},
       {vertex}},
      {"a fragment-only program", [&] { TShader s; s.LoadFragment(f); },
       {"Shader: " + f + none + "the program is built without it and draws nothing\n"}, {}},
      {"a stage alone", [&] { TShader s; s.CompileVertexFile(v); },
       {"Shader: " + v + none + "the vertex shader is compiled without source\n"}, {}},
      {"a compute program", [&] { oxu::BuildComputeProgram(c, ReadTextFile(c)); },
       {"Shader: " + c + none + "the compute program is built without it and moves nothing\n"}, {}},
      {"a shader bank slot", [&] { bank.CompileFragmentFile(f, 3); },
       {"Shader: " + f + none + "the slot's shader is compiled without source\n"}, {}},
  };
  const auto output = [](const Case& k) {
    StdoutCapture capture;
    k.build();
    // Making the unlinked fragment-only program current is an error the GL records; it is expected.
    while (glGetError() != GL_NO_ERROR) {
    }
    return capture.Stop();
  };
  std::vector<std::string> outputs;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // The output is stored as well as checked, because the second round compares against it.
    const std::string out = outputs.emplace_back(output(k));
    for (const std::string& line : k.lines) EXPECT_EQ(Occurrences(out, line), 1u) << out;
    // Counting every "Shader: " catches a message that the expected lines do not list, such as a
    // second report of the same file in other words.
    EXPECT_EQ(Occurrences(out, "Shader: "), k.lines.size()) << out;
    for (const std::string& file : k.unnamed) EXPECT_EQ(Occurrences(out, "Shader: " + file), 0u) << out;
  }
  // A companion beside a missing source (which makes the reader try the source) changes nothing the
  // console says: the file is still named in that one line alone.
  for (const char* name : {"v_missing.sbn", "f_missing.sbn", "c_missing.sbn", "f_folder.sbn"}) dir.Write(name, "companion");
  // The companions exist now. The whole output is compared, so even an added blank line would
  // fail.
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(std::string(cases[k].label) + ", its companion there");
    EXPECT_EQ(output(cases[k]), outputs[k]);
  }
  // The shader still holds the first case's result: with both sources missing it counts as loaded
  // and owns real GL objects.
  EXPECT_TRUE(shader.Loaded);
  EXPECT_TRUE(glIsShader(shader.VertexShader));
  EXPECT_TRUE(glIsProgram(shader.Program));
}

// Fixed locations let the tests read values back without asking the shader object. Each uniform
// contributes to gl_Position, because the linker may drop one that has no effect and its location
// would then be lost.
constexpr const char* kUniformVertex =
    "#version 430 compatibility\n"
    "layout(location = 0) uniform float f;\n"
    "layout(location = 1) uniform int i;\n"
    "layout(location = 2) uniform vec3 v3;\n"
    "layout(location = 3) uniform ivec3 i3;\n"
    "layout(location = 4) uniform vec4 v4;\n"
    "layout(location = 5) uniform ivec4 i4;\n"
    "layout(location = 6) uniform mat4 m;\n"
    "layout(location = 10) uniform sampler2D tex;\n"
    "void main() {\n"
    "  gl_Position = m * gl_Vertex * f * float(i + i3.x + i4.x) + vec4(v3, 0.0) + v4\n"
    "                + texture(tex, vec2(0.0));\n"
    "}\n";

// A program whose uniforms sit at the locations of another program's, shuffled.
constexpr const char* kShuffledVertex =
    "#version 430 compatibility\n"
    "layout(location = 0) uniform float other;\n"
    "layout(location = 7) uniform float f;\n"
    "void main() { gl_Position = gl_Vertex * f * other; }\n";

class ShaderUniformTest : public oxu::test::GLTest {
 protected:
  // The base SetUp runs first because compiling needs its GL context. The link check is fatal, so
  // a test body never runs on a broken program, and Bind comes last because the setters write into
  // the current program.
  void SetUp() override {
    GLTest::SetUp();
    shader.CompileVertexSource(kUniformVertex);
    shader.CompileFragmentSource(kFragment);
    shader.Link();
    GLint linked = GL_FALSE;
    glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    shader.Bind();
  }
  TShader shader;
};

TEST_F(ShaderUniformTest, SettersWriteTheNamedUniform) {
  // Sixteen different values reveal a transposed upload: the second element would then read back
  // as 5 instead of 2.
  const std::array<float, 16> matrix = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  shader.SetFloat("f", 2.5f);
  shader.SetInt("i", -7);
  shader.SetVec3("v3", 1.0f, 2.0f, 3.0f);
  shader.SetIVec3("i3", 4, 5, 6);
  shader.SetVec4("v4", 0.5f, 1.5f, 2.5f, 3.5f);
  // The last component is negative, so a value passed on as unsigned or cut short would not go
  // unnoticed.
  shader.SetIVec4("i4", 7, 8, 9, -10);
  shader.SetMat4("m", matrix.data());
  ASSERT_NO_GL_ERROR();
  const GLuint p = shader.Program;
  // One buffer serves all float reads and is sized for the matrix. The shorter vectors overwrite
  // only its start, so each check compares just the components it asked for.
  float f[16] = {};
  int i[4] = {};
  glGetUniformfv(p, 0, f);
  EXPECT_FLOAT_EQ(f[0], 2.5f);
  glGetUniformiv(p, 1, i);
  EXPECT_EQ(i[0], -7);
  glGetUniformfv(p, 2, f);
  EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{1, 2, 3}));
  glGetUniformiv(p, 3, i);
  EXPECT_EQ(std::vector<int>(i, i + 3), (std::vector<int>{4, 5, 6}));
  glGetUniformfv(p, 4, f);
  EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f}));
  glGetUniformiv(p, 5, i);
  EXPECT_EQ(std::vector<int>(i, i + 4), (std::vector<int>{7, 8, 9, -10}));
  glGetUniformfv(p, 6, f);
  EXPECT_EQ(std::vector<float>(f, f + 16), std::vector<float>(matrix.begin(), matrix.end()))
      << "matrix stored as given, not transposed";
}

TEST_F(ShaderUniformTest, UnknownNameChangesNothingAndRaisesNoError) {
  // A known value is set first, so that a stray write to location 0 by the next calls would
  // replace the 1.
  shader.SetFloat("f", 1.0f);
  shader.SetFloat("notThere", 9.0f);
  shader.SetVec4("alsoNotThere", 1, 2, 3, 4);
  EXPECT_NO_GL_ERROR();
  float f = 0.0f;
  glGetUniformfv(shader.Program, 0, &f);
  EXPECT_FLOAT_EQ(f, 1.0f);
}

TEST_F(ShaderUniformTest, SetterWritesIntoTheCurrentProgramAtItsOwnLocation) {
  // Here "f" sits at location 7 and "other" at 0, so a write to location 0 shows whose program the
  // location was taken from.
  const GLuint shuffled = oxu::test::BuildProgram(kShuffledVertex, kFragment);
  ASSERT_NE(shuffled, 0u);
  glUseProgram(shuffled);
  shader.SetFloat("f", 4.0f);  // "f" is location 0 in shader's program, "other" in the current one
  float other = 0.0f, f = 0.0f;
  glGetUniformfv(shuffled, 0, &other);
  glGetUniformfv(shuffled, 7, &f);
  EXPECT_FLOAT_EQ(other, 4.0f);
  EXPECT_FLOAT_EQ(f, 0.0f);
  glGetUniformfv(shader.Program, 0, &f);
  EXPECT_FLOAT_EQ(f, 0.0f) << "the object's own program is not current and keeps its value";
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(shuffled));
  // The program is released before it is deleted, since deleting a current program would only mark
  // it for later.
  glUseProgram(0);
  glDeleteProgram(shuffled);
}

TEST_F(ShaderUniformTest, UnloadedShaderSettersAreHarmless) {
  // The fixture's program is current, so a setter that used location 0 by mistake would change its
  // "f".
  TShader unloaded;
  unloaded.SetFloat("f", 3.0f);
  unloaded.SetTexture(GL_TEXTURE_2D, 1, "tex", 0);
  EXPECT_NO_GL_ERROR();
  // Starts at -1, so reading 0 proves that the query really delivered the uniform's default.
  float f = -1.0f;
  glGetUniformfv(shader.Program, 0, &f);
  EXPECT_FLOAT_EQ(f, 0.0f);
  // SetTexture can leave texture matrix mode on, so modelview is restored for whatever runs next.
  glMatrixMode(GL_MODELVIEW);
}

// With no program current (an unbuilt program's draws, such as the pose exporter's, which only
// record the parts' matrices), a setter that has no location to set raises no error: every setter of
// an object with no program, and an unknown name of a built one.
TEST_F(ShaderUniformTest, SettersWithNothingToSetRaiseNoErrorWithNoProgramCurrent) {
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  TShader unloaded;
  // With no program current a glUniform call raises GL_INVALID_OPERATION, so a setter without a
  // location has to return before making one.
  glUseProgram(0);
  // The two objects reach that point differently: one has no program to look the name up in, the
  // other has one that lacks the name.
  for (TShader* program : {&unloaded, &shader}) {
    program->SetFloat("notThere", 1.0f);
    program->SetInt("notThere", 1);
    program->SetVec3("notThere", 1, 2, 3);
    program->SetIVec3("notThere", 1, 2, 3);
    program->SetVec4("notThere", 1, 2, 3, 4);
    program->SetIVec4("notThere", 1, 2, 3, 4);
    program->SetMat4("notThere", matrix);
    program->SetTexture(GL_TEXTURE_2D, 1, "notThere", 0);
    EXPECT_NO_GL_ERROR();
  }
  unloaded.SetMat4("Local", matrix);
  EXPECT_NO_GL_ERROR();
  glMatrixMode(GL_MODELVIEW);
}

// The binding query answers for the active unit only, so the unit is switched for the read and
// then put back, which keeps the caller's later checks valid.
GLint TextureOnUnit(int unit) {
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0 + unit);
  const GLint bound = GetInteger(GL_TEXTURE_BINDING_2D);
  glActiveTexture(active);
  return bound;
}

// Units below and above the eight that have a texture matrix, with the sampler present or not.
class ShaderSetTextureTest : public ShaderUniformTest,
                             public ::testing::WithParamInterface<std::tuple<int, const char*>> {};

TEST_P(ShaderSetTextureTest, BindsOnTheUnitAndLeavesUnitZeroAndTextureMatrixMode) {
  const auto [unit, name] = GetParam();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  shader.SetTexture(GL_TEXTURE_2D, unit, name, texture);
  // From unit 8 up there is no texture matrix, so any matrix call made while such a unit is active
  // would show up here as an error.
  EXPECT_NO_GL_ERROR();
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_TEXTURE);
  // The texture is bound even when the sampler's name is unknown; only the uniform write is left
  // out.
  EXPECT_EQ(TextureOnUnit(unit), static_cast<GLint>(texture));
  int sampler = -1;
  glGetUniformiv(shader.Program, 10, &sampler);
  // On unit 8, "tex" makes the sampler read 8, while "missing" leaves it at its default of 0. On
  // unit 0 both give 0, so only the other units tell the two apart.
  EXPECT_EQ(sampler, std::string(name) == "tex" ? unit : 0);
  // The setter went back to unit 0, so the cleanup has to select the tested unit again before
  // unbinding.
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(1, &texture);
  glMatrixMode(GL_MODELVIEW);
}

// Six units times two names give twelve tests, among them both sides of the limit at 7 and 8.
INSTANTIATE_TEST_SUITE_P(Units, ShaderSetTextureTest,
                         ::testing::Combine(::testing::Values(0, 3, 7, 8, 16, 31),
                                            ::testing::Values("tex", "missing")),
                         [](const auto& info) {
                           // Builds names such as Unit8_tex, which stay unique because every pair
                           // of unit and name occurs once.
                           return "Unit" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param);
                         });

}  // namespace
