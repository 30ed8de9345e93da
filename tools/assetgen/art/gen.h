// The generator's output side: renders each picture once at the largest
// class, derives the two smaller classes by downsampling, writes loose PNGs
// or packs frames into sprite sheets with their plists, writes animations,
// records manifest rows and composes the group's contact sheet.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "raster.h"

namespace art {

using DrawFn = std::function<void(Canvas&)>;

struct Pic {
    std::string name;
    int w = 0, h = 0;  // points
    DrawFn draw;
};

// Where a picture goes: the package tree (by search-path folder), the
// server's staging tree, or both.
enum class Tree { PACKAGE, STAGING, BOTH };

struct ManifestRow {
    std::string pattern, ids, folder, size, holder, description;
};

struct SheetFrame {
    std::string name;
    int x, y, w, h;      // in the texture, pixels
    double ox, oy;       // offset of the trimmed centre from the untrimmed centre, y up
    int sl, st, sw, sh;  // untrimmed size and trimmed rectangle within it
};

// Sheet layout and plist text, exposed for tests.
struct PackItem {
    int w, h;
};
// Shelf packing; returns positions (x, y) per item, and the texture size.
std::vector<std::pair<int, int>> shelfPack(const std::vector<PackItem>& items, int padding,
                                           int& texW, int& texH);
std::string plistText(const std::vector<SheetFrame>& frames, const std::string& texture, int texW,
                      int texH);
// Trim rectangle in 4x pixels, snapped outward to whole 1x pixels; full when
// the transparent margins are small.
void trimRect(const Canvas& c4, int& x, int& y, int& w, int& h);

struct Options {
    std::string packageDir, stagingDir, contactPath;
    bool dryRun = false;     // list names and manifest rows only
    bool writeTrees = true;  // false: draw for the contact sheet only
    // Draw every picture once at 1x and keep nothing (tests that watch what is drawn).
    bool sketch = false;
    // Told each picture's name just before it is drawn.
    std::function<void(const std::string& picture)> onDraw;
};

class Gen {
public:
    explicit Gen(Options o) : opt_(std::move(o)) {}

    void loose(const std::string& folder, Tree tree, const Pic& pic);
    void sheet(const std::string& folder, Tree tree, const std::string& plist,
               const std::vector<Pic>& frames);
    // A resolution-independent text file (animations) in <folder>/<name>.
    void textFile(const std::string& folder, Tree tree, const std::string& name,
                  const std::string& text);
    void row(const std::string& pattern, const std::string& ids, const std::string& folder,
             const std::string& size, const std::string& holder, const std::string& desc);

    bool ok() const { return ok_; }
    const std::vector<ManifestRow>& rows() const { return rows_; }
    const std::set<std::string>& names() const { return names_; }
    // Every file this run wrote, in the order written.
    const std::vector<std::string>& written() const { return written_; }
    bool finish();  // writes the contact sheet

    static const std::vector<std::pair<std::string, int>>& classes();

private:
    struct Rendered {
        Canvas c[3];  // 1x, 2x, 4x
    };
    Rendered render(const Pic& pic) const;
    void sketch(const Pic& pic) const;
    void write(const std::string& folder, Tree tree, const std::string& cls,
               const std::string& name, const Canvas& c);
    // Via a temporary file and a rename; records the path in written().
    void writeFile(const std::string& path, const void* data, size_t size);
    void writeText(const std::string& path, const std::string& text);
    void contact(const std::string& name, const Canvas& c1);

    Options opt_;
    bool ok_ = true;
    std::vector<ManifestRow> rows_;
    std::set<std::string> names_;
    std::vector<std::string> written_;
    std::vector<std::pair<std::string, Canvas>> thumbs_;
};

}  // namespace art
