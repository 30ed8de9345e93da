/*
 * Keeps one colour object per genre id in memory and moves the whole map to and from MusicDB. The
 * first getInstance() loads it; setGenre() changes memory only.
 */
#include "music_select/catalogue/GenreColorManager.h"

#include "engine/base/log.h"
#include "music_select/db/MusicDB.h"

namespace music_select {

namespace {

GenreColorManager*& instance() {
    static GenreColorManager* manager = nullptr;
    return manager;
}

}  // namespace

GenreColorManager* GenreColorManager::getInstance() {
    if (!instance()) {
        instance() = new GenreColorManager();
        // A failed load is only logged: the manager stays, and later calls do not try again.
        if (!instance()->loadFromDB()) {
            engine::log("GenreColorManager: the genre colours could not be read");
        }
    }
    return instance();
}

void GenreColorManager::reset() {
    delete instance();
    instance() = nullptr;
}

GenreColorManager::~GenreColorManager() {
    for (auto& [id, color] : colors_) {
        delete color;
    }
}

const GenreColorManager::S_GENRE* GenreColorManager::getGenre(int id) const {
    auto it = colors_.find(id);
    return it == colors_.end() ? nullptr : it->second;
}

void GenreColorManager::setGenre(int id, uint8_t r, uint8_t g, uint8_t b) {
    // A reference to the map's slot: operator[] adds a null pointer for a new id, and the object
    // stored through it is deleted by the destructor.
    S_GENRE*& color = colors_[id];
    if (!color) {
        color = new S_GENRE();
    }
    color->id = id;
    color->r = r;
    color->g = g;
    color->b = b;
}

bool GenreColorManager::loadFromDB() {
    return MusicDB::getInstance()->getGenreColor(colors_);
}

bool GenreColorManager::saveToDB() {
    return MusicDB::getInstance()->saveGenreColor(colors_);
}

}  // namespace music_select
