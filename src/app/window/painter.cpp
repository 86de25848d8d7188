/*
 * Draws lit 3D shapes and then flat 2D rectangles, pies and text through two OpenGL shader
 * programs, into an off-screen framebuffer that is blitted to the window or read back. init builds
 * the programs, a static vertex and index buffer per Shape, and one streamed buffer for 2D. A
 * frame runs beginFrame, setView, the light setters and drawShape on the mesh program, then
 * begin2d and the 2D calls on the flat program, then present. The draw calls select no program
 * themselves, so that order matters. Impl keeps GL names, fonts and a text-texture cache aged by a
 * frame counter.
 */
#include "app/window/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace app::window {

namespace {

// Goes through world space first because the fragment shader needs the world position for point
// lights. Normals have their own matrix, cut to 3x3 so that translation cannot shift them.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uNormalModel;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  vWorld = world.xyz;
  vNormal = mat3(uNormalModel) * aNormal;
})";

// The normal is normalised again because interpolation between vertices shortens it. A point light
// fades with the square of its remaining range: at distance 5 of range 10, fall is 0.5 and the
// factor 0.25. The 1e-4 floor avoids dividing by zero at the light itself. The arrays of 4 must
// match kMaxPointLights.
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
out vec4 frag;
void main() {
  vec3 n = normalize(vNormal);
  float d = max(dot(n, -uLightDir), 0.0);
  vec3 light = vec3(uAmbient) + uLightColor * d;
  for (int k = 0; k < uPointCount; ++k) {
    vec3 to = uPointPos[k] - vWorld;
    float dist = length(to);
    float fall = clamp(1.0 - dist / uPointRange[k], 0.0, 1.0);
    light += uPointColor[k] * fall * fall * max(dot(n, to / max(dist, 1e-4)), 0.0);
  }
  frag = vec4(uColor.rgb * light, uColor.a);
})";

// Maps pixels to clip space with y upward: on a screen 800 pixels wide, x = 0 gives -1, 400 gives
// 0 and 800 gives 1.
const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
})";

// Text textures hold white glyphs, so the product takes uColor's tint and the glyph's alpha.
const char* kFlatFs = R"(#version 330 core
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uUseTex;
out vec4 frag;
void main() {
  frag = uUseTex == 1 ? uColor * texture(uTex, vUv) : uColor;
})";

// Returns 0 on failure, which GL never hands out as a shader name, and puts up to 1023 characters
// of the driver's log in err.
GLuint compile(GLenum kind, const char* src, std::string& err) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vs, const char* fs, std::string& err) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, err);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
  if (!f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The program keeps its attached shaders alive, so this only marks them; they are freed together
  // with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    err = std::string("shader program: ") + log;
    return 0;
  }
  return p;
}

// Uploaded to GL as it stands: 24 bytes, position first. The stride and offsets in init depend on
// this layout.
struct Vertex {
  float p[3];
  float n[3];
};

// u and w are half extents from the centre c, and the corners run around the edge so that 0-1-2
// and 0-2-3 cover the quad. Indices are offset by the vertices already present: a second quad in
// the same buffer gets 4, 5, 6, 4, 6, 7.
void addQuad(std::vector<Vertex>& v, std::vector<uint32_t>& idx, eng::Vec3 c, eng::Vec3 u, eng::Vec3 w, eng::Vec3 n) {
  uint32_t b = static_cast<uint32_t>(v.size());
  for (auto [su, sw] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
    eng::Vec3 p = c + u * su + w * sw;
    v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(b + i);
}

// Shares no vertices between faces, 24 in all, because each corner needs a different normal on
// each of its three faces.
void buildBox(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  const float h = 0.5f;
  addQuad(v, idx, {h, 0, 0}, {0, h, 0}, {0, 0, h}, {1, 0, 0});
  addQuad(v, idx, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
  addQuad(v, idx, {0, h, 0}, {0, 0, h}, {h, 0, 0}, {0, 1, 0});
  addQuad(v, idx, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
  addQuad(v, idx, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
  addQuad(v, idx, {0, 0, -h}, {0, h, 0}, {h, 0, 0}, {0, 0, -1});
}

// Rings run from the top pole to the bottom one. Each ring has 17 vertices for 16 segments, the
// last repeating the first position, so the index pattern needs no wrap-around. On a unit sphere
// the position is also the normal; only the position is halved, to fit the unit box.
void buildSphere(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  const int rings = 10, segs = 16;
  for (int r = 0; r <= rings; ++r) {
    float phi = 3.14159265f * static_cast<float>(r) / rings;
    for (int s = 0; s <= segs; ++s) {
      float th = 2 * 3.14159265f * static_cast<float>(s) / segs;
      float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      v.push_back({{x * 0.5f, y * 0.5f, z * 0.5f}, {x, y, z}});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      // b lies one ring below a: r = 1 and s = 2 give a = 19 and b = 36.
      uint32_t a = static_cast<uint32_t>(r * (segs + 1) + s), b = a + segs + 1;
      for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) idx.push_back(i);
    }
}

// The side comes first as 17 top and bottom pairs, even indices on top, with normals pointing
// outward. The caps get their own vertices because their normals point along y instead.
void buildCylinder(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  const int segs = 16;
  for (int s = 0; s <= segs; ++s) {
    float th = 2 * 3.14159265f * static_cast<float>(s) / segs;
    float x = std::cos(th), z = std::sin(th);
    v.push_back({{x * 0.5f, 0.5f, z * 0.5f}, {x, 0, z}});
    v.push_back({{x * 0.5f, -0.5f, z * 0.5f}, {x, 0, z}});
  }
  for (int s = 0; s < segs; ++s) {
    uint32_t a = static_cast<uint32_t>(s * 2);
    for (uint32_t i : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) idx.push_back(i);
  }
  for (float y : {0.5f, -0.5f}) {
    // Index of the cap's centre; its rim follows at c + 1. The side takes 34 vertices, so the caps
    // start at 34 and 52.
    uint32_t c = static_cast<uint32_t>(v.size());
    // y is 0.5 or -0.5, so y * 2 is the unit normal, up or down.
    v.push_back({{0, y, 0}, {0, y * 2, 0}});
    for (int s = 0; s <= segs; ++s) {
      float th = 2 * 3.14159265f * static_cast<float>(s) / segs;
      v.push_back({{std::cos(th) * 0.5f, y, std::sin(th) * 0.5f}, {0, y * 2, 0}});
    }
    for (int s = 0; s < segs; ++s)
      for (uint32_t i : {c, c + 1 + static_cast<uint32_t>(s), c + 2 + static_cast<uint32_t>(s)}) idx.push_back(i);
  }
}

void buildPlane(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  addQuad(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
}

// Only hay is lowered, so needle must already be in lower case or it cannot match a letter.
bool contains(const std::string& hay, const char* needle) {
  std::string h = hay;
  for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return h.find(needle) != std::string::npos;
}

}  // namespace

// Matches parts of the name in any case, and the first test that hits wins: "Rock_Plane" gives a
// sphere, not a plane.
Shape shapeForMesh(const std::string& n) {
  if (contains(n, "sphere") || contains(n, "rock") || contains(n, "ball") || contains(n, "capsule"))
    return Shape::Sphere;
  if (contains(n, "cylinder")) return Shape::Cylinder;
  if (contains(n, "plane") || contains(n, "quad")) return Shape::Plane;
  return Shape::Box;
}

struct Painter::Impl {
  GLuint meshProg = 0, flatProg = 0;
  GLuint meshVao[static_cast<int>(Shape::Count)] = {}, meshVbo[static_cast<int>(Shape::Count)] = {},
         meshIbo[static_cast<int>(Shape::Count)] = {};
  // Number of indices to draw per shape, not of vertices.
  GLsizei meshCount[static_cast<int>(Shape::Count)] = {};
  GLuint flatVao = 0, flatVbo = 0;
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  // Size the renderbuffers were last allocated at. It stays 0 until the first beginFrame, which is
  // how readPixels comes to return an empty result.
  int fbW = 0, fbH = 0;
  // Uniform locations.
  GLint uViewProj = -1, uModel = -1, uNormalModel = -1, uColor = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1;
  GLint uPointCount = -1, uPointPos = -1, uPointColor = -1, uPointRange = -1;
  // A location of -1 means not found, and glUniform calls ignore it without raising an error.
  GLint fScreen = -1, fColor = -1, fUseTex = -1, fTex = -1;

  std::string fontFile;
  // Keyed by the clamped size. A font that failed to open is kept as null, so it is not tried
  // again and users must check for it.
  std::map<int, TTF_Font*> fonts;
  struct TextTex {
    GLuint tex = 0;
    int w = 0, h = 0;
    uint64_t usedFrame = 0;
  };
  // Keyed by text and the size as requested. A map keeps its entries in place on insertion, so the
  // pointers from textTexture hold until dropStaleTexts erases the entry.
  std::map<std::pair<std::string, int>, TextTex> texts;
  uint64_t frame = 0;

  TTF_Font* font(int size) {
    size = std::clamp(size, 6, 200);
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontFile.c_str(), size);
    fonts[size] = f;
    return f;
  }

  // Returns the cached texture or renders it now, marking it as used in this frame. Null means
  // there is nothing to draw: empty text, no font or a failed conversion. Failures are not cached,
  // so the next call tries again.
  const TextTex* textTexture(const std::string& s, int size) {
    auto key = std::make_pair(s, size);
    auto it = texts.find(key);
    if (it != texts.end()) {
      it->second.usedFrame = frame;
      return &it->second;
    }
    TTF_Font* f = font(size);
    if (!f || s.empty()) return nullptr;
    // Rendered in white so that one texture serves every colour; the shader applies the tint.
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return nullptr;
    // On a little-endian machine this format lies in memory as R, G, B, A bytes, which is what the
    // GL_RGBA upload below reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return nullptr;
    TextTex t;
    t.w = rgba->w;
    t.h = rgba->h;
    t.usedFrame = frame;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // SDL may pad its rows, so GL is told the real row length in pixels, 4 bytes each. It is set
    // back to 0 afterwards because the setting is global and would skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The default minifying filter expects mipmaps; without this the texture would count as
    // incomplete and not show its image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &texts.emplace(key, t).first->second;
  }

  // Texts not drawn for a while go (a countdown makes a new one each second).
  void dropStaleTexts() {
    // Small caches are left alone. From 256 entries on, each frame scans them all: a text last
    // used in frame 100 goes in frame 221, when the gap reaches 121.
    if (texts.size() < 256) return;
    for (auto it = texts.begin(); it != texts.end();)
      if (frame - it->second.usedFrame > 120) {
        glDeleteTextures(1, &it->second.tex);
        it = texts.erase(it);
      } else {
        ++it;
      }
  }

  // Draws count vertices of four floats each, x, y, u, v, as triangles. A tex of 0 means plain
  // colour. The flat program must be current, since the uniforms go to whichever program is in
  // use.
  void flat(const float* verts, int count, eng::Rgba c, GLuint tex) {
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    // Respecifying the whole store lets the driver hand out fresh memory instead of waiting for an
    // earlier draw that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float) * 4 * static_cast<size_t>(count)), verts,
                 GL_STREAM_DRAW);
    glUniform4f(fColor, c.r, c.g, c.b, c.a);
    glUniform1i(fUseTex, tex ? 1 : 0);
    if (tex) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
  }
};

Painter::Painter() : impl_(std::make_unique<Impl>()) {}

// The GL context must still be current and SDL_ttf not yet shut down. The mesh arrays are passed
// without a check because GL ignores zero names, which they hold if init stopped early.
Painter::~Painter() {
  Impl& i = *impl_;
  for (auto& [k, t] : i.texts) glDeleteTextures(1, &t.tex);
  for (auto& [k, f] : i.fonts)
    if (f) TTF_CloseFont(f);
  if (i.meshProg) glDeleteProgram(i.meshProg);
  if (i.flatProg) glDeleteProgram(i.flatProg);
  glDeleteVertexArrays(static_cast<GLsizei>(Shape::Count), i.meshVao);
  glDeleteBuffers(static_cast<GLsizei>(Shape::Count), i.meshVbo);
  glDeleteBuffers(static_cast<GLsizei>(Shape::Count), i.meshIbo);
  if (i.flatVao) glDeleteVertexArrays(1, &i.flatVao);
  if (i.flatVbo) glDeleteBuffers(1, &i.flatVbo);
  if (i.fbo) glDeleteFramebuffers(1, &i.fbo);
  if (i.colorRb) glDeleteRenderbuffers(1, &i.colorRb);
  if (i.depthRb) glDeleteRenderbuffers(1, &i.depthRb);
}

bool Painter::init(const std::string& fontFile, std::string& err) {
  Impl& i = *impl_;
  i.fontFile = fontFile;
  // Opens one size now so that a bad font path fails here rather than as missing text later.
  if (!i.font(14)) {
    err = "cannot open the font " + fontFile + ": " + TTF_GetError();
    return false;
  }
  i.meshProg = link(kMeshVs, kMeshFs, err);
  if (!i.meshProg) return false;
  i.flatProg = link(kFlatVs, kFlatFs, err);
  if (!i.flatProg) return false;
  i.uViewProj = glGetUniformLocation(i.meshProg, "uViewProj");
  i.uModel = glGetUniformLocation(i.meshProg, "uModel");
  i.uNormalModel = glGetUniformLocation(i.meshProg, "uNormalModel");
  i.uColor = glGetUniformLocation(i.meshProg, "uColor");
  i.uLightDir = glGetUniformLocation(i.meshProg, "uLightDir");
  i.uLightColor = glGetUniformLocation(i.meshProg, "uLightColor");
  i.uAmbient = glGetUniformLocation(i.meshProg, "uAmbient");
  i.uPointCount = glGetUniformLocation(i.meshProg, "uPointCount");
  i.uPointPos = glGetUniformLocation(i.meshProg, "uPointPos");
  i.uPointColor = glGetUniformLocation(i.meshProg, "uPointColor");
  i.uPointRange = glGetUniformLocation(i.meshProg, "uPointRange");
  i.fScreen = glGetUniformLocation(i.flatProg, "uScreen");
  i.fColor = glGetUniformLocation(i.flatProg, "uColor");
  i.fUseTex = glGetUniformLocation(i.flatProg, "uUseTex");
  i.fTex = glGetUniformLocation(i.flatProg, "uTex");

  glGenVertexArrays(static_cast<GLsizei>(Shape::Count), i.meshVao);
  glGenBuffers(static_cast<GLsizei>(Shape::Count), i.meshVbo);
  glGenBuffers(static_cast<GLsizei>(Shape::Count), i.meshIbo);
  for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    switch (static_cast<Shape>(s)) {
      case Shape::Box:
        buildBox(v, idx);
        break;
      case Shape::Sphere:
        buildSphere(v, idx);
        break;
      case Shape::Cylinder:
        buildCylinder(v, idx);
        break;
      default:
        buildPlane(v, idx);
        break;
    }
    // The vertex array records the attribute pointers and the index buffer binding, so it must be
    // bound before them; drawShape then only binds the array.
    glBindVertexArray(i.meshVao[s]);
    glBindBuffer(GL_ARRAY_BUFFER, i.meshVbo[s]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, i.meshIbo[s]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    // The normal starts 12 bytes in, after the three position floats.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(sizeof(float) * 3));
    i.meshCount[s] = static_cast<GLsizei>(idx.size());
  }
  glGenVertexArrays(1, &i.flatVao);
  glGenBuffers(1, &i.flatVbo);
  glBindVertexArray(i.flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, i.flatVbo);
  glEnableVertexAttribArray(0);
  // Two floats of position and two of texture coordinates, 16 bytes a vertex, as flat uploads
  // them.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, reinterpret_cast<void*>(sizeof(float) * 2));
  glBindVertexArray(0);
  // GL error flags stay set until read, so an error left by calls before init also ends up here.
  GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    err = "OpenGL error " + std::to_string(e) + " while setting up";
    return false;
  }
  return true;
}

// Advances the frame counter before dropping texts, which is the only place they are dropped, so a
// texture fetched while drawing lasts the whole frame.
void Painter::beginFrame(int w, int h, eng::Rgba clear) {
  Impl& i = *impl_;
  ++i.frame;
  i.dropStaleTexts();
  // A window of zero size still gets a 1 x 1 buffer, which also keeps uScreen from being zero.
  w_ = std::max(1, w);
  h_ = std::max(1, h);
  // Storage is allocated again only when the size changes; the names are created once and reused.
  if (!i.fbo || i.fbW != w_ || i.fbH != h_) {
    if (!i.fbo) {
      glGenFramebuffers(1, &i.fbo);
      glGenRenderbuffers(1, &i.colorRb);
      glGenRenderbuffers(1, &i.depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, i.colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w_, h_);
    glBindRenderbuffer(GL_RENDERBUFFER, i.depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w_, h_);
    glBindFramebuffer(GL_FRAMEBUFFER, i.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, i.colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, i.depthRb);
    i.fbW = w_;
    i.fbH = h_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, i.fbo);
  glViewport(0, 0, w_, h_);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Undoes what begin2d left behind in the previous frame. With blending off, a shape's alpha does
  // not make it see-through.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The shape builders do not share one winding: both cylinder caps turn the same way in space,
  // for example. Culling would therefore drop visible faces.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(i.meshProg);
}

// The two areas have the same size, so pixels are copied one to one without scaling. Binding the
// off-screen buffer again at the end keeps later drawing out of the window's buffer.
void Painter::present() {
  Impl& i = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, i.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, i.fbo);
}

std::vector<uint8_t> Painter::readPixels(int& w, int& h) const {
  w = impl_->fbW;
  h = impl_->fbH;
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Before the first beginFrame the size is 0 x 0, so the caller gets an empty vector; writePng
  // reports that as an error.
  if (!impl_->fbo || px.empty()) return px;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // OpenGL's rows run bottom up; images top down.
  size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends inward. With h = 5 it swaps 0 with 4 and 1 with 3, and the middle
  // row stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(h - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return px;
}

// Selects the mesh program first because glUniform calls write to the current program; the light
// setters do the same.
void Painter::setView(const Mat4& vp) {
  glUseProgram(impl_->meshProg);
  glUniformMatrix4fv(impl_->uViewProj, 1, GL_FALSE, vp.m.data());
}

// The shader takes the dot product with this direction directly, so it must have unit length or it
// would scale the brightness.
void Painter::setLight(eng::Vec3 dir, eng::Rgba color, float ambient) {
  eng::Vec3 d = dir.normalized();
  glUseProgram(impl_->meshProg);
  glUniform3f(impl_->uLightDir, d.x, d.y, d.z);
  glUniform3f(impl_->uLightColor, color.r, color.g, color.b);
  glUniform1f(impl_->uAmbient, ambient);
}

// Replaces the whole set; an empty list turns point lights off through a count of 0. Lights past
// the limit are ignored in list order, not by distance.
void Painter::setPointLights(const std::vector<PointLight>& lights) {
  float pos[3 * kMaxPointLights] = {}, col[3 * kMaxPointLights] = {}, range[kMaxPointLights] = {};
  int n = static_cast<int>(std::min(lights.size(), kMaxPointLights));
  for (int k = 0; k < n; ++k) {
    const PointLight& l = lights[static_cast<size_t>(k)];
    pos[3 * k] = l.position.x, pos[3 * k + 1] = l.position.y, pos[3 * k + 2] = l.position.z;
    col[3 * k] = l.color.r, col[3 * k + 1] = l.color.g, col[3 * k + 2] = l.color.b;
    // The shader divides by the range, so zero or negative values are raised to a tiny positive
    // one.
    range[k] = std::max(l.range, 1e-3f);
  }
  glUseProgram(impl_->meshProg);
  glUniform1i(impl_->uPointCount, n);
  glUniform3fv(impl_->uPointPos, static_cast<GLsizei>(kMaxPointLights), pos);
  glUniform3fv(impl_->uPointColor, static_cast<GLsizei>(kMaxPointLights), col);
  glUniform1fv(impl_->uPointRange, static_cast<GLsizei>(kMaxPointLights), range);
}

// Relies on the mesh program being current from beginFrame or a setter, so it belongs before
// begin2d. s indexes the per-shape arrays and must not be Shape::Count.
void Painter::drawShape(Shape s, const Mat4& model, const Mat4& normalModel, eng::Rgba c) {
  Impl& i = *impl_;
  int k = static_cast<int>(s);
  glUniformMatrix4fv(i.uModel, 1, GL_FALSE, model.m.data());
  glUniformMatrix4fv(i.uNormalModel, 1, GL_FALSE, normalModel.m.data());
  glUniform4f(i.uColor, c.r, c.g, c.b, c.a);
  glBindVertexArray(i.meshVao[k]);
  glDrawElements(GL_TRIANGLES, i.meshCount[k], GL_UNSIGNED_INT, nullptr);
}

// With the depth test off, later 2D calls cover earlier ones, so call order is the stacking order.
// Sets the screen size each time because it may change between frames.
void Painter::begin2d() {
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(impl_->flatProg);
  glUniform2f(impl_->fScreen, static_cast<float>(w_), static_cast<float>(h_));
  glUniform1i(impl_->fTex, 0);
}

// Two triangles. The texture coordinates go unused with tex 0 but fill the vertex layout flat
// expects.
void Painter::fillRect(Rect r, eng::Rgba c) {
  const float v[] = {r.x, r.y, 0, 1, r.x + r.w, r.y,       1, 1, r.x + r.w, r.y + r.h, 1, 0,
                     r.x, r.y, 0, 1, r.x + r.w, r.y + r.h, 1, 0, r.x,       r.y + r.h, 0, 0};
  impl_->flat(v, 6, c, 0);
}

// The bars lie inside r: with x = 10, w = 100 and t = 2 the sides cover 10 to 12 and 108 to 110.
void Painter::outlineRect(Rect r, eng::Rgba c, float t) {
  fillRect({r.x, r.y, r.w, t}, c);
  fillRect({r.x, r.y + r.h - t, r.w, t}, c);
  fillRect({r.x, r.y, t, r.h}, c);
  fillRect({r.x + r.w - t, r.y, t, r.h}, c);
}

// Builds a fan of triangles around the centre. Sine for x and cosine for y make angle 0 point up
// and growing angles turn clockwise. Separate radii give an ellipse when r is not square.
void Painter::wedge(Rect r, float fill, eng::Rgba c) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  // Segments scale with the angle, so the rim is equally smooth at any fill: a quarter turn uses
  // 16, a full one 64. A fill of 0 keeps one triangle without area, which draws nothing.
  const int segs = std::max(1, static_cast<int>(std::ceil(64 * fill)));
  float cx = r.centerX(), cy = r.centerY(), rx = r.w / 2, ry = r.h / 2;
  std::vector<float> v;
  v.reserve(static_cast<size_t>(segs) * 12);
  for (int s = 0; s < segs; ++s) {
    float a0 = 2 * 3.14159265f * fill * static_cast<float>(s) / static_cast<float>(segs);
    float a1 = 2 * 3.14159265f * fill * static_cast<float>(s + 1) / static_cast<float>(segs);
    const float tri[] = {cx,
                         cy,
                         0,
                         0,
                         cx + rx * std::sin(a0),
                         cy + ry * std::cos(a0),
                         0,
                         0,
                         cx + rx * std::sin(a1),
                         cy + ry * std::cos(a1),
                         0,
                         0};
    v.insert(v.end(), std::begin(tri), std::end(tri));
  }
  impl_->flat(v.data(), segs * 3, c, 0);
}

void Painter::text(const std::string& s, int fontSize, eng::Rgba c, Rect r, bool centred) {
  const Impl::TextTex* t = impl_->textTexture(s, fontSize);
  if (!t) return;
  float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
  // Whole pixels keep the texture aligned with the screen and the glyphs sharp: centre 100 and
  // width 51 give 74.5, rounded to 75. Text that is not centred starts 4 pixels in from the left
  // edge.
  float x = std::round(centred ? r.centerX() - w / 2 : r.x + 4), y = std::round(r.centerY() - h / 2);
  // The surface's top row was uploaded first, so v = 0 is the top of the text and the lower
  // corners take v = 1.
  const float v[] = {x, y, 0, 1, x + w, y, 1, 1, x + w, y + h, 1, 0, x, y, 0, 1, x + w, y + h, 1, 0, x, y + h, 0, 0};
  impl_->flat(v, 6, c, t->tex);
}

// Measures without creating a texture. Empty text has width 0 but the font's full height, so a
// layout can keep its line; without a font both are 0.
void Painter::measure(const std::string& s, int fontSize, float& w, float& h) {
  TTF_Font* f = impl_->font(fontSize);
  int iw = 0, ih = 0;
  if (f && !s.empty()) TTF_SizeUTF8(f, s.c_str(), &iw, &ih);
  if (f && s.empty()) ih = TTF_FontHeight(f);
  w = static_cast<float>(iw);
  h = static_cast<float>(ih);
}

}  // namespace app::window
