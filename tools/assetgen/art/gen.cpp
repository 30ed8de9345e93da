/*
 * Turns pictures, given as drawing callbacks, into image files, sprite sheets and plist text.
 * loose() and sheet() record names first, then stop early in a dry run or a sketch; otherwise they
 * pass each picture through render(), hand its 1x image to contact() and send the results to
 * write() and writeText(). Those two expand the tree choice into paths and end in writeFile().
 * Encoding and writing errors don't stop a run: they clear ok_, which finish() returns. Call
 * finish() last, since it lays out the thumbnails gathered from every picture before it.
 */
#include "gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "text.h"

namespace fs = std::filesystem;

namespace art {

// The position in this list is also the index into Rendered::c, so the order must stay 1x, 2x, 4x.
// The number is the pixels per point and must divide 4, because sheet() scales its trim rectangles
// by 4 / s.
const std::vector<std::pair<std::string, int>>& Gen::classes() {
    static const std::vector<std::pair<std::string, int>> c = {
        {"iPhone", 1}, {"iPhoneRetina", 2}, {"iPadRetina", 4}};
    return c;
}

// Fills rows from left to right, tallest items first. With padding 2, items 10x10 and 20x30 give
// an area of 848 and a row width of 33. The 20x30 item goes to (0,0); the other would end at 22 +
// 12 = 34, so it opens a new shelf at (0,32), and the texture is 22 x 44.
std::vector<std::pair<int, int>> shelfPack(const std::vector<PackItem>& items, int padding,
                                           int& texW, int& texH) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, not items, so that each position can be stored at its item's original place.
    // The stable sort keeps items of equal height in input order, which makes the layout
    // repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].h > items[b].h; });
    double area = 0;
    int widest = 1;
    for (const auto& it : items) {
        area += double(it.w + padding) * (it.h + padding);
        widest = std::max(widest, it.w + padding);
    }
    // Aims at a roughly square texture with a tenth of slack for gaps, but never narrower than the
    // widest padded item, so that each one fits on an empty shelf.
    int rowW = std::max(widest, static_cast<int>(std::ceil(std::sqrt(area) * 1.1)));
    std::vector<std::pair<int, int>> pos(items.size());
    int x = 0, y = 0, shelfH = 0;
    texW = 0;
    for (size_t i : order) {
        const auto& it = items[i];
        if (x > 0 && x + it.w + padding > rowW) {
            y += shelfH;
            x = 0;
            shelfH = 0;
        }
        pos[i] = {x, y};
        x += it.w + padding;
        texW = std::max(texW, x);
        shelfH = std::max(shelfH, it.h + padding);
    }
    // The height of the shelf still open is not yet in y, so it is added here. An empty item list
    // ends up as a 1 x 1 texture instead of one without pixels.
    texH = std::max(1, y + shelfH);
    texW = std::max(1, texW);
    return pos;
}

namespace {
// %g drops trailing zeros, so 1.50 prints as 1.5. Tiny values and negative zero are replaced
// first, so that "-0" or an exponent never shows up for a centred frame.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return b;
}
}  // namespace

// Writes the frames as they were packed: rotated is always false because shelfPack() never turns
// an item. Offsets are measured with y up, while the frame and sourceColorRect positions have y
// down.
std::string plistText(const std::vector<SheetFrame>& frames, const std::string& texture, int texW,
                      int texH) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    // Sorting pointers leaves the caller's list in its own order and copies no frames. The keys
    // come out by name whatever order the frames arrive in.
    std::vector<const SheetFrame*> sorted;
    for (const auto& f : frames) {
        sorted.push_back(&f);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const SheetFrame* a, const SheetFrame* b) { return a->name < b->name; });
    for (const SheetFrame* f : sorted) {
        o << "        <key>" << f->name << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << f->x << "," << f->y << "},{"
          << f->w << "," << f->h << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{" << num(f->ox) << ","
          << num(f->oy) << "}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{" << f->sl << ","
          << f->st << "},{" << f->w << "," << f->h << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << f->sw << "," << f->sh
          << "}</string>\n        </dict>\n";
    }
    o << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>realTextureFileName</key>\n        <string>" << texture << "</string>\n"
      << "        <key>size</key>\n        <string>{" << texW << "," << texH << "}</string>\n"
      << "        <key>textureFileName</key>\n        <string>" << texture << "</string>\n"
      << "    </dict>\n</dict>\n</plist>\n";
    return o.str();
}

void trimRect(const Canvas& c4, int& x, int& y, int& w, int& h) {
    int bx, by, bw, bh;
    c4.alphaBounds(bx, by, bw, bh);
    int W = c4.width(), H = c4.height();
    // At the smaller classes this 4 x 4 rectangle divides to 2 x 2 and 1 x 1, so no class gets an
    // empty crop.
    if (bw == 0) {  // fully transparent: keep one 1x pixel
        x = 0, y = 0, w = 4, h = 4;
        return;
    }
    // The left and top edges round down to a multiple of 4 and the far edges round up, so that
    // sheet() can divide by 4 or 2 without a remainder. Bounds starting at 6 and 10 wide become 4
    // to 16: 12 pixels, or exactly 3 at 1x.
    int x0 = bx / 4 * 4, y0 = by / 4 * 4;
    int x1 = std::min(W, (bx + bw + 3) / 4 * 4), y1 = std::min(H, (by + bh + 3) / 4 * 4);
    // Trimming is dropped when it would keep more than 80% of the area. On a 400 x 400 canvas the
    // limit is 128000 pixels, so a 360 x 360 rectangle (129600) yields the full picture. The
    // doubles keep the products from overflowing an int.
    if (double(x1 - x0) * (y1 - y0) > 0.8 * double(W) * H) {
        x = 0, y = 0, w = W, h = H;
        return;
    }
    x = x0, y = y0, w = x1 - x0, h = y1 - y0;
}

// The canvas is thrown away on return; what remains is the onDraw call and whatever the drawing
// callback does itself.
void Gen::sketch(const Pic& pic) const {
    if (opt_.onDraw) {
        opt_.onDraw(pic.name);
    }
    Canvas c1(pic.w, pic.h, 1.0);
    pic.draw(c1);
}

Gen::Rendered Gen::render(const Pic& pic) const {
    if (opt_.onDraw) {
        opt_.onDraw(pic.name);
    }
    Canvas c4(pic.w, pic.h, 4.0);
    pic.draw(c4);
    // Both smaller images come straight from the 4x one and must be made before it is moved into
    // the result. The order of the three matches classes().
    Canvas c2 = c4.downsampled(2);
    Canvas c1 = c4.downsampled(4);
    return Rendered{{std::move(c1), std::move(c2), std::move(c4)}};
}

void Gen::writeFile(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    // The error_code overload doesn't throw. If the directory can't be made, opening the temporary
    // file fails and the check below reports it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string tmp = path + ".tmp";
    std::ofstream f(tmp, std::ios::binary);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    f.close();
    // The stream is tested after close() because buffered data may fail only when flushed. The
    // rename runs only if the data went out whole, so an earlier file at this path is not replaced
    // by a partial one.
    if (!f || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        ok_ = false;
    }
    written_.push_back(path);
}

void Gen::writeText(const std::string& path, const std::string& text) {
    if (!opt_.writeTrees) {
        return;
    }
    writeFile(path, text.data(), text.size());
}

// The package path has the folder between root and class, the staging path does not. Pictures of
// the same name in two folders therefore share one staging path.
void Gen::write(const std::string& folder, Tree tree, const std::string& cls,
                const std::string& name, const Canvas& c) {
    if (!opt_.writeTrees) {
        return;
    }
    std::vector<std::string> paths;
    // The two tests exclude rather than select, so BOTH passes each of them and yields two paths.
    if (tree != Tree::STAGING) {
        paths.push_back(opt_.packageDir + "/" + folder + "/" + cls + "/" + name);
    }
    if (tree != Tree::PACKAGE) {
        paths.push_back(opt_.stagingDir + "/" + cls + "/" + name);
    }
    // Encoded once for both trees.
    std::vector<uint8_t> png;
    if (!encodePng(c, png)) {
        std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", name.c_str());
        ok_ = false;
        return;
    }
    for (const auto& p : paths) {
        writeFile(p, png.data(), png.size());
    }
}

void Gen::loose(const std::string& folder, Tree tree, const Pic& pic) {
    // Recorded ahead of the early returns because the manifest check in main() compares names()
    // with the rows after a dry run.
    names_.insert(pic.name);
    if (opt_.dryRun) {
        return;
    }
    if (opt_.sketch) {
        sketch(pic);
        return;
    }
    Rendered r = render(pic);
    for (size_t k = 0; k < 3; ++k) {
        write(folder, tree, classes()[k].first, pic.name, r.c[k]);
    }
    contact(pic.name, r.c[0]);
}

void Gen::sheet(const std::string& folder, Tree tree, const std::string& plist,
                const std::vector<Pic>& frames) {
    // "menu.plist" gives "menu"; a name without a dot is kept whole, as rfind() then returns npos.
    std::string base = plist.substr(0, plist.rfind('.'));
    // The texture is always the sheet's base name with ".png"; a frame may
    // carry the same name (a song's icon), since frames are looked up first.
    std::string texture = base + ".png";
    // The plist and the frames count as names made, the texture does not, so a manifest row that
    // names the texture would fail the check unless a frame shares its name.
    names_.insert(plist);
    for (const auto& f : frames) {
        names_.insert(f.name);
    }
    if (opt_.dryRun) {
        return;
    }
    if (opt_.sketch) {
        for (const auto& f : frames) {
            sketch(f);
        }
        return;
    }
    struct Item {
        Rendered r;
        int tx, ty, tw, th;  // trim in 4x pixels
    };
    std::vector<Item> items;
    items.reserve(frames.size());
    for (const auto& f : frames) {
        Rendered r = render(f);
        int tx, ty, tw, th;
        // The trim is measured once, on the 4x image, so that all classes cut the same part of the
        // picture. This and contact() must come before r is moved into the list.
        trimRect(r.c[2], tx, ty, tw, th);
        contact(f.name, r.c[0]);
        items.push_back({std::move(r), tx, ty, tw, th});
    }
    for (size_t k = 0; k < 3; ++k) {
        // div is 4, 2 and 1 for the three classes: a trim 12 wide at 4x becomes 3, 6 and 12
        // pixels.
        int s = classes()[k].second, div = 4 / s;
        std::vector<PackItem> pack;
        for (const auto& it : items) {
            pack.push_back({it.tw / div, it.th / div});
        }
        // Each class is packed afresh with 2 pixels of padding at its own scale, so a frame's
        // place in one class can't be worked out from another.
        int texW, texH;
        auto pos = shelfPack(pack, 2, texW, texH);
        Canvas tex(texW, texH, s, true);
        std::vector<SheetFrame> sf;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            int l = it.tx / div, t = it.ty / div, w = it.tw / div, h = it.th / div;
            const Canvas& src = it.r.c[k];
            tex.blit(src.crop(l, t, w, h), pos[i].first, pos[i].second);
            int sw = src.width(), sh = src.height();
            // Offset from centre to centre. In a 100 x 100 source with a 20 x 20 trim at (10,10),
            // ox is 20 - 50 = -30 and oy is 50 - 20 = 30, since y points up here.
            double ox = (l + w / 2.0) - sw / 2.0;
            double oy = sh / 2.0 - (t + h / 2.0);
            sf.push_back({frames[i].name, pos[i].first, pos[i].second, w, h, ox, oy, l, t, sw, sh});
        }
        const std::string& cls = classes()[k].first;
        write(folder, tree, cls, texture, tex);
        std::string text = plistText(sf, texture, texW, texH);
        if (tree != Tree::STAGING) {
            writeText(opt_.packageDir + "/" + folder + "/" + cls + "/" + plist, text);
        }
        if (tree != Tree::PACKAGE) {
            writeText(opt_.stagingDir + "/" + cls + "/" + plist, text);
        }
    }
}

// The path has no class directory, because one text serves every resolution.
void Gen::textFile(const std::string& folder, Tree tree, const std::string& name,
                   const std::string& text) {
    names_.insert(name);
    if (opt_.dryRun || opt_.sketch) {
        return;
    }
    if (tree != Tree::STAGING) {
        writeText(opt_.packageDir + "/" + folder + "/" + name, text);
    }
    if (tree != Tree::PACKAGE) {
        writeText(opt_.stagingDir + "/" + name, text);
    }
}

void Gen::row(const std::string& pattern, const std::string& ids, const std::string& folder,
              const std::string& size, const std::string& holder, const std::string& desc) {
    // Filled by position with six strings, so the compiler won't notice if the order departs from
    // the fields of ManifestRow.
    rows_.push_back({pattern, ids, folder, size, holder, desc});
}

void Gen::contact(const std::string& name, const Canvas& c1) {
    if (opt_.contactPath.empty()) {
        return;
    }
    constexpr int kCell = 160;
    int f = 1;
    // Finds the smallest whole factor that fits the cell: 480 x 320 needs 3 and becomes 160 x 106.
    while (c1.width() / f > kCell || c1.height() / f > kCell) {
        ++f;
    }
    // Cutting to a multiple of f first leaves no partial block for the downsampling. With f at 1
    // the full crop serves as a copy that the thumbnail list can own. kCell has to agree with the
    // one in finish().
    Canvas t = f == 1 ? c1.crop(0, 0, c1.width(), c1.height())
                      : c1.crop(0, 0, c1.width() / f * f, c1.height() / f * f).downsampled(f);
    thumbs_.emplace_back(name, std::move(t));
}

// The early return still passes on ok_, so failed writes are reported even when there is no
// contact sheet to make.
bool Gen::finish() {
    if (opt_.contactPath.empty() || opt_.dryRun || thumbs_.empty()) {
        return ok_;
    }
    constexpr int kCell = 160, kLabel = 14, kGap = 6;
    // At most 12 columns, and never zero since an empty list has returned already. 30 thumbnails
    // take (30 + 11) / 12 = 3 rows, on a sheet of 1998 x 546.
    int cols = std::min<int>(12, static_cast<int>(thumbs_.size()));
    int rowsN = (static_cast<int>(thumbs_.size()) + cols - 1) / cols;
    int cw = kCell + kGap, ch = kCell + kLabel + kGap;
    Canvas sheet(cols * cw + kGap, rowsN * ch + kGap, 1.0, true);
    sheet.fill(Path::rect(0, 0, sheet.width(), sheet.height()), rgb(235, 235, 240));
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        int cx = kGap + static_cast<int>(i % cols) * cw,
            cy = kGap + static_cast<int>(i / cols) * ch;
        // Checkerboard so that transparency and white art both show.
        for (int y = 0; y < kCell; y += 10) {
            for (int x = 0; x < kCell; x += 10) {
                bool dark = ((x + y) / 10) % 2;
                sheet.fill(Path::rect(cx + x, cy + y, 10, 10),
                           dark ? rgb(190, 190, 200) : rgb(215, 215, 222));
            }
        }
        const Canvas& t = thumbs_[i].second;
        // contact() has kept each thumbnail within the cell, so these centring offsets can't be
        // negative.
        sheet.blit(t, cx + (kCell - t.width()) / 2, cy + (kCell - t.height()) / 2);
        TextStyle st;
        st.face = Face::SANS;
        st.fill = rgb(30, 30, 40);
        st.maxSize = 10;
        drawTextBox(sheet, thumbs_[i].first, cx, cy + kCell, kCell, kLabel, st);
    }
    std::vector<uint8_t> png;
    if (!encodePng(sheet, png)) {
        std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", opt_.contactPath.c_str());
        return ok_ = false;
    }
    // Goes through writeFile(), not write(), so the sheet is written with writeTrees off as well,
    // and its path is added to written().
    writeFile(opt_.contactPath, png.data(), png.size());
    return ok_;
}

}  // namespace art
