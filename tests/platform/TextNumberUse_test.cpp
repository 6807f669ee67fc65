// Every number the program reads from text goes through the one rule of platform/TextNumber.h. The
// sources of the program (every folder the build compiles into it) are searched for the library's
// own ways of reading a float from text: the C conversions, the scanf family with a float
// conversion, std::from_chars and stream extraction into a float or double. Any such read outside
// platform/TextNumber.cpp is a reader that takes "nan" and "inf" as numbers or stops at a number
// below the float range; it reads through ReadTextFloat instead, and joins the walks of the shared
// table of number texts (tests/support/TextNumberCases.h).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kProgramFolders[] = {"animation", "assets", "content", "engine", "math",
                                       "platform",  "prototypes", "render", "scenes", "tools"};

std::string WithoutComments(const std::string& line) {
  const size_t comment = line.find("//");
  return comment == std::string::npos ? line : line.substr(0, comment);
}

// Whether `name`, read into on line `at` (0-based) of `lines`, is a float or a double: the type of
// its nearest declaration at or above that line (a local, a parameter, a member above its use).
bool DeclaredFloat(const std::vector<std::string>& lines, size_t at, const std::string& name) {
  const std::regex declaration("\\b(\\w+)\\s*[&*]?\\s+" + name + "\\s*[=;,)\\[{]");
  for (size_t k = at + 1; k-- > 0;) {
    std::smatch m;
    const std::string code = WithoutComments(lines[k]);
    if (std::regex_search(code, m, declaration) && m[1] != "return") return m[1] == "float" || m[1] == "double";
  }
  return false;
}

// The float reads of one source, as "file:line: text".
std::vector<std::string> FloatReads(const fs::path& file, const std::string& shown) {
  std::ifstream in(file);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  std::vector<std::string> lines;
  {
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
  }
  static const std::regex conversion(R"(\b(?:std::)?(?:strtof|strtod|strtold|atof|stof|stod|stold)\s*\()");
  static const std::regex scanf(R"(\b(?:std::)?v?[sf]?scanf\s*\(.*%[0-9l]*[aefgAEFG])");
  static const std::regex fromChars(R"(from_chars\s*\([^,]+,[^,]+,\s*(\w+))");
  static const std::regex extraction(R"(>>\s*(\w+))");
  static const std::regex stream(R"(\b(?:std::)?(?:istream|ifstream|istringstream|stringstream|cin)\b)");
  const bool usesStreams = std::regex_search(text, stream);
  std::vector<std::string> reads;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string code = WithoutComments(lines[k]);
    std::smatch m;
    bool read = std::regex_search(code, conversion) || std::regex_search(code, scanf) ||
                code.find("chars_format") != std::string::npos;
    if (std::regex_search(code, m, fromChars) && DeclaredFloat(lines, k, m[1])) read = true;
    if (usesStreams && std::regex_search(code, m, extraction) && DeclaredFloat(lines, k, m[1])) read = true;
    if (read) reads.push_back(shown + ":" + std::to_string(k + 1) + ": " + lines[k]);
  }
  return reads;
}

TEST(TextNumberUse, NoSourceReadsAFloatFromTextButThroughTheOneRule) {
  const fs::path root = OXU_SOURCE_DIR;
  std::vector<std::string> reads;
  size_t sources = 0;
  for (const char* folder : kProgramFolders) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      const std::string shown = fs::relative(entry.path(), root).string();
      if (shown == "platform/TextNumber.cpp") continue;
      ++sources;
      for (std::string& read : FloatReads(entry.path(), shown)) reads.push_back(std::move(read));
    }
  }
  EXPECT_GT(sources, 100u) << "the program's sources are not where the test looks: " << root;
  std::string listed;
  for (const std::string& read : reads) listed += read + "\n";
  EXPECT_TRUE(reads.empty()) << "floats read from text outside platform/TextNumber:\n" << listed;
}

// The search itself finds each way of reading a float, and leaves integer reads alone.
TEST(TextNumberUse, TheSearchFindsEveryFormOfAFloatRead) {
  const fs::path dir = fs::temp_directory_path() / ("oxu_text_number_use_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* code;
    bool found;
  };
  const Case cases[] = {
      {"float v = std::strtof(p, nullptr);", true},
      {"double d = atof(token);", true},
      {"float x = std::stof(text);", true},
      {"std::sscanf(line, \"%d %f\", &a, &b);", true},
      {"std::sscanf(text, \"%d.%d\", &major, &minor);", false},
      {"float value = 0;\nstd::from_chars(p, end, value);", true},
      {"int value = 0;\nstd::from_chars(p, end, value);", false},
      {"bool Read(float& out);\nbool Read(int& out) {\n  std::from_chars(p, end, out);\n}", false},
      {"bool Read(int& out);\nbool Read(float& out) {\n  std::from_chars(p, end, out);\n}", true},
      {"std::from_chars(p, end, out, std::chars_format::general);", true},
      {"std::ifstream in(path);\nfloat x;\nin >> x;", true},
      {"std::ifstream in(path);\nlong long n;\nin >> n;", false},
      {"// strtof in a comment", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path file = dir / "reader.cpp";
    std::ofstream(file) << c.code << "\n";
    EXPECT_EQ(!FloatReads(file, "reader.cpp").empty(), c.found);
  }
  fs::remove_all(dir);
}

}  // namespace
