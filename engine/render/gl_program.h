#pragma once
// A linked GL ES 2 program. Attributes are bound to the standard locations
// (a_position 0, a_color 1, a_texCoord 2) before linking, so every program
// takes the same vertex layout. The built-in uniform u_MVPMatrix receives
// projection x model-view from setUniformsForBuiltins().

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class GLProgram : public Ref {
public:
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_SAMPLER = "u_texture";
    static constexpr const char* UNIFORM_NAME_ALPHA_TEST_VALUE = "u_alpha_value";

    // Compiles and links; nullptr (and a log line with the compiler's message) on failure.
    static GLProgram* createWithSources(const std::string& vertexSource,
                                        const std::string& fragmentSource);
    bool initWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    ~GLProgram() override;

    void use();
    // MVP = current projection (top of the projection stack) x modelView.
    void setUniformsForBuiltins(const Mat4& modelView);
    // As above with the top of the model-view stack.
    void setUniformsForBuiltins();

    GLuint getProgram() const { return program_; }
    GLint getMVPLocation() const { return mvpLocation_; }
    GLint getUniformLocation(const std::string& name);
    GLint getAttribLocation(const std::string& name) const;

    // Setters skip the GL call when the location already holds the value.
    // The program must be in use. Location -1 is ignored.
    void setUniformLocationWith1i(GLint location, GLint v);
    void setUniformLocationWith1f(GLint location, GLfloat v);
    void setUniformLocationWith2f(GLint location, GLfloat a, GLfloat b);
    void setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* m, GLsizei count = 1);

    // The compile or link log of the last failure (empty when none).
    const std::string& getLog() const { return log_; }

    // After a context loss the old name is meaningless: forget it, then
    // initWithSources() again with the kept sources.
    void reset();
    bool reload();

protected:
    GLProgram() = default;

private:
    GLuint compileShader(GLenum type, const std::string& source);
    bool updateUniformCache(GLint location, const void* data, size_t size);

    GLuint program_ = 0;
    GLint mvpLocation_ = -1;
    GLint samplerLocation_ = -1;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::string log_;
    std::unordered_map<std::string, GLint> uniformLocations_;
    std::unordered_map<GLint, std::vector<unsigned char>> uniformCache_;
};

}  // namespace engine
