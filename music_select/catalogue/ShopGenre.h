#pragma once
// One genre of the catalogue: its record and the names of its image files.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/ref.h"

namespace music_select {

class ShopGenre : public engine::Ref {
public:
    enum TEXTURE_TYPE {
        TEXTURE_GROUND = 0,
        TEXTURE_HOME = 1,
        TEXTURE_WINDOW = 2,
        TEXTURE_BIRD_LEFT = 3,
        TEXTURE_BIRD_RIGHT = 4,
        TEXTURE_TERRACE = 5,
    };
    static constexpr int TEXTURE_TYPE_COUNT = 6;

    struct S_GENRE_DATA {
        int id = -1;
        std::string name;
        std::string image_url;
        int image_version = -1;
        int image_inner_version = -1;
        int sort = 0;
        std::vector<int> music_ids;  // the shelf, in order

        bool operator==(const S_GENRE_DATA&) const = default;
    };

    static ShopGenre* create(const S_GENRE_DATA& record);
    ~ShopGenre() override;

    // Takes name, image location and versions and the shelf of a record of
    // the same genre (the sort key stays); false for another id, else
    // whether anything changed.
    bool update(const S_GENRE_DATA& record);

    int getID() const { return data.id; }
    std::string getZipFileName() const;
    // The file of one texture and whether it is a sprite sheet; an empty
    // name for a type outside the table.
    std::pair<std::string, bool> getTextureFileName(int textureType) const;

    S_GENRE_DATA data;

private:
    ShopGenre() = default;
    bool init(const S_GENRE_DATA& record);
};

}  // namespace music_select
