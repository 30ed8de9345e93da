// Picture makers shared by the groups: buttons, labels, banners, windows.
#pragma once

#include <string>

#include "groups.h"
#include "motifs.h"

namespace art {

// Glossy pill button with a label.
Pic buttonPic(const std::string& name, int w, int h, const std::string& text, Col col);
// Outlined text on transparency.
Pic labelPic(const std::string& name, int w, int h, const std::string& text, Col fill,
             Col outline = kWhite);
// A ribbon banner carrying a title.
Pic bannerPic(const std::string& name, int w, int h, const std::string& text, Col col);
// Round glossy icon button; icon draws inside the circle of radius r at (cx, cy).
Pic iconButtonPic(const std::string& name, int size, Col col,
                  std::function<void(Canvas&, double cx, double cy, double r)> icon,
                  const std::string& caption = "");
// A rounded window with a cream inside and a coloured rim.
void windowShape(Canvas& c, double x, double y, double w, double h, Col rim);
// A speech balloon with text.
void speechBalloon(Canvas& c, double x, double y, double w, double h, const std::string& text,
                   bool tailLeft = true);

// The game's name in bright letters, centred on cx, size in points (em).
void logo(Canvas& c, double cx, double baseline, double size);

// Small icons for buttons.
void iconHome(Canvas& c, double cx, double cy, double r);
void iconRetry(Canvas& c, double cx, double cy, double r);
void iconCross(Canvas& c, double cx, double cy, double r, Col col = kWhite);
void iconArrow(Canvas& c, double cx, double cy, double r, double angleDeg, Col col = kWhite);
void iconGrid(Canvas& c, double cx, double cy, double r, int n, Col col = kWhite);

}  // namespace art
