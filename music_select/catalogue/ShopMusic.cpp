/*
 * Builds a song from its catalogue record. Creation derives the file names from the id, points the
 * embedded image installer at this song's callbacks and version field, and only then takes the
 * whole record through update.
 */
#include "music_select/catalogue/ShopMusic.h"

#include "music_select/catalogue/ItemRecord.h"
#include "music_select/install/CopyInitialDataRequest.h"

namespace music_select {

const int GENRE_ID_MY_MUSIC = 888;
const int GENRE_ID_NEWER = 801;
const int GENRE_ID_RECOMEND = 100;

// onImageEvent casts installer events straight to NOTIFICATION_TYPE; the build stops here if the
// two sets of values drift apart.
static_assert(ShopImageInstall::usesEventValues<ShopMusic>());

ShopMusic* ShopMusic::create(const S_MUSIC_DATA& record) {
    auto* music = new ShopMusic();
    return engine::finishCreate(music, music->init(record));
}

ShopMusic::~ShopMusic() = default;

bool ShopMusic::init(const S_MUSIC_DATA& record) {
    // Must precede update, which refuses a record with another id, and the default is -1.
    data.id = record.id;
    // For id 12 these become M12.plist, M12.png, music12_title.png, 12_sample.mp3 and 12T.mp3.
    plistFileName_ = itemFileName("M%d.plist", data.id);
    iconFileName_ = itemFileName("M%d.png", data.id);
    titleFileName_ = itemFileName("music%d_title.png", data.id);
    sampleBgmFileName_ = itemFileName("%d_sample.mp3", data.id);
    sampleBgmInZipFileName_ = itemFileName("%dT.mp3", data.id);
    ShopImageInstall::S_ITEM image;
    image.owner = this;
    image.onEnd = static_cast<thread_worker::SEL_JOB_END>(&ShopMusic::onImageJobEnded);
    image.onProgress = static_cast<thread_worker::SEL_JOB_PROGRESS>(&ShopMusic::onImageJobProgress);
    image.archive = MusicDB::ZIP_MUSIC_IMAGE;
    image.versionColumn = MusicDB::VERSION_MUSIC_IMAGE;
    image.copyKind = CopyInitialDataRequest::KIND_MUSIC_IMAGE;
    image.tag = TAG_TEXTURE;
    image.id = data.id;
    // Points into this song's own record, so the installer and the version checks work on the same
    // number.
    image.innerVersion = &data.image_inner_version;
    image.downloadName = plistFileName_ + "temp";
    image.listener = [this](ShopImageInstall::EVENT event, bool installed) {
        onImageEvent(event, installed);
    };
    image_.setItem(std::move(image));
    update(record);
    return true;
}

bool ShopMusic::update(const S_MUSIC_DATA& record) {
    return takeRecord(data, record);
}

std::string ShopMusic::getZipFileName() const {
    return itemFileName("music%d_data.zip", data.id);
}

std::string ShopMusic::getScoresJsonName() const {
    return itemFileName("music%d_score.json", data.id);
}

}  // namespace music_select
