// TMaterial: one material slot of a mesh's OBJ model. Materials take no part in drawing; the OBJ
// loader keeps them as named slots and sorts the material runs by their alpha.
// Colours are (red, green, blue, alpha). A plain value; any thread.
#pragma once
#include <string>

struct TMaterial {
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float shininess = 0.0f;
  float alpha = 1.0f;  // the material runs are sorted by it, highest first
  std::string name;
  std::string unusedName;   // kept for the record layout; nothing sets or reads it
  std::string textureName;  // not empty marks the mesh as textured

  // Every slot starts as the "default" material, fixed-function lighting's default, so slots
  // made for material-library lines sort and compare like it.
  static TMaterial Default() {
    TMaterial m;
    m.name = "default";
    return m;
  }
};
