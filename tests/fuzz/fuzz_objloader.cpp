// OBJ text with its material file through objloader: the input is the OBJ text, then a zero byte,
// then the text every "mtllib" reads (without a zero byte, material files cannot be opened).
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "animation/TextTokens.h"
#include "animation/objloader.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view obj = input.substr(0, split);
  const bool hasMaterials = split != std::string_view::npos;
  const std::string material(hasMaterials ? input.substr(split + 1) : std::string_view());
  objloader loader("fuzz/figure.obj");
  loader.readText = [&](const std::string&, std::string& text) {
    text = material;
    return hasMaterials;
  };
  try {
    oxu::animation::ForEachToken(obj, [&](std::string_view token) { loader.ParseToken(token); });
  } catch (const fileMalformed&) {
    // The OBJ text is refused only for a vertex or normal value no float holds.
    if (!oxu::fuzz::HoldsARefusedNumber(obj)) std::abort();
  } catch (const fileNotFound&) {
    // A material text is refused only for a colour value no float holds.
    if (hasMaterials && !oxu::fuzz::HoldsARefusedNumber(material)) std::abort();
  }
  if (!loader.materials.empty() && loader.currentMaterial >= loader.materials.size()) std::abort();
  for (const ObjMaterial* group : loader.materials)
    if (group == nullptr) std::abort();
  loader.ComputeBounds();
  return 0;
}
