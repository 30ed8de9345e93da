/*
 * Keeps a map from key to GL program, holding one reference to each, along with the GLSL sources
 * of the standard programs. A lookup that misses on a standard key builds every standard program
 * not yet in the map and then looks again; a program under another key is found only after
 * addProgram. After a context loss the same program objects are rebuilt in place, so pointers
 * handed out earlier stay good. Callers get borrowed pointers, and one that must outlive a purge
 * or a replacement needs its own retain.
 */
#include "engine/render/shader_cache.h"

#include "engine/base/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"

namespace engine {

namespace {

struct ShaderSource {
    const char* key;
    const char* vertex;
    const char* fragment;
};

const char* const kVertPositionTextureColor = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragPositionTextureColor = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// Pairs with kVertPositionTextureColor. The test reads the texel's own alpha before the vertex
// colour is applied, so fading a node does not change which texels are cut out. The comparison is
// inclusive: with u_alpha_value at 0, fully transparent texels are still discarded.
const char* const kFragPositionTextureColorAlphaTest = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alpha_value;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const kVertPositionColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kFragPositionColor = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const kVertPositionTexture = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragPositionTexture = R"(
precision lowp float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const ShaderSource kStandard[] = {
    {kShaderPositionTextureColor, kVertPositionTextureColor, kFragPositionTextureColor},
    {kShaderPositionColor, kVertPositionColor, kFragPositionColor},
    {kShaderPositionTexture, kVertPositionTexture, kFragPositionTexture},
    {kShaderPositionTextureColorAlphaTest, kVertPositionTextureColor,
     kFragPositionTextureColorAlphaTest},
};

// The result points into the static table, so it stays valid for the life of the program; nullptr
// marks a key that is not a standard one.
const ShaderSource* standardSource(const std::string& key) {
    for (const auto& s : kStandard) {
        if (key == s.key) {
            return &s;
        }
    }
    return nullptr;
}

}  // namespace

ShaderCache* ShaderCache::getInstance() {
    static ShaderCache* instance = new ShaderCache();
    return instance;
}

GLProgram* ShaderCache::getProgram(const std::string& key) {
    auto it = programs_.find(key);
    if (it != programs_.end()) {
        return it->second;
    }
    // The second lookup is needed because one program may fail to build while others succeed, so
    // the return value of loadDefaultShaders says nothing about this key.
    if (standardSource(key) && gl::hasCurrentContext()) {
        loadDefaultShaders();
        it = programs_.find(key);
        if (it != programs_.end()) {
            return it->second;
        }
    }
    return nullptr;
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) {
        return;
    }
    // Retaining before the old entry is released keeps the program alive when the same one is
    // added again under its key.
    program->retain();
    auto it = programs_.find(key);
    if (it != programs_.end()) {
        it->second->release();
        it->second = program;
    } else {
        programs_.emplace(key, program);
    }
}

bool ShaderCache::loadDefaultShaders() {
    if (!gl::hasCurrentContext()) {
        return false;
    }
    bool ok = true;
    for (const auto& s : kStandard) {
        // Skips programs already in the map, including a replacement added under a standard key,
        // so repeated calls are cheap and overwrite nothing.
        if (programs_.count(s.key)) {
            continue;
        }
        GLProgram* p = GLProgram::createWithSources(s.vertex, s.fragment);
        if (!p) {
            engine::log("ShaderCache: cannot build %s", s.key);
            ok = false;
            continue;
        }
        addProgram(p, s.key);
    }
    return ok;
}

void ShaderCache::reloadDefaultShaders() {
    gl::invalidateStateCache();
    for (const auto& s : kStandard) {
        auto it = programs_.find(s.key);
        if (it != programs_.end()) {
            if (!it->second->reload()) {
                engine::log("ShaderCache: cannot rebuild %s", s.key);
            }
        }
    }
    // The loop above touches only programs already in the map; this call builds those that were
    // never loaded or failed earlier.
    loadDefaultShaders();
}

void ShaderCache::purge() {
    for (auto& [key, program] : programs_) {
        program->release();
    }
    programs_.clear();
}

}  // namespace engine
