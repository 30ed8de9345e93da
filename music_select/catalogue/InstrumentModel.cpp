/*
 * Builds a model from its record: create() runs init(), which fixes the names derived from the id
 * and leaves the rest to update().
 */
#include "music_select/catalogue/InstrumentModel.h"

#include "music_select/catalogue/ItemRecord.h"

namespace music_select {

InstrumentModel* InstrumentModel::create(const S_INSTRUMENT_DATA& record) {
    auto* model = new InstrumentModel();
    return engine::finishCreate(model, model->init(record));
}

InstrumentModel::~InstrumentModel() = default;

bool InstrumentModel::init(const S_INSTRUMENT_DATA& record) {
    // Set first, because the names use it and update() refuses another id. Id 3 gives
    // instrument_3.png, I3.plist and I3T.mp3.
    data.id = record.id;
    imageFileName_ = itemFileName("instrument_%d.png", data.id);
    plistFileName_ = itemFileName("I%d.plist", data.id);
    sampleSeFileName_ = itemFileName("I%dT.mp3", data.id);
    update(record);
    return true;
}

bool InstrumentModel::update(const S_INSTRUMENT_DATA& record) {
    return takeRecord(data, record);
}

std::string InstrumentModel::getZipFileName() const {
    return itemFileName("music%d_data.zip", data.id);
}

}  // namespace music_select
