#pragma once
// The size and colours of the pop-up windows of music select.

#include "engine/base/types.h"

namespace music_select::popup_geometry {

inline const engine::Size WINDOW_SIZE(325.f, 435.f);
constexpr float HEADER_HEIGHT = 50.f;
inline const engine::Size LIST_SIZE(300.f, 375.f);
// The list panel's bottom edge above the window's.
constexpr float LIST_BOTTOM = 8.f;

constexpr engine::Color3B ALBUM_COLOR{255, 100, 170};
constexpr engine::Color3B ACHIEVE_COLOR{255, 180, 0};

}  // namespace music_select::popup_geometry
