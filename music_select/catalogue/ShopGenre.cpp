/*
 * Builds a genre from its record, takes over newer records and derives its file names from the id.
 * init() also describes the genre's images to the shared image install, whose events come back
 * through a listener and go on to the genre's observers. Later records pass through update(),
 * which tells whether anything changed.
 */
#include "music_select/catalogue/ShopGenre.h"

#include "music_select/catalogue/ItemRecord.h"
#include "music_select/install/CopyInitialDataRequest.h"

namespace music_select {

// The listener in init() casts an install event straight to NOTIFICATION_TYPE, so the numbers of
// both enums have to agree.
static_assert(ShopImageInstall::usesEventValues<ShopGenre>());

ShopGenre* ShopGenre::create(const S_GENRE_DATA& record) {
    auto* genre = new ShopGenre();
    return engine::finishCreate(genre, genre->init(record));
}

ShopGenre::~ShopGenre() = default;

bool ShopGenre::init(const S_GENRE_DATA& record) {
    // The id comes first: update() refuses a record with another id, and getZipFileName() builds
    // the download name from it. The sort key is set here because update() leaves it alone.
    data.id = record.id;
    data.sort = record.sort;
    ShopImageInstall::S_ITEM image;
    image.owner = this;
    image.onEnd = static_cast<thread_worker::SEL_JOB_END>(&ShopGenre::onImageJobEnded);
    image.onProgress = static_cast<thread_worker::SEL_JOB_PROGRESS>(&ShopGenre::onImageJobProgress);
    image.archive = MusicDB::ZIP_GENRE_IMAGE;
    image.versionColumn = MusicDB::VERSION_GENRE_IMAGE;
    image.copyKind = CopyInitialDataRequest::KIND_GENRE_IMAGE;
    image.tag = TAG_TEXTURE;
    image.id = data.id;
    image.innerVersion = &data.image_inner_version;
    // For id 7 this is "7_genre.ziptemp".
    image.downloadName = getZipFileName() + "temp";
    image.listener = [this](ShopImageInstall::EVENT event, bool) {
        callObserver(static_cast<NOTIFICATION_TYPE>(event));
    };
    image_.setItem(std::move(image));
    update(record);
    return true;
}

bool ShopGenre::update(const S_GENRE_DATA& record) {
    if (record.id != data.id) {
        return false;
    }
    bool changed = false;
    // Compares before assigning, so taking an equal record reports no change.
    auto take = [&changed](auto& field, const auto& value) {
        if (!(field == value)) {
            field = value;
            changed = true;
        }
    };
    take(data.name, record.name);
    take(data.image_url, record.image_url);
    take(data.image_version, record.image_version);
    take(data.image_inner_version, record.image_inner_version);
    take(data.music_ids, record.music_ids);
    return changed;
}

std::string ShopGenre::getZipFileName() const {
    return itemFileName("%d_genre.zip", data.id);
}

std::pair<std::string, bool> ShopGenre::getTextureFileName(int textureType) const {
    static const char* const SUFFIX[TEXTURE_TYPE_COUNT] = {"_ground.png",       "_home.plist",
                                                           "_window.plist",     "_bird_left.plist",
                                                           "_bird_right.plist", "_terrace.png"};
    if (textureType < 0 || textureType >= TEXTURE_TYPE_COUNT) {
        return {std::string(), false};
    }
    // Relies on the sheet types being consecutive, 1 to 4. Id 7 with type 1 gives "7_home.plist"
    // and true, with type 5 "7_terrace.png" and false.
    const bool sheet = textureType >= TEXTURE_HOME && textureType <= TEXTURE_BIRD_RIGHT;
    return {std::to_string(data.id) + SUFFIX[textureType], sheet};
}

}  // namespace music_select
