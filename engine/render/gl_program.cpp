/*
 * Builds a GL program from a vertex and a fragment source and remembers its uniform locations and
 * values. initWithSources() compiles both stages, fixes the attribute locations, links, and only
 * then replaces the previous program. After that use() makes it current, and the uniform setters
 * go through updateUniformCache(), which decides whether a value reaches GL. glUniform calls write
 * to whichever program is current, so use() must come before a setter. After a lost context,
 * reload() drops the old name and builds again from the stored sources.
 */
#include "engine/render/gl_program.h"

#include <cstring>

#include "engine/base/log.h"
#include "engine/render/gl_state.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/quad_batch.h"

namespace engine {

namespace {

// The info log of a shader or a program, through the matching pair of GL queries.
std::string infoLog(GLuint object, void (*getParameter)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    // GL counts the terminating null in this length, so 1 means an empty log just as 0 does.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return {};
    }
    std::string out(static_cast<size_t>(length), '\0');
    getLog(object, length, nullptr, out.data());
    // Cuts the string at the first null, because the buffer was sized to include the terminator.
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string shaderLog(GLuint shader) {
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string programLog(GLuint program) {
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

}  // namespace

GLProgram* GLProgram::createWithSources(const std::string& vertexSource,
                                        const std::string& fragmentSource) {
    auto* p = new GLProgram();
    return finishCreate(p, p->initWithSources(vertexSource, fragmentSource));
}

GLProgram::~GLProgram() {
    // GL calls need a context. After reset() program_ is 0 and there is nothing to delete.
    if (program_ && gl::hasCurrentContext()) {
        gl::deleteProgram(program_);
    }
}

// Returns 0 with log_ set on failure, leaving no shader behind; on success the caller has to
// delete the shader.
GLuint GLProgram::compileShader(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        log_ = "glCreateShader failed";
        return 0;
    }
    // ES 2 shaders need a default float precision in the fragment stage.
    bool needsPrecision = type == GL_FRAGMENT_SHADER &&
                          source.find("precision") == std::string::npos &&
                          source.find("#version") == std::string::npos;
    // The added line shifts line numbers in the compiler's log by one. A source with #version gets
    // no prefix, since that directive has to come first.
    std::string full = needsPrecision ? "precision mediump float;\n" + source : source;
    const char* text = full.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log has to be read before the shader is deleted.
        log_ = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader compile failed: " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GLProgram::initWithSources(const std::string& vertexSource,
                                const std::string& fragmentSource) {
    // Stored before anything can fail, so reload() has the sources even when this call finds no
    // context.
    vertexSource_ = vertexSource;
    fragmentSource_ = fragmentSource;
    log_.clear();
    if (!gl::hasCurrentContext()) {
        log_ = "no current GL context";
        engine::log("GLProgram: %s", log_.c_str());
        return false;
    }
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    // The fragment stage is skipped after a vertex failure, so log_ keeps the vertex error.
    GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) {
            glDeleteShader(vs);
        }
        engine::log("GLProgram: %s", log_.c_str());
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute bindings take effect at the next link, so they must come before glLinkProgram.
    glBindAttribLocation(program, VERTEX_ATTRIB_POSITION, ATTRIBUTE_NAME_POSITION);
    glBindAttribLocation(program, VERTEX_ATTRIB_COLOR, ATTRIBUTE_NAME_COLOR);
    glBindAttribLocation(program, VERTEX_ATTRIB_TEX_COORDS, ATTRIBUTE_NAME_TEX_COORD);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log_ = "program link failed: " + programLog(program);
        engine::log("GLProgram: %s", log_.c_str());
        glDeleteProgram(program);
        return false;
    }
    // Reached only after a successful link: a failed rebuild leaves the previous program in place.
    if (program_) {
        gl::deleteProgram(program_);
    }
    program_ = program;
    // Locations and values belong to the old program. A new one starts with its uniforms at zero,
    // so a stale value here would suppress an upload it needs.
    uniformLocations_.clear();
    uniformCache_.clear();
    mvpLocation_ = glGetUniformLocation(program_, UNIFORM_NAME_MVP_MATRIX);
    samplerLocation_ = glGetUniformLocation(program_, UNIFORM_NAME_SAMPLER);
    // Unit 0 is where gl::bindTexture2D() binds. Setting the sampler requires the program to be
    // current, so it stays in use after this returns.
    if (samplerLocation_ >= 0) {
        use();
        setUniformLocationWith1i(samplerLocation_, 0);
    }
    return true;
}

void GLProgram::use() {
    flushQuadBatch();
    gl::useProgram(program_);
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    if (mvpLocation_ < 0) {
        return;
    }
    // Projection stands on the left, so a vertex goes through the model-view first.
    Mat4 mvp = projectionStack().top() * modelView;
    setUniformLocationWithMatrix4fv(mvpLocation_, mvp.m);
}

void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(modelViewStack().top());
}

GLint GLProgram::getUniformLocation(const std::string& name) {
    auto it = uniformLocations_.find(name);
    if (it != uniformLocations_.end()) {
        return it->second;
    }
    GLint loc = program_ ? glGetUniformLocation(program_, name.c_str()) : -1;
    // A result of -1 is stored too, so a name the program lacks is looked up in GL just once.
    uniformLocations_[name] = loc;
    return loc;
}

GLint GLProgram::getAttribLocation(const std::string& name) const {
    return program_ ? glGetAttribLocation(program_, name.c_str()) : -1;
}

// Returns true when the caller must send the value to GL. The new bytes are recorded before that
// upload, so calling a setter while another program is current would leave the cache claiming a
// value this program never received.
bool GLProgram::updateUniformCache(GLint location, const void* data, size_t size) {
    if (location < 0) {
        return false;
    }
    flushQuadBatch();  // queued quads draw with the uniforms they were queued under
    // A location seen for the first time gets an empty slot, whose size 0 matches no value, so the
    // first set goes through.
    auto& slot = uniformCache_[location];
    if (slot.size() == size && std::memcmp(slot.data(), data, size) == 0) {
        return false;
    }
    slot.assign(static_cast<const unsigned char*>(data),
                static_cast<const unsigned char*>(data) + size);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint v) {
    if (updateUniformCache(location, &v, sizeof(v))) {
        glUniform1i(location, v);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat v) {
    if (updateUniformCache(location, &v, sizeof(v))) {
        glUniform1f(location, v);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat a, GLfloat b) {
    GLfloat v[2] = {a, b};
    if (updateUniformCache(location, v, sizeof(v))) {
        glUniform2f(location, a, b);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c,
                                         GLfloat d) {
    GLfloat v[4] = {a, b, c, d};
    if (updateUniformCache(location, v, sizeof(v))) {
        glUniform4f(location, a, b, c, d);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* m, GLsizei count) {
    // One matrix is 16 floats, or 64 bytes, so count 2 compares 128. Testing count first keeps a
    // negative one from becoming a huge size_t.
    if (count > 0 &&
        updateUniformCache(location, m, sizeof(GLfloat) * 16 * static_cast<size_t>(count))) {
        glUniformMatrix4fv(location, count, GL_FALSE, m);
    }
}

void GLProgram::reset() {
    // No delete call here: the name died with its context, and in a new context the same number
    // may belong to another program.
    program_ = 0;
    mvpLocation_ = -1;
    samplerLocation_ = -1;
    uniformLocations_.clear();
    uniformCache_.clear();
}

bool GLProgram::reload() {
    reset();
    std::string vs = vertexSource_;
    std::string fs = fragmentSource_;
    return initWithSources(vs, fs);
}

}  // namespace engine
