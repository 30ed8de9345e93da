#pragma once
// File names of the built-in music and effects. Screens name effects by slot;
// some slots share a file but stay separate slots.

namespace preinstall {

class PreinSound {
public:
    static constexpr int BGM_NUM = 2;
    static constexpr int SE_NUM = 49;
    static const char* const BGM_FILENAME[BGM_NUM];
    static const char* const SE_FILENAME[SE_NUM];
};

}  // namespace preinstall
