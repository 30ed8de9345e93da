#pragma once
// Named GL programs. The standard programs are compiled on first request
// (a GL context must be current then); getProgram() returns nullptr without
// one, so headless runs without GL never touch GL.

#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;

// Keys of the standard programs.
inline constexpr const char* kShaderPositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kShaderPositionColor = "ShaderPositionColor";
inline constexpr const char* kShaderPositionTexture = "ShaderPositionTexture";
inline constexpr const char* kShaderPositionTextureColorAlphaTest =
    "ShaderPositionTextureColorAlphaTest";

class ShaderCache {
public:
    static ShaderCache* getInstance();

    // The program under key, or nullptr (unknown key, or no GL context for a standard one).
    GLProgram* getProgram(const std::string& key);
    // Retains program under key, replacing (and releasing) what was there.
    void addProgram(GLProgram* program, const std::string& key);
    // Compiles the standard programs that are not loaded yet.
    bool loadDefaultShaders();
    // After a context loss: recompiles every standard program in place, so
    // nodes that hold them keep working.
    void reloadDefaultShaders();
    // Releases every program (tests; a new context).
    void purge();
    // Back to the state of a fresh process (tests call this between cases).
    // Needs the context the programs were made in, when any were.
    void reset() { purge(); }

private:
    ShaderCache() = default;
    std::unordered_map<std::string, GLProgram*> programs_;
};

}  // namespace engine
