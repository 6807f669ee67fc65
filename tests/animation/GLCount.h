// Counts the primitives a piece of drawing sends down the pipeline (GL_PRIMITIVES_GENERATED).
#pragma once
#include <GL/glew.h>

namespace oxu::test {

template <typename Draw>
GLuint CountPrimitives(Draw draw) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  draw();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint count = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
  glDeleteQueries(1, &query);
  return count;
}

}  // namespace oxu::test
